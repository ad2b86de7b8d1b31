// mm_objects_module_test.cpp — source objects of class corrugated_horn_mode_matching driven through
// the object manager's dispatcher: the source's queries, the complex factor, completeness, the
// frequency subset, mode information, the reload of the binary results file, and the sweep's
// failures: a module that throws, a frequency that gives back more power than it is fed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <numbers>
#include <regex>
#include <stdexcept>

#include <omp.h>

#include "base/report/kav_lsi.h"
#include "class/horn_section/interior_mesh.h"
#include "class/source/field_block.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/cor_horn_get_modes.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/interior_scattering.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/results_file/results_file.h"
#include "class/source/source.h"
#include "framework/object_manager/object_manager.h"
#include "module_harness.h"
#include "text_checks.h"

namespace {

using zoral::test::ModuleHarness;
using cplx = std::complex<double>;

using zoral_test::has;

// A frequency_range f of n frequencies from 8 GHz to 12 GHz and a fresh mode-matching object mm.
struct Fixture {
    ModuleHarness h;
    int frequency = 0, source = 0;
    explicit Fixture(int n_frequencies = 4)
    {
        frequency = h.create("f", "frequency_range");
        h.put("f", "frequency_range", {8, 12, static_cast<double>(n_frequencies)}, {"GHz", "GHz", " "});
        EXPECT_EQ(h.send("f", "set"), 0) << h.reports();
        source = h.create("mm", "corrugated_horn_mode_matching");
        EXPECT_GT(source, 0) << h.reports();
        h.out();
    }
    // A circular waveguide wg of radius 10 mm and length 50 mm as the object's horn, analysed
    // without its exterior.
    void set_waveguide_horn()
    {
        h.create("wg", "circular_waveguide_section");
        h.put("wg", "conductivity", {5.8e7}, {"S/m"});
        h.put("wg", "radius", {10}, {"mm"});
        h.put("wg", "length", {50}, {"mm"});
        ASSERT_EQ(h.send("wg", "set"), 0) << h.reports();
        h.put_reference("mm", "horn", "wg");
        h.put("mm", "exterior_analysis", {0}, {"off"});
        set_source_frequency();
    }
    void set_source_frequency()
    {
        h.put_reference("mm", "frequency", "f");
        ASSERT_EQ(h.send("mm", "set"), 0) << h.reports();
    }
    zoral::MODE_MATCHING_RECORD& mm() { return *zoral::source_record(source)->subclass; }
    zoral::COR_HORN_MM_RUN& run() { return *mm().subclass_record; }
    int instance() { return zoral::source_instance(source); }
};

TEST(SourceModule, FreshSourceAnswersItsQueries)
{
    Fixture f;
    int frequency = -1, beams = -1, rays = -1, coor_sys = -1, status = -1;
    zoral::SOURCE_INFO(f.source, frequency, beams, rays, coor_sys, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(frequency, 0);
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(rays, 0);
    EXPECT_EQ(coor_sys, 0);
    int count = -1;
    zoral::SOURCE_N_MODES(f.source, count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(zoral::SOURCE_HORN_SECTION(f.source, status), 0);  // no horn given yet
    EXPECT_EQ(status, 0);
    // The routing codes the two levels wrote at create.
    const zoral::SOURCE_RECORD& rec = *zoral::source_record(f.source);
    ASSERT_EQ(rec.class_depth, 3);
    EXPECT_EQ(rec.class_code_path, (std::vector<int>{9, 1}));
    EXPECT_TRUE(rec.is_corrugated_horn());
}

TEST(SourceModule, BeamNamesAreRebuiltOnlyWhenTheyDiffer)
{
    Fixture f;
    int status = -1;
    std::optional<std::vector<std::string>> names = std::vector<std::string>{std::string(20, ' ')};
    const std::string* first = &names->front();
    zoral::GET_BEAM_NAMES(f.source, names, 132, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(&names->front(), first);  // the one blank name already there: untouched
    names = std::vector<std::string>{"a", "b"};
    zoral::GET_BEAM_NAMES(f.source, names, 132, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(*names, std::vector<std::string>{std::string(132, ' ')});
    std::optional<std::vector<std::string>> never_created;
    f.h.capture([&] { zoral::GET_BEAM_NAMES(f.source, never_created, 132, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(f.h.reports(), "Deallocation not possible"));
}

TEST(SourceModule, FactorInDecibelsAndDegreesBecomesComplex)
{
    struct Case {
        double db, deg;
        cplx factor;
    };
    for (const Case& c :
         {Case{0, 0, {1, 0}}, Case{20, 90, {0, 10}}, Case{0, 180, {-1, 0}}, Case{-6, 45, {0.354, 0.354}}}) {
        SCOPED_TRACE(std::to_string(c.db) + " dB " + std::to_string(c.deg) + " deg");
        Fixture f;
        f.h.put("mm", "factor", {c.db, c.deg}, {" ", " "});
        ASSERT_EQ(f.h.send("mm", "set"), 0) << f.h.reports();
        const zoral::SOURCE_RECORD& rec = *zoral::source_record(f.source);
        const cplx expected = std::pow(10.0, c.db / 20) * std::polar(1.0, c.deg * std::numbers::pi / 180);
        EXPECT_NEAR(std::abs(rec.factor - expected), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(rec.factor - c.factor), 0.0, 2e-3);
        EXPECT_EQ(rec.factor_db, c.db);
        EXPECT_EQ(rec.factor_deg, c.deg);
    }
}

TEST(SourceModule, FieldAndReflectionRefuseAnotherFrequencyObject)
{
    Fixture f;
    f.set_source_frequency();
    const int other = f.h.create("g", "frequency_range");
    zoral::FIELD_BLOCK block;
    block.allocate(2);
    block.e[0] = {3, 4};
    int status = 0;
    f.h.capture([&] { zoral::FIELD(f.source, other, 1, 1, {1, 0}, block, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(f.h.reports(), "Frequency inconsistency"));
    EXPECT_EQ(block.e[0], cplx(3, 4));  // untouched
    zoral::lsi().fatal_state = false;   // a new request: its failure is reported again
    cplx coefficient{7, 7};
    f.h.capture([&] { zoral::GET_REFL_COEF(f.source, other, 1, 0, {0, 0}, coefficient, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(f.h.reports(), "Frequency inconsistency"));
    EXPECT_EQ(coefficient, cplx(7, 7));
}

// The source's factor multiplies the caller's: the same request with factor 2 on a source of
// 6 dB at 90 degrees gives 2 * 10^(6/20) * j times the field of a factor-one source.
TEST(SourceModule, FieldIsScaledByTheProductOfBothFactors)
{
    Fixture f(1);
    f.set_waveguide_horn();
    ASSERT_EQ(f.h.send("mm", "get_modes"), 0) << f.h.reports();

    auto field = [&](cplx factor) {
        zoral::FIELD_BLOCK block;
        block.allocate(3);
        const double directions[3][3] = {{0, 0, 1}, {0.3, 0.4, std::sqrt(0.75)}, {0.5, 0, std::sqrt(0.75)}};
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c)
                block.point(i)[c] = directions[i][c];
        int status = -1;
        f.h.capture([&] { zoral::FIELD(f.source, f.frequency, 1, 1, factor, block, status); });
        EXPECT_EQ(status, 0) << f.h.reports();
        return block.e;
    };
    const std::vector<cplx> plain = field({1, 0});
    f.h.put("mm", "factor", {6, 90}, {" ", " "});
    ASSERT_EQ(f.h.send("mm", "set"), 0);
    const std::vector<cplx> scaled = field({2, 0});
    const cplx product = 2.0 * std::pow(10.0, 6.0 / 20) * cplx(0, 1);
    double largest = 0;
    for (const cplx& e : plain)
        largest = std::max(largest, std::abs(e));
    ASSERT_GT(largest, 0.0);
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(std::abs(scaled[i] - product * plain[i]), 0.0, 1e-12 * std::abs(product) * largest) << i;
}

TEST(SourceModule, HornSectionAndSummaryOfTheAnalysedHorn)
{
    Fixture f;
    f.set_waveguide_horn();
    int status = -1;
    EXPECT_EQ(zoral::SOURCE_HORN_SECTION(f.source, status), f.h.number("wg"));
    EXPECT_EQ(status, 0);
    zoral::HORN_SUMMARY summary;
    summary.fill(-1);
    double outer = -1;
    zoral::SOURCE_HORN_SUMMARY(f.source, summary, outer, status);
    ASSERT_EQ(status, 0) << f.h.reports();
    EXPECT_NEAR(summary[0], 0.05, 1e-12);  // total length
    EXPECT_NEAR(summary[1], 0.01, 1e-12);  // input radius
    EXPECT_NEAR(summary[2], 0.01, 1e-12);  // aperture radius
    EXPECT_EQ(outer, 0.0);                 // no exterior analysed
}

TEST(ModeMatchingSet, CompleteOnlyOnceFrequencyAndHornAreGiven)
{
    Fixture f;
    f.h.put_reference("mm", "horn", "wg");  // not defined yet: a ghost
    ASSERT_EQ(f.h.send("mm", "set"), 0) << f.h.reports();
    const std::string out = f.h.out();
    EXPECT_TRUE(has(out, " Horn : wg\n")) << out;
    EXPECT_TRUE(has(out, " The excitation mode is : TE11\n")) << out;  // the summary comes on every set
    EXPECT_FALSE(f.h.complete("mm"));
    EXPECT_GT(f.mm().horn, 0);
    f.set_source_frequency();
    EXPECT_TRUE(f.h.complete("mm"));
    EXPECT_EQ(zoral::source_record(f.source)->frequency, f.frequency);
    // A set that gives nothing of this level still echoes the summary and keeps the object complete.
    f.h.out();
    ASSERT_EQ(f.h.send("mm", "set"), 0);
    EXPECT_TRUE(has(f.h.out(), " The excitation mode is : TE11\n"));
    EXPECT_TRUE(f.h.complete("mm"));
}

TEST(ModeMatchingSet, FreshRecordHoldsTheCreationValues)
{
    Fixture f;
    const zoral::COR_HORN_MM_RUN& r = f.run();
    EXPECT_EQ(r.exterior_analysis, 3);
    EXPECT_EQ(r.exterior_segmentation_accuracy, 15.0);
    EXPECT_EQ(r.additional_modes, 0);
    EXPECT_EQ(r.excitation, 1);
    EXPECT_EQ(r.polarisation, 1);
    EXPECT_TRUE(r.detailed_analysis_data);
    EXPECT_EQ(f.mm().segmentation_accuracy, 30.0);
    EXPECT_EQ(f.mm().coef_file_name, " ");
    EXPECT_FALSE(f.mm().output_file_name.has_value());
    // The set derives the mode in use: TE11 rotated by -90 degrees for linear_x.
    ASSERT_EQ(f.h.send("mm", "set"), 0);
    EXPECT_EQ(r.mode_m, 1);
    EXPECT_EQ(r.mode_n, 1);
    EXPECT_EQ(r.mode_type, 2);
    EXPECT_DOUBLE_EQ(r.mode_rotation, -std::numbers::pi / 2);
}

TEST(ModeMatchingSet, RefusedValueKeepsWhatWasStoredBefore)
{
    Fixture f;
    f.h.put("mm", "segmentation_accuracy", {12}, {" "});
    ASSERT_EQ(f.h.send("mm", "set"), 0);
    f.h.put("mm", "segmentation_accuracy", {-0.5}, {" "});
    EXPECT_EQ(f.h.send("mm", "set"), 1);
    EXPECT_TRUE(has(f.h.reports(), "The segmentation accuracy must be a positive number"));
    EXPECT_EQ(f.mm().segmentation_accuracy, 12.0);
    EXPECT_FALSE(f.h.complete("mm"));
}

// The set's own check of a mode name, for a name the class definition would not let through:
// written straight into the object's tree.
TEST(ModeMatchingSet, TrackingModeOutsideTheListIsRefused)
{
    Fixture f;
    f.h.put("mm", "tracking_mode", {0, 0}, {"TE01", " "});
    zoral::ATTRIBUTE_TREE* tree = nullptr;
    int status = 0;
    zoral::OM_GET_OBJECT_DATA(f.source, tree, status);
    ASSERT_EQ(status, 0);
    const int i = tree->find("tracking_mode");
    ASSERT_GE(i, 0);
    tree->entries[static_cast<std::size_t>(i)].structure->members[0].generic->text = "TE11";
    EXPECT_EQ(f.h.send("mm", "set"), 1);
    EXPECT_TRUE(has(f.h.reports(), "The specified tracking mode cannot be analysed by ZORAL."));
    const std::string out = f.h.out();
    EXPECT_TRUE(has(out, " \n  The tracking mode is : TE11\n")) << out;
    EXPECT_EQ(f.run().tracking_m, 0);  // the TE01 of creation stays
    EXPECT_EQ(f.run().tracking_n, 1);
}

// A value the class definition would not let through is written straight into the object's tree:
// the generic of a struct attribute's member, or of the attribute itself when member is -1.
zoral::GENERIC_VALUE& tree_value(Fixture& f, const char* attribute, int member)
{
    static zoral::GENERIC_VALUE none;  // written to when the attribute is missing, after the failure
    zoral::ATTRIBUTE_TREE* tree = nullptr;
    int status = 0;
    zoral::OM_GET_OBJECT_DATA(f.source, tree, status);
    const int i = status == 0 && tree != nullptr ? tree->find(attribute) : -1;
    if (i < 0) {
        ADD_FAILURE() << attribute << " is not in the tree";
        return none;
    }
    zoral::ATTRIBUTE_ENTRY& e = tree->entries[static_cast<std::size_t>(i)];
    return member < 0 ? *e.generic : *e.structure->members[static_cast<std::size_t>(member)].generic;
}
void force_text(Fixture& f, const char* attribute, int member, const char* text)
{
    tree_value(f, attribute, member).text = text;
}

// Each stage of the corrugated-horn level refuses its own fault with its own text, leaves the
// object incomplete and fails the set; with two faults the earlier stage's refusal is the one.
TEST(ModeMatchingSet, EachStageRefusesItsFault)
{
    struct Put {
        const char* attribute;
        std::vector<double> values;
        std::vector<std::string> units;
        int member;  // -2: as put; else the text forced after the put (-1: the attribute)
        const char* forced;
    };
    struct Case {
        const char* name;
        std::vector<Put> puts;
        const char* report;
        const char* not_shown;  // a later stage's refusal, or ""
    };
    const Case cases[] = {
        {"exterior_analysis",
         {{"exterior_analysis", {0}, {"on"}, -1, "inside_out"}},
         "An illegal value is specified in attribute: exterior_analysis",
         ""},
        {"exterior_segmentation_accuracy",
         {{"exterior_segmentation_accuracy", {-1}, {" "}, -2, ""}},
         "The exterior segmentation accuracy must be a positive number",
         ""},
        {"excitation",
         {{"excitation", {0}, {"tracking_mode"}, -1, "both_modes"}},
         "An illegal value is specified in attribute: excitation",
         ""},
        {"fundamental_mode polarisation",
         {{"fundamental_mode", {0, 0, 0}, {"linear_x", " ", " "}, 0, "slant"}},
         "Wrong polarisation of fundamental mode specified.",
         ""},
        {"fundamental_mode ratio",
         {{"fundamental_mode", {0, 1, 1}, {"linear_y", " ", " "}, -2, ""}},
         "The field was specified to be mainly Y-polarised, but the",
         ""},
        {"higher_order_mode",
         {{"higher_order_mode", {0, 0}, {"TE11", " "}, 0, "TE99"}},
         "The specified higher-order mode cannot be analysed by ZORAL.",
         ""},
        {"detailed_analysis_data",
         {{"detailed_analysis_data", {0}, {"on"}, -1, "sometimes"}},
         "An illegal value is specified in attribute: detailed_analysis_data",
         ""},
        {"first of two faults",
         {{"excitation", {0}, {"tracking_mode"}, -1, "both_modes"},
          {"detailed_analysis_data", {0}, {"on"}, -1, "sometimes"}},
         "An illegal value is specified in attribute: excitation",
         "detailed_analysis_data"},
        {"ratio before the mode list",
         {{"fundamental_mode", {0, 2, 0}, {"rhc", " ", " "}, -2, ""},
          {"tracking_mode", {0, 0}, {"TE01", " "}, 0, "TE11"}},
         "The field was specified to be mainly RHC-polarised, but the",
         "tracking mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.set_waveguide_horn();
        ASSERT_TRUE(f.h.complete("mm"));
        for (const Put& p : c.puts) {
            f.h.put("mm", p.attribute, p.values, p.units);
            if (p.member >= -1)
                force_text(f, p.attribute, p.member, p.forced);
        }
        f.h.reports();
        EXPECT_EQ(f.h.send("mm", "set"), 1);
        const std::string rep = f.h.reports();
        EXPECT_TRUE(has(rep, c.report)) << rep;
        if (*c.not_shown != '\0') {
            EXPECT_FALSE(has(rep, c.not_shown)) << rep;
        }
        EXPECT_FALSE(f.h.complete("mm"));
    }
}

// The mode-matching level's stages refuse before the corrugated-horn level is read: a negative
// segmentation accuracy, a factor that is not finite; the earlier stage's refusal is the one.
TEST(ModeMatchingSet, CommonStagesRefuseBeforeTheHornLevel)
{
    struct Case {
        const char* name;
        double accuracy;  // 30: valid
        double factor_db;
        const char* report;
        const char* not_shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"segmentation_accuracy", -1, 0, "The segmentation accuracy must be a positive number", ""},
        {"factor", 30, inf, "Internal file write program error", ""},
        {"first of two faults", -1, inf, "The segmentation accuracy must be a positive number",
         "Internal file write program error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.set_waveguide_horn();
        ASSERT_TRUE(f.h.complete("mm"));
        f.h.put("mm", "segmentation_accuracy", {c.accuracy}, {" "});
        f.h.put("mm", "factor", {0, 0}, {" ", " "});
        if (!std::isfinite(c.factor_db))  // past what the attribute reader lets through
            tree_value(f, "factor", 0).real = c.factor_db;
        f.h.put("mm", "excitation", {0}, {"tracking_mode"});
        force_text(f, "excitation", -1, "both_modes");  // the horn level's fault, never reached
        f.h.reports();
        f.h.out();
        EXPECT_EQ(f.h.send("mm", "set"), 1);
        const std::string rep = f.h.reports();
        EXPECT_TRUE(has(rep, c.report)) << rep;
        EXPECT_FALSE(has(rep, "attribute: excitation")) << rep;
        if (*c.not_shown != '\0') {
            EXPECT_FALSE(has(rep, c.not_shown)) << rep;
        }
        EXPECT_FALSE(has(f.h.out(), " The excitation mode is")) << "the horn level was not read";
        EXPECT_FALSE(f.h.complete("mm"));
    }
}

TEST(ModeMatchingSet, TrackingModeNameGivesItsIndices)
{
    Fixture f;
    f.h.put("mm", "tracking_mode", {0, 30}, {"te21", " "});
    f.h.put("mm", "excitation", {0}, {"tracking_mode"});
    ASSERT_EQ(f.h.send("mm", "set"), 0) << f.h.reports();
    const zoral::COR_HORN_MM_RUN& r = f.run();
    EXPECT_EQ(r.tracking_m, 2);
    EXPECT_EQ(r.tracking_n, 1);
    EXPECT_EQ(r.tracking_type, 2);
    EXPECT_DOUBLE_EQ(r.tracking_rotation, 30 * 0.017453292519943295);
    EXPECT_EQ(r.mode_m, 2);
    EXPECT_EQ(r.mode_type, 2);
    EXPECT_DOUBLE_EQ(r.mode_rotation, r.tracking_rotation);
}

TEST(FrequencySubset, UpdatesBuildTheUnionUntilReset)
{
    Fixture f(4);
    f.set_source_frequency();
    int status = -1;
    zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 4, {true, false, false, false}, status);
    EXPECT_EQ(status, 0);
    zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 4, {false, false, true, false}, status);
    EXPECT_EQ(f.mm().freq_sub_set, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(f.mm().freq_sub_set_active);
    ASSERT_EQ(f.h.send("mm", "activate_freq_sub_set"), 0);
    EXPECT_TRUE(f.mm().freq_sub_set_active);
    EXPECT_TRUE(f.mm().frequency_active(3));
    EXPECT_FALSE(f.mm().frequency_active(2));
    ASSERT_EQ(f.h.send("mm", "deactivate_freq_sub_set"), 0);
    EXPECT_FALSE(f.mm().freq_sub_set_active);
    EXPECT_TRUE(f.mm().frequency_active(2));  // inactive: every frequency is analysed
    ASSERT_EQ(f.h.send("mm", "reset_freq_sub_set"), 0);
    EXPECT_EQ(f.mm().freq_sub_set_count, 0);
    zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 4, {false, true, false, false}, status);
    EXPECT_EQ(f.mm().freq_sub_set, (std::vector<bool>{false, true, false, false}));
}

TEST(FrequencySubset, WrongCountIsRefusedAndLeavesTheList)
{
    Fixture f(4);
    f.set_source_frequency();
    int status = -1;
    zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 4, {true, false, false, false}, status);
    f.h.capture([&] { zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 3, {true, true, true}, status); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(f.h.reports(), "Error in frequency handling."));
    EXPECT_EQ(f.mm().freq_sub_set, (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE(f.mm().freq_sub_set_active);
}

TEST(FrequencySubset, WithoutFrequencyObjectOrAfterItsCountChangedItStaysInactive)
{
    Fixture f(4);
    int status = -1;
    zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 4, {true, true, true, true}, status);  // no frequency object
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.mm().freq_sub_set_count, 0);
    ASSERT_EQ(f.h.send("mm", "activate_freq_sub_set"), 0);
    EXPECT_FALSE(f.mm().freq_sub_set_active);

    f.set_source_frequency();
    zoral::SOURCE_UPDATE_FREQ_SUB_SET(f.source, 4, {true, false, false, false}, status);
    f.h.put("f", "frequency_range", {8, 12, 5}, {"GHz", "GHz", " "});
    ASSERT_EQ(f.h.send("f", "set"), 0);
    ASSERT_EQ(f.h.send("mm", "activate_freq_sub_set"), 0);
    EXPECT_FALSE(f.mm().freq_sub_set_active);  // the list was made for four frequencies
}

TEST(ModeInfo, TheExcitedModeIsTheOnlyMode)
{
    Fixture f;
    ASSERT_EQ(f.h.send("mm", "set"), 0);
    int m = -1, count = -1, type = -1, polarisation = -1, status = -1;
    cplx ratio, amplitude;
    double rotation = 1;
    zoral::SOURCE_MODE_INFO(f.source, 1, m, count, type, polarisation, ratio, rotation, amplitude, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(polarisation, 1);
    EXPECT_EQ(ratio, cplx(0, 0));
    EXPECT_DOUBLE_EQ(rotation, -std::numbers::pi / 2);
    EXPECT_EQ(amplitude, cplx(1, 0));
    f.h.capture([&] {
        zoral::SOURCE_MODE_INFO(f.source, 2, m, count, type, polarisation, ratio, rotation, amplitude, status);
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(f.h.reports(), "Illegal input to mode-info routine."));
}

// The results of a run written to the binary results file come back into a fresh record once;
// a record whose excitation differs from the stored one gets a warning, not a failure.
TEST(LoadBinaryData, ReadsTheFileOnceAndWarnsOnAnotherExcitation)
{
    Fixture f;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zoral_mm_reload_" + std::to_string(::getpid()) + ".bin");
    zoral::COR_HORN_MM_RUN stored;
    stored.n_modes_max = 2;
    stored.n_modes = 2;
    stored.n_freq_results = 1;
    stored.aperture_radius = 0.01;
    stored.run_mode_m = 1;
    stored.run_mode_type = 2;
    stored.run_polarisation = 2;  // linear_y, while the object excites linear_x
    stored.run_mode_rotation = 0;
    stored.refl_coef = {cplx(0.1, -0.2)};
    stored.radiated_power = {1.0};
    for (auto* a : {&stored.aperture_te_z, &stored.aperture_tm_z, &stored.aperture_te_beta, &stored.aperture_tm_beta,
                    &stored.aperture_te_fwd, &stored.aperture_tm_fwd, &stored.aperture_te_bwd, &stored.aperture_tm_bwd})
        a->assign(2, 1, cplx(1, 0));
    stored.aperture_te_kc.assign(2, 1, 1.0);
    stored.aperture_tm_kc.assign(2, 1, 1.0);
    for (auto* v : {&stored.mode_te_jm, &stored.mode_tm_djm, &stored.mode_te_roots, &stored.mode_tm_roots,
                    &stored.mode_te_norm, &stored.mode_tm_norm})
        v->assign(2, 1.0);
    int status = -1;
    f.h.capture([&] { zoral::COR_HORN_MODE_MATCH_FILE_RW(f.source, file.string(), 1, stored, status); });
    ASSERT_EQ(status, 0) << f.h.reports();
    f.h.put("mm", "coef_file_name", {0}, {file.string()});
    ASSERT_EQ(f.h.send("mm", "set"), 0) << f.h.reports();
    f.h.capture([&] { zoral::COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(f.instance(), status); });
    EXPECT_EQ(status, 0);
    const std::string reports = f.h.reports();
    EXPECT_TRUE(has(reports, "Mismatch between stored data and current settings in mode matching object")) << reports;
    EXPECT_TRUE(has(reports, "Rerun get_modes command to remove this problem")) << reports;
    EXPECT_EQ(f.run().aperture_radius, 0.01);
    ASSERT_EQ(f.run().refl_coef.size(), 1u);
    EXPECT_EQ(f.run().refl_coef[0], cplx(0.1, -0.2));
    EXPECT_TRUE(f.mm().coef_file_present);
    // Read already: a second call leaves the record alone.
    f.run().aperture_radius = 0.5;
    zoral::COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(f.instance(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.run().aperture_radius, 0.5);
    std::filesystem::remove(file);
}

TEST(LoadBinaryData, BlankOrMissingFileReadsNothing)
{
    Fixture f;
    int status = -1;
    zoral::COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(f.instance(), status);  // blank name
    EXPECT_EQ(status, 0);
    f.h.put("mm", "coef_file_name", {0}, {"no_such_results_file.bin"});
    ASSERT_EQ(f.h.send("mm", "set"), 0);
    zoral::COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(f.instance(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.run().aperture_radius, 0.0);  // no results: field evaluation refuses later
}

}  // namespace

namespace {

// A module's work that throws, in a sweep of four frequencies on four threads: the first frequency
// reports its module's failure with the exception's text as the program's fault, the run ends as
// failed, and the program neither ends through std::terminate nor waits for ever for the module.
TEST(SweepFailures, AnExceptionInAModuleFailsTheRunWithItsText)
{
    Fixture f(4);
    f.h.create("lp", "linear_profile");
    f.h.put("lp", "input_radius", {10}, {"mm"});
    f.h.put("lp", "output_radius", {20}, {"mm"});
    f.h.put("lp", "length", {40}, {"mm"});
    ASSERT_EQ(f.h.send("lp", "set"), 0) << f.h.reports();
    f.h.create("sw", "smooth_walled_section");
    f.h.put_reference("sw", "profile", "lp");
    f.h.put("sw", "conductivity", {5.8e7}, {"S/m"});
    ASSERT_EQ(f.h.send("sw", "set"), 0) << f.h.reports();
    f.h.put_reference("mm", "horn", "sw");
    f.h.put("mm", "exterior_analysis", {0}, {"off"});
    f.set_source_frequency();
    f.h.reports();
    const int saved = omp_get_max_threads();
    omp_set_num_threads(4);
    zoral::scat_module_fault_hook() = [](int module) {
        if (module == 3)
            throw std::runtime_error("injected");
    };
    const int status = f.h.send("mm", "get_modes");
    zoral::scat_module_fault_hook() = nullptr;
    omp_set_num_threads(saved);
    EXPECT_NE(status, 0);
    const std::string reports = f.h.reports();
    EXPECT_TRUE(has(reports,
                    " ERROR: Message from object mm\n The analysis of module no. 3 failed: injected\n \n"
                    " An internal error has occured in the program.\n"
                    " Please report the error to KAVRO (email: support@kavro.com)\n \n \n"
                    " ERROR: Message from object mm\n Not able to execute message.\n"))
        << reports;
}

// A run whose interior gives back more power than it is fed at a frequency fails at that
// frequency: the report names the power, the piece of guide that lost the cascade and the
// frequency, and neither the result file nor the binary results file is written. No horn a user
// gives reaches the cascade so any more (the mesh joins pieces that short into one plane), so the
// run is handed the interior as it was before the join, as a tolerance study hands its samples.
TEST(SweepFailures, AFrequencyThatGivesBackMorePowerThanItIsFedFailsTheRunAndWritesNoFile)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Fixture f;
        f.h.put("f", "frequency_range", {11, 12, 2}, {"GHz", "GHz", " "});
        ASSERT_EQ(f.h.send("f", "set"), 0) << f.h.reports();
        f.set_waveguide_horn();
        f.h.reports();
        // A 10 mm feed, a step out to 15 mm, 1e-18 m of that guide and a step in to 11 mm.
        zoral::InteriorMesh mesh;
        for (const std::array<double, zoral::kMeshRows>& module :
             {std::array<double, zoral::kMeshRows>{0.010, 0, 0.010, 0, 0.02, 0, 1, 1, 1, 5.8e7},
              {0.010, 0, 0.015, 0, 0, 1e-18, 1, 1, 1, 5.8e7},
              {0.015, 0, 0.011, 0, 0, 0.02, 1, 1, 1, 5.8e7}})
            mesh.append_column(module.data());
        zoral::GetModesRequest request;
        request.object = f.source;
        request.frequency = f.frequency;
        request.horn = f.mm().horn;
        request.output_file_name = (f.h.dir() / "mm.edi").string();
        request.coef_file_name = (f.h.dir() / "mm.bin").string();
        request.mesh = &mesh;
        const int saved = omp_get_max_threads();
        omp_set_num_threads(threads);
        int status = 0;
        bool coef_file = false;
        f.h.capture([&] { zoral::cor_horn_get_modes_run(request, f.run(), coef_file, status); });
        omp_set_num_threads(saved);
        EXPECT_EQ(status, 1);
        const std::string reports =
            std::regex_replace(f.h.reports(), std::regex("[0-9]\\.[0-9]{2}E\\+[0-9]{2} times"), "<power> times");
        EXPECT_TRUE(has(reports,
                        " ERROR: Message from object mm\n"
                        " The analysis at #2/2 12.000 GHz gives back more power than the horn is fed.\n"
                        " Reflected and transmitted: <power> times the power fed.\n"
                        " The guide between the junctions of modules 2 and 3, 20.000 mm from the\n"
                        " input, is 1.00E-18 m long (6.67E-17 of its radius): too short to be analysed.\n \n"))
            << reports;
        EXPECT_FALSE(coef_file);
        EXPECT_FALSE(std::filesystem::exists(f.h.dir() / "mm.edi"));
        EXPECT_FALSE(std::filesystem::exists(f.h.dir() / "mm.bin"));
    }
}

}  // namespace
