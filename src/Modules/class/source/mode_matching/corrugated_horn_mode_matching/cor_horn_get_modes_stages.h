// cor_horn_get_modes_stages.h — what the stages of one get_modes run hand on to each other, and the
// stages kept in files of their own: the frequency sweep (cor_horn_get_modes_sweep.cpp), radiated
// power and beam parameters (cor_horn_get_modes_beams.cpp) and the output (cor_horn_get_modes_output.cpp).
// Only the files of the run include it.
#pragma once
#include <string>

#include "class/horn_section/horn_mesh.h"
#include "class/horn_section/interior_mesh.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"

namespace zoral {

// What the stages of one get-modes run hand on to each other. A stage returns false when the run
// ends; failure then holds the FATAL text, or stays empty when the stage reported on its own.
struct GetModesJob {
    GetModesOutput out;
    double lambda_min = 0;
    InteriorMesh interior;
    int n_mod = 0;
    HORN_INTERIOR_MESH mesh;
    double a = 0;  // aperture radius
    HORN_EXTERIOR_MESH exterior_mesh;
    int n_ext = 0;  // exterior segments; 0: the horn radiates as the open end of its last guide
    int n_freq = 0;
    GetModesSizes sizes;      // what is counted before the work: frequencies analysed, threads, modes
    int sweep_copies = 1024;  // the most copies of the state the sweep may make: the estimate's count
    bool edi_output = false;
    std::vector<std::string> exterior_warning;  // as GetModesOutput::exterior_warning
    std::vector<std::string> wall_warning;      // as GetModesOutput::wall_warning
    std::string failure;

    bool fail(const std::string& text)
    {
        failure = text;
        return false;
    }
};

// The frequency sweep: the interior's scattering matrix at each analysed frequency, joined to
// the exterior solution when there is one, with the return-loss lines in frequency order. The
// frequencies run side by side when OpenMP offers more than one thread.
bool get_modes_sweep(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job);

// Points of the theta rule: enough for the aperture and, with an exterior, for the largest
// distance of its outline from the origin; odd, so that the rule has a node on theta = pi/2.
int get_modes_theta_points(const GetModesJob& job);

// Radiated power: Gauss-Legendre in theta, the azimuth integrated in closed form. The theta grid
// lives in the shared real work areas 1..4 of n points, which the caller has taken.
bool get_modes_radiated_power(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job, int n);

// Beam parameters on an equidistant grid of n points (in the work areas 1, 3 and 4), in the
// planes of the exciting mode, for the EDI file or the tolerance study.
bool get_modes_beams(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job, int n);

// The EDI file with the beam report in the out file, the results file, and the output kept for
// the caller.
bool get_modes_output(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job, bool& coef_file_present,
                      GetModesOutput* kept);

}  // namespace zoral
