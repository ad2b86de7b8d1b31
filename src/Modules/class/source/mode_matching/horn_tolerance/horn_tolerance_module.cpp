// horn_tolerance_module.cpp — the horn_tolerance records, HORN_TOLERANCE_MESSAGE, creation,
// deletion and get_influence.
#include <algorithm>
#include <cmath>

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/horn_section/horn_section.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/horn_tolerance/horn_tolerance.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

CLASS_POINTER_TABLE<HORN_TOLERANCE_RECORD>& table()
{
    static CLASS_POINTER_TABLE<HORN_TOLERANCE_RECORD> t;
    return t;
}

HornToleranceSource& installed_source()
{
    static HornToleranceSource s;
    return s;
}

}  // namespace

void HORN_TOLERANCE_INSTALL_SOURCE(HornToleranceSource source) { installed_source() = std::move(source); }

HORN_TOLERANCE_RECORD* horn_tolerance_record(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    return status == 0 ? table().at(instance) : nullptr;
}

namespace {

constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { HORN_TOLERANCE_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { HORN_TOLERANCE_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { HORN_TOLERANCE_SET(m.number, m.name, m.class_name, m.status); }},
    {"get_influence", [](ClassMessage& m) { HORN_TOLERANCE_GET_INFLUENCE(m.number, m.status); }},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    HORN_TOLERANCE_RECORD* rec = horn_tolerance_record(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

void HORN_TOLERANCE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                            int& status)
{
    static constexpr ClassRouter router{
        .routine = "HORN_TOLERANCE_MESSAGE",
        .family = "horn_tolerance",
        .class_error_internal = true,
        .routes = kRoutes,
        .tree_of = tree_of,
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void HORN_TOLERANCE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "HORN_TOLERANCE_CREATE";
    status = 0;
    const int slot = table().new_object(name, class_name, number, status);
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not created", true);
    };
    if (slot == 0)
        return failed("Object not entered");
    HORN_TOLERANCE_RECORD& rec = *table().at(slot);
    rec = HORN_TOLERANCE_RECORD{};
    rec.number = number;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return failed("Attribute structure not built");
    OUT_OBJECT_MESSAGE(name, class_name, "Object created");
}

void HORN_TOLERANCE_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "HORN_TOLERANCE_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    HORN_TOLERANCE_RECORD* rec = status == 0 ? table().at(instance) : nullptr;
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not deleted", true);
    };
    if (!rec)
        return failed("Illegal class name");
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
    table().delete_object(instance, number, status);
    if (status != 0)
        return failed("Unable to delete object pointer");
}

void HORN_TOLERANCE_GET_INFLUENCE(int number, int& status)
{
    constexpr std::string_view routine = "HORN_TOLERANCE_STUDY";
    status = 0;
    HORN_TOLERANCE_RECORD* rec = horn_tolerance_record(number);
    if (!rec)
        return fail(status, routine, "Object number does not exist");
    if (!rec->complete)
        return fail(status, routine, "The object is not complete.");
    // A source named before it was defined stands as a ghost until then, and so may any object its
    // analysis reaches (the horn, a section's profile): nothing is meshed, and the report names it
    // and the object that refers to it, as every horn's check does.
    if (horn_section_refuse_missing(number, routine, status))
        return;
    const HornToleranceSource& src = installed_source();
    if (!src.describe || !src.mesh || !src.end_perturbation || !src.analyse)
        return fail(status, routine, "The source cannot be analysed for a tolerance study.");
    const int source = rec->study.source;
    std::string frequency_text;
    ToleranceLimits limits;
    if (src.describe(source, frequency_text, limits) != 0) {
        status = 1;
        return;
    }
    // The horn's perturbation is the study's alone: off again however the study ends.
    struct PerturbationOff {
        const HornToleranceSource& src;
        int source;
        ~PerturbationOff() { src.end_perturbation(source); }
    } off{src, source};
    const HornSampler mesh = [&src, source](SECTION_TOLERANCE* perturbation, InteriorMesh& m) {
        return src.mesh(source, perturbation, m);
    };
    // One study, one warning of a feed below cut-off, however many samples find it.
    // The first warning of each kind an analysis of the study gave of its figures.
    std::vector<std::string> walls, exterior;
    // The return losses as the analyses gave them, signed, per frequency: the horn as designed (the
    // study's first analysis), the samples' sum and least; and why those below 0 dB are no power
    // ratios, in the analysis's words.
    struct SignedLoss {
        double nominal = 0, sum = 0, worst = HUGE_VAL;
    };
    std::vector<SignedLoss> losses;
    std::vector<std::string> below_zero;
    int analysed = 0;
    auto analyse = [&, cut_off_told = false](const InteriorMesh& m, HornFigures& f) mutable {
        const int st = src.analyse(source, m, cut_off_told, f);
        if (st != 0)
            return st;
        if (walls.empty())
            walls = f.wall_warning;
        if (exterior.empty())
            exterior = f.exterior_warning;
        if (below_zero.empty())
            below_zero = f.below_zero_return_loss;
        losses.resize(std::max(losses.size(), f.return_loss.size()));
        for (std::size_t j = 0; j < f.return_loss.size(); ++j) {
            SignedLoss& l = losses[j];
            (analysed == 0 ? l.nominal : l.sum) += f.return_loss[j];
            if (analysed > 0)
                l.worst = std::min(l.worst, f.return_loss[j]);
        }
        ++analysed;
        return st;
    };
    HORN_TOLERANCE_STUDY(rec->study, limits, mesh, analyse, frequency_text, status);
    if (status != 0)
        return;
    // Statistics of figures the analysis itself doubts say so, beside them in the out file and as
    // the study's warning.
    const auto warn = [number, routine](const std::string& headline, const std::vector<std::string>& lines) {
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT("WARNING: " + headline);
        for (const std::string& line : lines)
            KAV_LSI_WRITE_OUT(line);
        for (const std::string& line : lines)
            OM_MESSAGE_LINE(line);
        OM_OBJECT_MESSAGE(number, routine, "WARNING", headline);
    };
    std::vector<std::string> warned = walls;
    warned.insert(warned.end(), exterior.begin(), exterior.end());
    if (!warned.empty())
        warn("The statistics are of analyses that warned of their figures:", warned);
    if (below_zero.empty())
        return;
    // The statistics file shows the return losses by their magnitudes, so that one below 0 dB
    // looks like a loss: they are named here with their signs, the frequencies labelled as there.
    std::vector<std::string> lines;
    const std::vector<std::string> labels = frequency_labels(frequency_text);
    const double samples = std::max(analysed - 1, 1);
    const auto db = [](double v) { return trim(fmt::f_field(v, 16, 3)) + " dB"; };
    for (std::size_t j = 0; j < losses.size(); ++j)
        if (losses[j].nominal < 0 || losses[j].worst < 0)
            lines.push_back((j < labels.size() ? trim(labels[j]) : "Frequency no. " + std::to_string(j + 1)) +
                            ": nominal " + db(losses[j].nominal) + ", mean " + db(losses[j].sum / samples) +
                            ", worst " + db(losses[j].worst));
    lines.insert(lines.end(), below_zero.begin(), below_zero.end());
    warn("The statistics hold return losses below 0 dB; their file shows magnitudes:", lines);
}

}  // namespace zoral
