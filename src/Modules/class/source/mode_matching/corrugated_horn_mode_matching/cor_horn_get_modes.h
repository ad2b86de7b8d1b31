// cor_horn_get_modes.h — the get_modes run of a corrugated-horn mode-matching object: its request,
// the run-local output blocks (beam parameters per plane, detailed per-module data), the phi planes
// and co/cross-polar cuts, the cut-off check of the feed, the frequency texts and the run's EDI
// result file.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/interior_mesh.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/beam_parameters.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"

namespace zoral {

// What a get_modes run needs of the object beyond its run record. Object numbers as the object
// manager gives them; lengths in metres.
struct GetModesRequest {
    int object = 0;     // the analysis object (reports, EDI variable names)
    int frequency = 0;  // its frequency object
    int horn = 0;       // its horn_section object
    double segmentation_accuracy = 30.0;
    std::string output_file_name;  // blank: no beam parameters and no EDI result file
    std::string coef_file_name;    // blank: no binary results file
    bool freq_sub_set_active = false;
    std::vector<bool> freq_sub_set;  // entry i - 1 marks frequency i
    // A tolerance study analyses a perturbed interior: its mesh replaces the horn's, the beam
    // parameters are taken without an output file, no file is written and the per-module lines
    // stay off the screen.
    const InteriorMesh* mesh = nullptr;
    bool study = false;
    // A tolerance study's: a feed below cut-off is told only while it is false, which the warning
    // sets, so that a study tells it once, not once per sample. Null: always told.
    bool* cut_off_told = nullptr;
    // Is frequency i (from 1) analysed: all of them unless the subset is active.
    bool active(int i) const
    {
        return !freq_sub_set_active ||
               (i >= 1 && i <= static_cast<int>(freq_sub_set.size()) && freq_sub_set[static_cast<std::size_t>(i - 1)]);
    }
};

// Beam parameters of a run, per frequency and phi plane; indices from 0. The per-frequency lists
// exist for a TE excitation of order 1, the track-lobe tables for every other excitation.
struct BEAM_OUTPUT {
    bool enabled = true;
    bool fundamental = true;  // exciting mode TE with m = 1
    int n_freq = 0, n_planes = 0;
    std::vector<double> efficiency, on_axis_directivity, cx_max_level, cx_max_direction;  // (frequency)
    std::vector<double> track_level, track_direction;                                     // (plane, frequency)
    std::vector<double> planes;                                                           // (plane), degrees
    std::vector<double> beam_width, phase_centre;  // (plane, level, frequency), plane fastest
    std::size_t at(int plane, int level, int freq) const
    {
        return static_cast<std::size_t>(plane) +
               static_cast<std::size_t>(n_planes) *
                   (static_cast<std::size_t>(level) + static_cast<std::size_t>(kBeamLevels) * freq);
    }
};

// The detailed per-module data a run keeps when detailed_analysis_data is on; the core fills it.
using DETAIL_OUTPUT = DETAILED_ANALYSIS_DATA;

// The run-local blocks of one get_modes run.
struct GetModesOutput {
    BEAM_OUTPUT beam;
    DETAIL_OUTPUT detail;
    // The warning of an exterior segmentation too coarse for the aperture's modes, its lines (the
    // first its headline); empty when the run gave none.
    std::vector<std::string> exterior_warning;
    // The warning of walls the loss model does not hold for at the run's highest frequency, its
    // lines (the first its headline); empty when every wall holds.
    std::vector<std::string> wall_warning;
};

// Allocates both blocks for n_freq frequencies, n_planes planes, n_mod modules and run.n_modes
// modes; the detailed block only when detailed is true. status 0, or 1 after a FATAL report
// "Insufficient memory" under OUTPUT_STORAGE_ALLOC.
void OUTPUT_STORAGE_ALLOC(const COR_HORN_MM_RUN& run, int n_freq, int n_planes, int n_mod, bool detailed,
                          GetModesOutput& out, int& status);
void OUTPUT_STORAGE_FREE(GetModesOutput& out, int& status);

// The number of phi planes in which beam parameters are taken, and their angles in degrees, from
// the run's exciting mode (mode_m, mode_type, polarisation, mode_rotation).
int PHI_PLANE_COUNT(const COR_HORN_MM_RUN& run);
std::vector<double> PHI_PLANE_ANGLES(const COR_HORN_MM_RUN& run);

// The co-polar (row 0) and cross-polar (row 1) cut of the plane phi (radians) from the far field
// e of the exciting mode (rows 0 and 1 the theta and phi pattern functions); both 3 x n,
// column-major; row 2 of the cut is 0.
void CO_CROSS_CUT(const COR_HORN_MM_RUN& run, int n, const double* sin_theta, const double* cos_theta, double phi,
                  const cplx* e, cplx* p);

// What BEAM_PARAMETERS returned for one cut.
struct BeamCut {
    double on_axis = 0;  // field magnitude on the axis
    double level[2]{}, direction[2]{};
    double width[kBeamLevels]{}, centre[kBeamLevels]{};
};
// Files the beam parameters of plane (0-based) and frequency (0-based) at wavenumber k (rad/m).
void STORE_BEAM_PARAMETERS(const COR_HORN_MM_RUN& run, int plane, int freq, double k, const BeamCut& cut,
                           BEAM_OUTPUT& beam, int& status);

// A frequency in hertz as the run shows it: "12.500 GHz", "750.00 MHz", "2.5000 KHz" (the number in
// G10.5, left-adjusted). suffix follows the unit (the cut-off report adds a full stop).
std::string get_modes_frequency_text(double f_hz, const std::string& suffix = "");

// The result line of a frequency solved with the horn's outside: the run label (20 characters),
// 5 blanks, "n/n+ext" in 13 columns, the return loss in `decimals` decimals in 8 columns and " dB".
// A vanishing reflection shows the floor of 400 dB.
std::string get_modes_exterior_line(const std::string& label, const std::string& module_count, cplx gamma,
                                    int decimals);
// The same line of an interior alone, "n/n" in place of "n/n+ext": the one line of a frequency of a
// tolerance study, whose module lines stay off the screen.
std::string get_modes_interior_line(const std::string& label, const std::string& module_count, cplx gamma,
                                    int decimals);

// The lines of the out file that sum up the beam of each analysed frequency: return loss and, for
// the fundamental mode, on-axis directivity, aperture efficiency and cross-polar maximum; then per
// frequency and phi plane the beam widths and phase centres at -3, -10 and -20 dB (and the
// tracking lobe of other modes). frequencies_hz holds every frequency of the frequency object;
// active(i) tells which (from 1) the run analysed.
std::vector<std::string> get_modes_beam_report(const COR_HORN_MM_RUN& run, const BEAM_OUTPUT& beam,
                                               const std::vector<double>& frequencies_hz,
                                               const GetModesRequest& request);

// Warns (six lines, WARNING under CHECK_CUT_OFF) when the exciting mode is below cut-off in the
// feed of radius r_feed (metres) and relative permittivity eps at the lowest analysed frequency.
// Reads the first TE or TM root of the run's eigenvalue tables. status 1 after a FATAL report
// when the frequency information cannot be read.
void CHECK_CUT_OFF(const GetModesRequest& request, const COR_HORN_MM_RUN& run, double r_feed, double eps, int& status);

// Writes the run's EDI result file request.output_file_name. status 0, or 1 after a FATAL report
// under COR_HORN_MODE_MATCHING_GET_MODES with the EDI library's text; the file is closed on every
// path.
void get_modes_edi_output(const GetModesRequest& request, const COR_HORN_MM_RUN& run, int n_mod,
                          const GetModesOutput& out, int& status);

// Zeroes the radiated power of every frequency this run does not analyse: what an earlier run left
// there belongs to other results, and a zero power makes the field routines refuse the frequency.
void get_modes_forget_unanalysed_power(const GetModesRequest& request, COR_HORN_MM_RUN& run);

// The sizes of a run as counted before its work: reals, so that counts no int holds still give an
// estimate to refuse.
struct GetModesSizes {
    double modes = 1;              // modes per family of the widest guide, additional_modes included
    double modules = 0;            // modules of the interior mesh
    double exterior_elements = 0;  // elements of the outside, 0 without one
    double frequencies = 0;        // frequencies analysed
    double planes = 1;             // phi planes of the beam figures
    int threads = 1;               // threads OpenMP offers
    double program = 0;            // bytes the program holds before the run (its resident size)
};

// The modes per family of the widest guide of the mesh, for `modes` at the aperture of radius
// aperture_radius: the capacity the core's matrices are made with (a corrugated horn's slots
// reach beyond its aperture), rounded up.
double get_modes_widest_guide_modes(const HORN_INTERIOR_MESH& mesh, double modes, double aperture_radius);

// How many threads the frequency sweep gives a private copy of the core's and the exterior's state:
// 0 when it runs serially, else at most one per frequency, and no more than a quarter of the memory
// holds (per_copy_bytes each). The sweep and the memory estimate both follow this rule; the sizes'
// form counts a copy as the estimate does.
int get_modes_sweep_copies(int threads, int frequencies, double per_copy_bytes);
int get_modes_sweep_copies(const GetModesSizes& sizes);

// The bytes one copy of the state holds: the core's matrices for `modes` per family, and the
// outside's moment matrix of order 2(e - 1) for e exterior elements with the work of its solution
// and of its join with the interior's `modes`.
double get_modes_core_bytes(double modes);
double get_modes_exterior_bytes(double exterior_elements, double modes);
// The bytes of the outside's integration-rule tables: for each pair of its 2e half-elements a
// shape and a span term and a near flag. They are made once, before the sweep copies the state,
// and every copy shares them.
double get_modes_exterior_tables_bytes(double exterior_elements);

// The memory, in bytes, the program holds at the peak of a run of these sizes: what it held before,
// the shared state and each copy the sweep makes with every thread's work, the results per mode,
// module and frequency. The sweep may find fewer copies fit when it starts than counted here, or
// none, and then makes each frequency's modules side by side on a core per thread: the estimate is
// the larger of the two ways. A run whose estimate exceeds the memory available is refused before
// anything is allocated.
double get_modes_memory_estimate(const GetModesSizes& sizes);

// The most threads, from sizes.threads down to one, whose estimate the memory available holds
// beside the program's own (sizes.program): sizes.threads is set to them and `estimate` to their
// estimate, with `fewer` the line that tells the run so ("Threads : 2 (on 15 threads the analysis
// would need about ...)") when they are fewer than asked, else empty. When one thread does not fit
// either, the refusal of `sizes_text` (named "on 1 thread" when the run had more).
std::optional<std::string> get_modes_fit_threads(GetModesSizes& sizes, std::string_view sizes_text, double& estimate,
                                                 std::string& fewer);

// The whole run: meshes, modes, the frequency sweep, radiated power, beam parameters, the EDI
// result file and the binary results file. coef_file_present is set after the results file was
// written. status 0, or 1 after a FATAL report under COR_HORN_MODE_MATCHING_GET_MODES.
// kept, when given, receives the run's output blocks (beam parameters, detailed data).
void cor_horn_get_modes_run(const GetModesRequest& request, COR_HORN_MM_RUN& run, bool& coef_file_present, int& status,
                            GetModesOutput* kept = nullptr);

}  // namespace zoral
