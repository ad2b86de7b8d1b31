// cor_horn_get_modes.cpp — the get_modes run of a corrugated-horn mode-matching object, as a list
// of stages: mesh the horn, choose the mode count, prepare the analysis, then hand on to the sweep,
// the power and beam stages and the output (cor_horn_get_modes_sweep/_beams/_output.cpp); and the
// object's entry points GET_MODES and ANALYSE_MESH.
#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/platform/memory_bound.h"
#include "base/report/kav_lsi.h"
#include "base/report/kav_progress.h"
#include "base/strings/vstr.h"
#include "class/horn_section/horn_outline.h"
#include "class/horn_section/horn_section.h"
#include "class/horn_section/reflector/reflector_mesh.h"
#include "class/horn_section/segmentation_accuracy.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes_stages.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/circular_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mm_state.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/mode_setup.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/exterior_mom/exterior_mom.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"
#include "class/source/mode_matching/horn_tolerance/tolerance_study.h"
#include "class/source/source.h"
#include "class/wavelength/wavelength.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/constants.h"
#include "util/fortran_format.h"
#include "util/linalg/thread_reserve.h"
#include "util/work_storage.h"

namespace zoral {
namespace {

constexpr std::string_view kRoutine = "COR_HORN_MODE_MATCHING_GET_MODES";

// The shared work areas of the theta grid, released on every way out of the run.
class WorkAreas {
public:
    void take(int n, int& status)
    {
        STORAGE_ALLOC_REAL(n, status);
        if (status == 0)
            m_real = true;
    }
    ~WorkAreas() { release(); }
    void release()
    {
        if (m_real)
            STORAGE_RELEASE_REAL();
        m_real = false;
    }

private:
    bool m_real = false;
};

// Drops the exterior solution of an earlier run: the run record then describes the interior only.
void drop_exterior(COR_HORN_MM_RUN& run)
{
    run.exterior_size = 0;
    run.ext_n_basis = run.ext_n_nodes = run.ext_n_pieces = 0;
    run.ext_current_a = {};
    run.ext_current_b = {};
    run.ext_node_rho.clear();
    run.ext_node_z.clear();
    run.ext_n_type0_pts = run.ext_n_type2_pts = 0;
    run.ext_type0_pts.clear();
    run.ext_type2_pts.clear();
    run.ext_type0_val.clear();
    run.ext_type2_val.clear();
}

}  // namespace

namespace {

std::string result_line(const std::string& label, const std::string& modules, cplx gamma, int decimals)
{
    // A perfectly matched horn shows the floor the interior's lines use, not an infinite loss.
    return fixed_text(label, 20) + "     " + fixed_text(modules, 13) +
           fmt::f_field(return_loss_db(gamma), 8, decimals) + " dB";
}

}  // namespace

std::string get_modes_exterior_line(const std::string& label, const std::string& module_count, cplx gamma, int decimals)
{
    return result_line(label, module_count + "/" + module_count + "+ext", gamma, decimals);
}

std::string get_modes_interior_line(const std::string& label, const std::string& module_count, cplx gamma, int decimals)
{
    return result_line(label, module_count + "/" + module_count, gamma, decimals);
}

void get_modes_forget_unanalysed_power(const GetModesRequest& request, COR_HORN_MM_RUN& run)
{
    for (std::size_t i = 0; i < run.radiated_power.size(); ++i)
        if (!request.active(static_cast<int>(i) + 1))
            run.radiated_power[i] = 0.0;
}

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Joins a number to its unit in a text for `wrapped`, which never breaks a line there.
constexpr char kUnbroken = '\x1f';

// The text in lines of at most `width` characters, broken between words; a word longer stands alone.
std::vector<std::string> wrapped(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    for (std::string& l : lines)
        std::replace(l.begin(), l.end(), kUnbroken, ' ');
    return lines;
}

// The warning of walls the loss model does not hold for at the frequency f_hz
// (least_wall_conductivity): the least conductivity of the mesh with the sections of the horn that
// have it, and the horn's other sections below the bound; why the model does not hold there, and
// that the figures are not those of such walls. Its lines, the first the headline, each of at most
// 79 characters (the sections' names broken between words): a report's added line keeps 80, and the
// screen's 80 columns hold 79 beside their leading blank. Empty when every wall holds.
std::vector<std::string> wall_conductivity_warning(int horn, const HORN_INTERIOR_MESH& mesh, double f_hz)
{
    double sigma = HUGE_VAL;
    for (const HornModule& m : mesh)
        sigma = std::min(sigma, m.conductivity);
    const double least = least_wall_conductivity(f_hz);
    if (mesh.empty() || sigma >= least)
        return {};
    std::vector<SectionConductivity> below;
    for (const SectionConductivity& s : HORN_SECTION_CONDUCTIVITIES(horn))
        if (s.conductivity < least)
            below.push_back(s);
    std::stable_sort(below.begin(), below.end(), [](const SectionConductivity& x, const SectionConductivity& y) {
        return x.conductivity < y.conductivity;
    });
    std::vector<std::string> lowest, others;
    for (const SectionConductivity& s : below)
        if (s.conductivity == sigma)
            lowest.push_back(s.name);
        else
            others.push_back(s.name + " (" + fmt::plain(s.conductivity) + kUnbroken + "S/m)");
    std::string frequency = get_modes_frequency_text(f_hz);
    std::replace(frequency.begin(), frequency.end(), ' ', kUnbroken);
    std::string named = "The wall conductivity " + fmt::plain(sigma) + kUnbroken + "S/m" +
                        (lowest.empty() ? std::string() : " of " + listed(lowest)) +
                        " is too low for the loss model at " + frequency;
    if (!others.empty())
        named += (others.size() == 1 ? "; so is that of " : "; so are those of ") + listed(others);
    std::vector<std::string> lines = wrapped(named, 79);
    lines.push_back("The analysis takes the walls' loss from the surface impedance of a good");
    lines.push_back("conductor, which holds only far above omega eps0 (" +
                    fmt::six_digits_toward(least / kGoodConductorRatio, true) + " S/m there):");
    lines.push_back("it holds for " + fmt::six_digits_toward(least, true) + " S/m (" + fmt::plain(kGoodConductorRatio) +
                    " omega eps0) and more.");
    lines.push_back("The figures are not those of such a wall.");
    return lines;
}

// A warning of the run's figures (its lines, the first the headline) on the screen and in the log,
// as the run meets it. A study's analyses hand it on: the study tells it once, beside its
// statistics.
void tell_figure_warning(const GetModesRequest& request, const std::vector<std::string>& warning)
{
    if (request.study || warning.empty())
        return;
    for (std::size_t i = 1; i < warning.size(); ++i)
        OM_MESSAGE_LINE(warning[i]);
    OM_OBJECT_MESSAGE(request.object, kRoutine, "WARNING", warning.front());
}

// The interior mesh at the shortest wavelength, the aperture and the number of modes.
bool get_modes_interior(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    job.lambda_min = WAVELEN_MIN_VAL(request.frequency, st);
    const double lambda_min = job.lambda_min;
    if (st != 0 || !(lambda_min > 0.0) || !std::isfinite(lambda_min))
        return job.fail("Not able to calculate minimum wavelength.");
    // What can be counted before anything is meshed: the frequencies analysed and the modules the
    // sections will make. A horn whose mesh alone the machine cannot hold is refused here, by what
    // its mesh needs; the modes, which the aperture the mesh ends in sets, and the modules left once
    // uniform ones are merged are counted and refused by once it is made.
    const int n_freq = FREQ_N(request.frequency, st);
    if (st != 0)
        return job.fail("Not able to retrieve frequency information.");
    job.sizes.threads = omp_get_max_threads();
    job.sizes.frequencies = 0;
    for (int i = 1; i <= n_freq; ++i)
        job.sizes.frequencies += request.active(i) ? 1 : 0;
    if (request.mesh == nullptr) {
        const HornModuleCount count =
            HORN_SECTION_MODULE_COUNT(request.horn, lambda_min, request.segmentation_accuracy);
        GetModesSizes sizes = job.sizes;
        sizes.modules = count.modules;
        sizes.modes = 1.0;
        sizes.program = memory_resident_bytes();
        const std::string text = count_text(count.modules) + " modules" +
                                 (count.largest.empty() ? std::string() : " (" + count.largest + ")") + " and " +
                                 count_text(sizes.frequencies) + " frequencies (number_of_frequencies)";
        double estimate = 0;
        std::string fewer;
        if (const std::optional<std::string> refusal = get_modes_fit_threads(sizes, text, estimate, fewer))
            return job.fail(*refusal);
    }
    InteriorMesh& interior = job.interior;
    int n_mod = 0;
    if (request.mesh != nullptr) {
        interior = *request.mesh;
        n_mod = interior.modules();
    } else {
        HORN_SECTION_INTERIOR_MESH(request.horn, lambda_min, request.segmentation_accuracy, n_mod, interior, st);
    }
    if (st != 0 || n_mod < 1 || interior.modules() < n_mod)
        return job.fail("Not able to get mesh of horn interior.");
    run.horn_coor_sys = HORN_SECTION_COOR_SYS(request.horn, st);
    if (st != 0)
        return job.fail("Not able to get the coordinate system of the horn.");
    job.n_mod = n_mod;
    job.mesh = mesh_from_columns(interior.data(), n_mod);
    // The walls are held to the shortest wavelength, as the mesh is; the run goes on, and says what
    // its figures are not.
    job.wall_warning = wall_conductivity_warning(request.horn, job.mesh, c0 / lambda_min);
    tell_figure_warning(request, job.wall_warning);

    run.n_modules = n_mod;
    const double a = interior(3, n_mod);
    job.a = a;
    run.aperture_radius = a;
    run.aperture_wall = interior(10, n_mod);
    run.run_mode_m = run.mode_m;
    run.run_mode_type = run.mode_type;
    run.run_polarisation = run.polarisation;
    run.run_mode_rotation = run.mode_rotation;
    run.run_polarisation_ratio = run.polarisation_ratio;

    // Twenty modes per wavelength of aperture radius, rounded up; counted in reals, so that an
    // aperture no int could count is refused with its size rather than held at another number.
    const double modes = std::ceil(20.0 * a / lambda_min) + run.additional_modes;
    if (!(modes >= 1))
        return job.fail("The number of modes must be at least 1.");
    job.sizes.modes = get_modes_widest_guide_modes(job.mesh, modes, a);
    GetModesSizes sizes = job.sizes;
    sizes.modules = n_mod;
    sizes.program = memory_resident_bytes();
    const std::string modes_text = count_text(modes) + " modes (additional_modes " +
                                   std::to_string(run.additional_modes) + ", aperture radius " +
                                   fmt::plain(a * 1000.0) + " mm)";
    const std::string text = modes_text + " and " + std::to_string(n_mod) + " modules";
    double estimate = 0;
    std::string fewer;
    if (const std::optional<std::string> refusal = get_modes_fit_threads(sizes, text, estimate, fewer))
        return job.fail(*refusal);
    if (modes > static_cast<double>(kMaxCount))  // a machine that holds this many still cannot number them
        return job.fail("The analysis cannot count " + modes_text);
    run.n_modes = static_cast<int>(modes);
    KAV_LSI_PROGRESS_LINE("Number of modes             : " + std::to_string(run.n_modes));
    KAV_LSI_PROGRESS_LINE("Number of segments          : " + std::to_string(n_mod));

    return true;
}

// A warning when the aperture carries more modes than the exterior's segmentation of the aperture
// resolves: the return loss with the exterior then moves as modes are added. It names the
// accuracy whose aperture segment resolves them all, and never less than the default accuracy:
// just resolved, the figures still move by some tenths of a dB (the example at 8, the least that
// resolves its 27 modes, is 0.19 dB from its settled figure at 16 GHz, at 15 within 0.1 dB).
void warn_unresolved_aperture_modes(const GetModesRequest& request, const COR_HORN_MM_RUN& run, GetModesJob& job)
{
    const HORN_EXTERIOR_MESH& mesh = job.exterior_mesh;
    if (job.n_ext <= 0 || mesh.counts.empty() || mesh.types.empty() || mesh.types[0] != 1 || mesh.z.size() < 2 ||
        mesh.rho.size() < 2)
        return;
    const int modes = mode_count(job.a, job.a, run.n_modes);
    const int elements = mesh.counts[0];
    const int resolved = exterior_aperture_modes_resolved(elements);
    if (modes <= resolved)
        return;
    const int needed = exterior_aperture_elements_needed(modes);
    const double length = std::hypot(mesh.z[1] - mesh.z[0], mesh.rho[1] - mesh.rho[0]);
    double accuracy = std::ceil((needed - 0.5) * job.lambda_min / length);
    for (int step = 0;
         step < 3 && std::isfinite(accuracy) && exterior_segment_count(length, job.lambda_min, accuracy) < needed;
         ++step)
        accuracy += 1.0;
    accuracy = std::max(accuracy, kDefaultExteriorAccuracy);
    job.exterior_warning = {
        "The exterior segmentation is too coarse for the " + std::to_string(modes) + " aperture modes",
        "Its " + std::to_string(elements) + " elements across the aperture resolve at most " +
            std::to_string(resolved) + " modes",
        "(three radial zeros per element): the results with the exterior may be wrong.",
        "Set exterior_segmentation_accuracy to " + fmt::plain(accuracy) + " or more (it is " +
            fmt::plain(run.exterior_segmentation_accuracy) + ")."};
    tell_figure_warning(request, job.exterior_warning);
}

// The run's warnings of its figures (walls of no good conductor, then an exterior segmentation too
// coarse) in the out file, after the return losses and before the beam parameters: beside the
// figures they concern, in the file a user keeps. A study's analysis leaves them to the study.
void write_figure_warnings(const GetModesRequest& request, const GetModesJob& job)
{
    if (request.study)
        return;
    for (const std::vector<std::string>* warning : {&job.wall_warning, &job.exterior_warning}) {
        if (warning->empty())
            continue;
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT("WARNING: " + warning->front());
        for (std::size_t i = 1; i < warning->size(); ++i)
            KAV_LSI_WRITE_OUT((*warning)[i]);
    }
}

// The outside of the horn: its wall (and the subreflector unless excluded) in segments, and the
// interior outline, which must stay clear of the outer wall and the subreflector.
bool get_modes_exterior(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    const double lambda_min = job.lambda_min, a = job.a;
    const int n_mod = job.n_mod;
    HORN_EXTERIOR_MESH& exterior_mesh = job.exterior_mesh;
    int& n_ext = job.n_ext;
    if (run.exterior_analysis == 2 || run.exterior_analysis == 3) {
        HORN_SECTION_EXTERIOR_MESH(request.horn, lambda_min, run.exterior_segmentation_accuracy, WallPoint{0.0, a},
                                   false, run.exterior_analysis == 2 ? 1 : 3, exterior_mesh, st);
        if (st != 0)
            return job.fail("Not able to get the exterior mesh of the horn.");
        n_ext = exterior_mesh.n_segments();
        // A horn with an exterior is analysed only at an accuracy its mesh holds to, refused before
        // any of the analysis: a set takes 0, which an object file may hold, with its warning.
        if (n_ext > 0 && !segmentation_accuracy::taken(run.exterior_segmentation_accuracy))
            return job.fail(segmentation_accuracy::refusal(segmentation_accuracy::kExteriorRefusal,
                                                           run.exterior_segmentation_accuracy));
        long long shown = 0;
        if (n_ext > 0) {
            if (run.mode_m != 1 || run.mode_n != 1 || run.mode_type != 2)
                return job.fail("Analysis of the horn exterior is only allowed for the fundamental mode.");
            for (int c : exterior_mesh.counts)
                shown += c;
        } else {
            n_ext = 0;
        }
        KAV_LSI_PROGRESS_LINE("Number of exterior segments : " + std::to_string(shown));
        warn_unresolved_aperture_modes(request, run, job);
    }
    if (n_ext == 0 && run.exterior_size > 0)
        drop_exterior(run);

    // The interior outline must stay clear of the outer wall and the subreflector.
    std::vector<WallPoint> outline;
    int outline_segments = 0;
    HORN_SECTION_INTERIOR_ZRHO_MESH(request.horn, n_mod, job.interior, outline_segments, outline,
                                    run.detailed_analysis_data && !request.study, st);
    if (st != 0)
        return job.fail("Not able to get the (z,rho)-mesh of the horn interior.");
    if (n_ext > 0) {
        HORN_SECTION_MESH_INTERSEC(request.horn, outline_segments, outline, exterior_mesh, st);
        if (st != 0)
            return job.fail("The exterior mesh crosses the interior of the horn.");
    }
    return true;
}

}  // namespace

namespace {

constexpr double kComplexBytes = 16.0;
// A core: its eleven 2N x 2N matrices, the six of a module's work, the module's six real N x N
// coupling matrices and its vectors, about one more.
constexpr double kCoreMatrices = 18.0;
// What a module holds per analysed frequency while the sweep runs: its reflection and conversion
// results, its lines for the out file and the log, and the work of joining it (measured on horns
// of 10 000 to 40 000 modules).
constexpr double kBytesPerModuleFrequency = 2048.0;
// The blocks of a module's scattering matrix, and the 2N x 2N matrices of a core that makes
// modules only (a sweep's thread that took no frequency): the module's blocks, its system and the
// module's work.
constexpr double kModuleBlocks = 4.0, kMakerMatrices = 12.0;
// The program's code and read-only data a run brings into memory after its resident size was taken:
// the linear-algebra kernels, the writers of the result files, and the libraries' own routines at
// the program's end. About 4 MB here, whatever the run's sizes; small runs feel it.
constexpr double kRunCodeBytes = 6.0 * 1024.0 * 1024.0;

// The part of its buffer the linear-algebra library touches on a thread for products and
// factorisations of order n: the packed panels of both operands (256 columns each, of at most 2048
// rows: it works a large matrix in blocks) and a megabyte of its own.
double blas_work_bytes(double order)
{
    return std::min(4.0 * std::min(order, 2048.0) * 256.0 * kComplexBytes + 1048576.0, la::kBlasBufferBytes);
}

}  // namespace

double get_modes_widest_guide_modes(const HORN_INTERIOR_MESH& mesh, double modes, double aperture_radius)
{
    // Every guide of the horn gets the aperture's count scaled by its radius (rounded down), a
    // slot's guide by its width, which is less than its outer radius.
    double widest = aperture_radius;
    for (const HornModule& m : mesh)
        widest = std::max({widest, m.input_radius, m.output_radius});
    if (!(aperture_radius > 0.0) || !std::isfinite(widest))
        return modes;
    return std::max(modes, std::ceil(modes * (widest / aperture_radius) + 0.00001));
}

double get_modes_core_bytes(double modes)
{
    const double n2 = 2.0 * std::max(modes, 1.0);
    return kCoreMatrices * n2 * n2 * kComplexBytes;
}

double get_modes_exterior_bytes(double exterior_elements, double modes)
{
    if (!(exterior_elements > 1))
        return 0.0;
    // The joined moment matrix of order 2(e - 1), factorised in place, and the work of the joined
    // solution beside it (right-hand sides, the aperture rows, the kernels' pair values), which
    // comes to about three eighths of the matrix. The potential kernel's own matrix is made only
    // when asked for, never by an analysis. The join with the interior works on the aperture's
    // modes: five matrices of the aperture's order 2N (its admittance, amplitudes and their
    // products) and two that couple the outside's rooftops to the aperture's modes.
    const double order = 2.0 * (exterior_elements - 1.0), n2 = 2.0 * std::max(modes, 1.0);
    return (1.375 * order * order + 5.0 * n2 * n2 + 2.0 * order * n2) * kComplexBytes;
}

double get_modes_exterior_tables_bytes(double exterior_elements)
{
    if (!(exterior_elements > 1))
        return 0.0;
    // Two floats and a signed char per pair (m, n <= m) of half-elements: the rule tables' three
    // arrays, which at accuracy 108 on the example at 30 GHz are a sixth of the peak.
    constexpr double kBytesPerPair = 2.0 * sizeof(float) + sizeof(signed char);
    const double halves = 2.0 * exterior_elements;
    return kBytesPerPair * halves * (halves + 1.0) / 2.0;
}

int get_modes_sweep_copies(int threads, int frequencies, double per_copy_bytes)
{
    if (threads <= 1 || frequencies <= 1)
        return 0;
    const double budget = 0.25 * memory_available_bytes();
    const double fit = per_copy_bytes > 0 ? std::floor(budget / per_copy_bytes) : 1024.0;
    const int copies = static_cast<int>(std::clamp(
        std::min({fit, 1024.0, static_cast<double>(threads), static_cast<double>(frequencies)}), 1.0, 1024.0));
    return copies > 1 ? copies : 0;
}

int get_modes_sweep_copies(const GetModesSizes& s)
{
    const double per_copy = get_modes_core_bytes(s.modes) + get_modes_exterior_bytes(s.exterior_elements, s.modes);
    return get_modes_sweep_copies(std::max(s.threads, 1), static_cast<int>(std::min(std::max(s.frequencies, 0.0), 1e9)),
                                  per_copy);
}

double get_modes_memory_estimate(const GetModesSizes& s)
{
    const double n = std::max(s.modes, 1.0), modules = std::max(s.modules, 0.0), nf = std::max(s.frequencies, 0.0);
    const double e = std::max(s.exterior_elements, 0.0);
    // The shared core and exterior state, and the private copy of each thread the sweep gives one.
    const double core = get_modes_core_bytes(n), n2 = 2.0 * n;
    const double block = n2 * n2 * kComplexBytes;  // one 2N x 2N matrix
    const double per_copy = core + get_modes_exterior_bytes(e, n);
    const int threads = std::max(s.threads, 1);
    // Every thread that calls the linear-algebra library touches its own buffer.
    const double blas = blas_work_bytes(std::max(n2, 2.0 * std::max(e - 1.0, 0.0)));
    // The state and work of the sweep's threads with `copies` copies of the state.
    const auto sweep_bytes = [&](int copies) {
        double b = kRunCodeBytes + (1.0 + copies) * per_copy;
        if (copies > 0) {
            // The threads hold a core each, one of them the shared core's own: the cores are as many
            // as the threads. The frequencies the threads that ran out of theirs help, fewer than the
            // threads, each keep the blocks of a few modules; a thread that took no frequency helps
            // on a core that makes modules only.
            b -= core;
            if (modules > 1)
                b += (copies - 1.0) * ModuleHelp::kSlots * kModuleBlocks * block +
                     std::max(threads - copies, 0) * kMakerMatrices * block;
            b += threads * blas;
        } else {
            // One frequency at a time: its modules are made side by side, a private core per thread
            // and four blocks for each module of a batch of two per thread.
            const double team = std::min(static_cast<double>(threads), modules);
            if (team > 1 && modules >= 4)
                b += team * core + std::min(modules, 2.0 * team) * kModuleBlocks * block;
            b += std::max(team, 1.0) * blas;
        }
        return b;
    };
    // The sweep takes its copies by the memory free when it starts, which the set-up before it and
    // the threads' buffers have made less: it may take fewer than counted here, or none and run the
    // frequencies one at a time with their modules side by side. The peak is the larger of the two.
    const int copies = get_modes_sweep_copies(s);
    double bytes = std::max(s.program, 0.0) + std::max(sweep_bytes(copies), sweep_bytes(0));
    // Per frequency: the frequency's own records, lines and results, and per mode the aperture's
    // propagation constants, impedances, amplitudes and the detailed data's aperture amplitudes.
    bytes += kBytesPerComputedFrequency * nf + 14.0 * n * nf * kComplexBytes;
    // The mesh and per module and frequency what the sweep keeps.
    bytes += modules * (kMeshBytesPerModule + kBytesPerModuleFrequency * nf);
    // The outside's rule tables, one set that every copy shares.
    bytes += get_modes_exterior_tables_bytes(e);
    // The beam figures per phi plane and frequency, the exterior's currents per frequency.
    bytes += 2.0 * std::max(s.planes, 1.0) * 8.0 * nf * sizeof(double) + 2.0 * e * nf * kComplexBytes;
    // Sizes beyond any machine still give a number to refuse with, never infinity.
    return std::isnan(bytes) ? bytes : std::min(bytes, DBL_MAX);
}

namespace {

// What t threads need beside the estimate's data under an address-space or data limit: the
// buffers (and arenas) of the threads that call the linear-algebra library and have none yet, which
// they map whole though they touch only the part the estimate counts. Without a limit only the
// touched part takes memory.
double get_modes_thread_mappings(int t)
{
    return std::isfinite(address_space_room_bytes()) ? la::thread_buffers_pending_bytes(t) : 0.0;
}

}  // namespace

std::optional<std::string> get_modes_fit_threads(GetModesSizes& sizes, std::string_view sizes_text, double& estimate,
                                                 std::string& fewer)
{
    fewer.clear();
    const int asked = std::max(sizes.threads, 1);
    sizes.threads = asked;
    estimate = get_modes_memory_estimate(sizes);
    const double asked_need = estimate + get_modes_thread_mappings(asked);
    if (!memory_refusal(asked_need, "The analysis", sizes_text, sizes.program))
        return std::nullopt;
    double need = asked_need;
    for (int t = asked - 1; t >= 1; --t) {
        sizes.threads = t;
        estimate = get_modes_memory_estimate(sizes);
        need = estimate + get_modes_thread_mappings(t);
        if (!memory_refusal(need, "The analysis", sizes_text, sizes.program)) {
            fewer = "Threads                     : " + std::to_string(t) + " (on " + std::to_string(asked) +
                    " threads the analysis would need about " + memory_text(asked_need) + " of memory, more than the " +
                    memory_text(sizes.program + memory_available_bytes()) + " available)";
            return std::nullopt;
        }
    }
    // Not even one thread fits: the refusal names the thread it was reduced to.
    const std::string named = asked > 1 ? std::string(sizes_text) + " on 1 thread" : std::string(sizes_text);
    return memory_refusal(need, "The analysis", named, sizes.program);
}

namespace {

// The frequencies, the mode-matching and exterior set-up, the output storage and the cut-off
// check of the feeding guide.
bool get_modes_prepare(const GetModesRequest& request, COR_HORN_MM_RUN& run, GetModesJob& job)
{
    int st = 0;
    const int object = request.object;
    const int n_mod = job.n_mod;
    job.n_freq = FREQ_N(request.frequency, st);
    const int n_freq = job.n_freq;
    if (st != 0)
        return job.fail("Not able to retrieve frequency information.");
    if (lsi().break_requested)
        return job.fail("Breaked by user");

    // Nothing is allocated for a run the machine cannot hold: it is refused with its sizes.
    double exterior_elements = 0;
    for (int c : job.exterior_mesh.counts)
        exterior_elements += job.n_ext > 0 && c > 0 ? c : 0;
    GetModesSizes sizes = job.sizes;
    sizes.modules = n_mod;
    sizes.exterior_elements = exterior_elements;
    sizes.planes = PHI_PLANE_COUNT(run);
    sizes.program = memory_resident_bytes();
    const std::string text =
        std::to_string(run.n_modes) + " modes (additional_modes " + std::to_string(run.additional_modes) + "), " +
        std::to_string(n_mod) + " modules, " + count_text(exterior_elements) + " exterior elements " +
        (exterior_elements > 0
             ? "(exterior_segmentation_accuracy " + fmt::plain(run.exterior_segmentation_accuracy) + ") "
             : std::string()) +
        "and " + count_text(sizes.frequencies) + " frequencies (number_of_frequencies)";
    double estimate = 0;
    std::string fewer;
    if (const std::optional<std::string> refusal = get_modes_fit_threads(sizes, text, estimate, fewer))
        return job.fail(*refusal);
    // The run takes no more threads than the estimate counted, and the sweep gives no more of them
    // a copy of the state, whatever the memory free when it starts. The buffers of the threads that
    // call the linear-algebra library are made now, before any of them needs one.
    job.sizes.threads = sizes.threads;
    omp_set_num_threads(sizes.threads);
    double pending = 0;
    if (AddressRoom room; !la::reserve_thread_buffers(sizes.threads, pending, room))
        return job.fail(
            memory_refusal(estimate + pending, "The analysis", text, sizes.program)
                .value_or("The analysis cannot map the buffers of its " + std::to_string(sizes.threads) + " threads"));
    job.sweep_copies = get_modes_sweep_copies(sizes);
    if (!fewer.empty())
        KAV_LSI_PROGRESS_LINE(fewer);
    KAV_LSI_PROGRESS_LINE("Memory estimate             : " + memory_text(estimate));

    SCAT_MATRIX_INIT(object, run, n_freq, n_mod, job.mesh, st, job.n_ext > 0);
    if (st != 0)
        return job.fail("Not able to set up the mode-matching analysis.");
    get_modes_forget_unanalysed_power(request, run);
    const int n_planes = PHI_PLANE_COUNT(run);
    OUTPUT_STORAGE_ALLOC(run, n_freq, n_planes, n_mod, run.detailed_analysis_data && !request.study, job.out, st);
    if (st != 0)
        return job.fail("Not able to allocate storage for output data.");
    if (job.n_ext > 0) {
        EXTERIOR_MOM_INIT(object, run, n_freq, job.exterior_mesh, st);
        if (st != 0)
            return job.fail("Not able to set up the exterior analysis.");
    }

    const double r_feed = job.interior(1, 1);
    if (r_feed == 0.0)
        return job.fail("The feeding waveguide has zero radius. A positive radius is required.");
    CHECK_CUT_OFF(request, run, r_feed, job.interior(7, 1), st);
    if (st != 0)
        return job.fail("Error in check of cut-off frequency.");
    return true;
}

void get_modes_body(const GetModesRequest& request, COR_HORN_MM_RUN& run, bool& coef_file_present, int& status,
                    GetModesOutput* kept)
{
    status = 0;
    // The threads a run takes to fit in the memory are the run's own: the next command has all.
    struct ThreadCount {
        int saved = omp_get_max_threads();
        ~ThreadCount() { omp_set_num_threads(saved); }
    } thread_count;
    // The run-local blocks live until the end of this call, whatever way it ends.
    GetModesJob job;
    const auto ended = [&] {
        status = 1;
        if (!job.failure.empty())
            OM_OBJECT_MESSAGE(request.object, kRoutine, "FATAL", job.failure);
    };
    if (!get_modes_interior(request, run, job) || !get_modes_exterior(request, run, job) ||
        !get_modes_prepare(request, run, job) || !get_modes_sweep(request, run, job))
        return ended();
    write_figure_warnings(request, job);
    const int n = get_modes_theta_points(job);
    int st = 0;
    WorkAreas areas;
    areas.take(n, st);
    if (st != 0) {
        job.failure = "Insufficient memory";
        return ended();
    }
    if (!get_modes_radiated_power(request, run, job, n))
        return ended();
    job.edi_output = !request.study && !trimmed(request.output_file_name).empty();
    if (!get_modes_beams(request, run, job, n))
        return ended();
    areas.release();
    if (!get_modes_output(request, run, job, coef_file_present, kept))
        return ended();
}

}  // namespace

void cor_horn_get_modes_run(const GetModesRequest& request, COR_HORN_MM_RUN& run, bool& coef_file_present, int& status,
                            GetModesOutput* kept)
{
    try {
        get_modes_body(request, run, coef_file_present, status, kept);
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

namespace {

// The request of the object at `instance` and its run record; nullptr (after a report) when the
// object has no mode-matching data.
COR_HORN_MM_RUN* object_request(int instance, GetModesRequest& request, MODE_MATCHING_RECORD*& front, int& status)
{
    SOURCE_RECORD* source = source_record_at(instance);
    front = source ? source->subclass.get() : nullptr;
    COR_HORN_MM_RUN* run = front ? front->subclass_record.get() : nullptr;
    if (run == nullptr) {
        fail_object(status, source ? source->number : 0, kRoutine, "The object has no mode-matching data", true);
        return nullptr;
    }
    request.object = source->number;
    request.frequency = source->frequency;
    request.horn = front->horn;
    request.segmentation_accuracy = front->segmentation_accuracy;
    request.output_file_name = front->output_file_name.value_or(std::string());
    request.coef_file_name = front->coef_file_name;
    request.freq_sub_set_active = front->freq_sub_set_active;
    request.freq_sub_set = front->freq_sub_set;
    return run;
}

}  // namespace

void COR_HORN_MODE_MATCHING_GET_MODES(int instance, int& status)
{
    status = 0;
    GetModesRequest request;
    MODE_MATCHING_RECORD* front = nullptr;
    try {
        COR_HORN_MM_RUN* run = object_request(instance, request, front, status);
        if (run != nullptr) {
            cor_horn_get_modes_run(request, *run, front->coef_file_present, status);
            // The results in memory are those of the file as it now stands.
            if (status == 0 && !request.study && !trimmed(request.coef_file_name).empty())
                front->coef_file_stamp = FILE_EXISTS(trimmed(request.coef_file_name));
        }
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

namespace {

// The study's figures from a finished run: the return loss and, for the fundamental mode, the
// cross-polar maximum and the on-axis directivity; modes without an on-axis beam give the level of
// their tracking lobe in the first plane instead.
void study_figures(const COR_HORN_MM_RUN& run, const BEAM_OUTPUT& beam, HornFigures& figures)
{
    const std::size_t n = run.refl_coef.size();
    figures.return_loss.assign(n, 0.0);
    figures.cross_polar.assign(n, 0.0);
    figures.directivity.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        figures.return_loss[i] = return_loss_db(run.refl_coef[i]);
        if (beam.fundamental && i < beam.on_axis_directivity.size()) {
            figures.cross_polar[i] = beam.cx_max_level[i];
            figures.directivity[i] = beam.on_axis_directivity[i];
        } else if (!beam.fundamental && beam.n_planes > 0 &&
                   i * static_cast<std::size_t>(beam.n_planes) < beam.track_level.size()) {
            figures.directivity[i] = beam.track_level[i * static_cast<std::size_t>(beam.n_planes)];
        }
    }
}

}  // namespace

void COR_HORN_MODE_MATCHING_ANALYSE_MESH(int instance, const InteriorMesh& mesh, bool& cut_off_told,
                                         HornFigures& figures, int& status)
{
    status = 0;
    GetModesRequest request;
    MODE_MATCHING_RECORD* front = nullptr;
    try {
        COR_HORN_MM_RUN* run = object_request(instance, request, front, status);
        if (run == nullptr)
            return;
        request.mesh = &mesh;
        request.study = true;
        request.cut_off_told = &cut_off_told;
        GetModesOutput out;
        bool unused = false;
        cor_horn_get_modes_run(request, *run, unused, status, &out);
        if (status == 0) {
            study_figures(*run, out.beam, figures);
            figures.exterior_warning = std::move(out.exterior_warning);
            figures.wall_warning = std::move(out.wall_warning);
            if (std::any_of(figures.return_loss.begin(), figures.return_loss.end(), [](double rl) { return rl < 0; }))
                figures.below_zero_return_loss = return_loss_below_zero_lines();
        }
    } catch (const std::bad_alloc&) {
        fail_object(status, request.object, kRoutine, "Insufficient memory");
    }
}

}  // namespace zoral
