// optim_goals.cpp — the optimisation_goals records, their router, the operations the optimisation
// manager calls (routed by goal kind), and the horn-parameter goal kind.
#include <cmath>

#include "base/strings/vstr.h"
#include "class/optimisation/goal_limits.h"
#include "class/optimisation/optim_goal_kinds.h"
#include "class/optimisation/optim_goals.h"
#include "class/optimisation/optim_goals_beam.h"
#include "class/optimisation/optim_goals_pattern.h"
#include "class/optimisation/optim_goals_tracking.h"
#include "class/optimisation/optim_variables.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {
namespace {

// Kind codes kept in kind_codes. The first entry names the second class level (1 to 5, or 15) and
// the second entry names the goal below a container, such as 16 for return loss. The horn code is
// also written as GoalInfo type, where OPTIM_GOALS_INFO accepts only 1 to 16.
constexpr int kRadiationPattern = 1;
constexpr int kReflectionCoefficient = 2;
constexpr int kTrackingPattern = 3;
constexpr int kHornParameters = 4;
constexpr int kGoals2Beams = 5;
constexpr int kGoals2Sources = 15;
constexpr int kReturnLoss = 16;
// Index g runs through this table, kHornLabels, the goals and given arrays and the figures taken
// from the horn summary, so all of them must keep the same order. The first two entries are
// lengths and the last two are ratios; tests of the form g < 2 depend on that split.
constexpr const char* kHornAttributes[4] = {"total_length", "aperture_radius", "width_to_depth_ratio",
                                            "depth_to_diameter_ratio"};
constexpr const char* kHornLabels[4] = {"Horn-section length", "Aperture radius", "Maximum width-to-depth ratio",
                                        "Maximum depth-to-horn-diameter ratio"};

// The one store of records for this class, built on the first call because it is a function-local
// static. Create, delete and every lookup by object number go through it.
CLASS_POINTER_TABLE<OPTIM_GOALS_RECORD>& table()
{
    static CLASS_POINTER_TABLE<OPTIM_GOALS_RECORD> t;
    return t;
}

void report(int number, std::string_view routine, const std::string& text, int& status, bool internal = false)
{
    goal_report(number, routine, text, status, internal);
}

// ---- the horn-parameter kind -------------------------------------------------------------------

void horn_parameters_set(OPTIM_GOALS_RECORD& goals, int& status)
{
    // Reads the attributes of a horn-parameter object into its record. The caller sets complete to
    // true beforehand; the first failure clears it and ends the routine, so attributes further
    // down are then not read.
    constexpr std::string_view routine = "OPTIM_GOALS_HORN_PARAMETERS_SET";
    HORN_PARAM_GOAL_RECORD& rec = *goals.horn_parameters;
    ATTRIBUTE_TREE& tree = goals.tree;
    const int number = goals.number;
    // Every error exit goes through here, so that a reported error and a cleared complete flag
    // cannot come apart.
    auto failed = [&](const std::string& text, bool internal = false) {
        goals.complete = false;
        report(number, routine, text, status, internal);
    };
    double value = 0.0;
    std::string text;
    int st = 0;
    // The flag is cleared before reading and set again only after the name has been resolved. A
    // failed read thus leaves the source marked as not given, while an attribute that ATT_INDEX
    // does not find leaves the earlier source and flag untouched.
    if (ATT_INDEX(tree, "source")) {
        rec.source_given = false;
        GET_GEN_ATT(tree, "source", value, text, st);
        int source = 0;
        if (st == 0)
            OM_GET_NO_CREATE(trimmed(text), source, st);
        if (st != 0)
            return failed("Error in OPTIM_GOALS_HORN_PARAMETERS_SET", true);
        KAV_LSI_WRITE_OUT(" Source : " + std::string(trimmed(text)));
        rec.source = source;
        rec.source_given = true;
    }
    // Each attribute is a sequence of four elements: status, goal value, weight and action. One
    // that ATT_INDEX does not find is skipped and keeps the goal stored by an earlier set.
    for (int g = 0; g < 4; ++g) {
        const std::string attribute = kHornAttributes[g];
        if (!ATT_INDEX(tree, attribute))
            continue;
        rec.given[g] = false;
        std::vector<double> values;
        std::vector<std::string> texts;
        int n = 0;
        // The sequence is read twice. The numbers of this first read are used only for the printed
        // line; the second read supplies the values that are checked and stored, with lengths in
        // metres.
        GET_SEQ_UN(tree, attribute, values, texts, n, st);
        if (st != 0 || n != 4)
            return failed("Error in OPTIM_GOALS_HORN_PARAMETERS_SET", true);
        std::vector<double> si;
        std::vector<std::string> words;
        GET_SEQ_ATT(tree, attribute, si, words, n, st);
        if (st != 0 || n != 4)
            return failed("Error in OPTIM_GOALS_HORN_PARAMETERS_SET", true);
        // Status and action are compared in lower case and without surrounding blanks, so
        // "Maximise" and "maximise" choose the same action.
        const std::string status_word = to_lower(trim(words[0])), action_word = to_lower(trim(words[3]));
        // Padding followed by substr gives fixed columns: "on" becomes "on" plus one blank, "off"
        // fills its three places, and "target" gets two blanks to reach eight.
        KAV_LSI_WRITE_OUT("  " + (status_word + "   ").substr(0, 3) + "  " + fmt::g_field(values[1], 10, 4) + " " +
                          fmt::g_field(values[2], 10, 4) + " " +
                          (std::string(trimmed(words[3])) + "        ").substr(0, 8));
        KAV_LSI_WRITE_OUT(" ");
        // The goal is built in a local spec and copied to the record only after every check has
        // passed, so a rejected attribute never leaves a half-filled goal behind.
        HornParamGoalSpec spec;
        if (status_word == "on" || status_word == "off")
            spec.active = status_word == "on";
        else
            return failed("Wrong valued specified for the status in the attribute " + attribute);
        spec.goal = si[1];  // lengths in metres
        constexpr const char* kGoalTexts[4] = {
            "The total-length must be non-negative.", "The aperture-radius must be non-negative.",
            "The width-to-depth ratio must be positive.", "The depth-to-diameter ratio must be positive."};
        // Lengths may be zero but ratios must be above zero. The comparisons are written negated
        // so that a NaN, for which every comparison is false, is rejected as well.
        if (g < 2 ? !(spec.goal >= 0.0) : !(spec.goal > 0.0))
            return failed(kGoalTexts[g]);
        spec.weight = si[2];
        if (!(spec.weight >= goal_limits::kWeight.minimum))
            return failed("An illegal, negative weigth has been specified in the attribute " + attribute);
        // The codes 1, 2 and 3 stored here steer the residual count, the sign of the residuals and
        // the sign of the reported weight. A new action needs a case in each of those places.
        if (action_word == "maximise")
            spec.action = 1;
        else if (action_word == "minimise")
            spec.action = 2;
        else if (action_word == "target")
            spec.action = 3;
        else
            return failed("Wrong valued specified for the optimisation action.");
        // Goal and flag are stored together as the last step. After a failure above, the old goal
        // is still in the record but given[g] stays false.
        rec.goals[g] = spec;
        rec.given[g] = true;
    }
    if (ATT_INDEX(tree, "super_weight")) {
        rec.super_weight_given = false;
        GET_GEN_ATT(tree, "super_weight", value, text, st);
        if (st != 0)
            return failed("Error in OPTIM_GOALS_HORN_PARAMETERS_SET", true);
        KAV_LSI_WRITE_OUT(" ");
        KAV_LSI_WRITE_OUT(" Super-weight : " + fmt::g_field(value, 14, 6));
        // Zero is accepted; negative values and NaN are refused by the negated test.
        if (!(value >= 0.0))
            return failed("The super-weight must be non-negative.");
        rec.super_weight = value;
        rec.super_weight_given = true;
    }
    if (!goals.complete)
        return;
    // Counted afresh on each set over all four goals, including those kept from an earlier set,
    // because the input may have changed only some of them.
    rec.active_count = 0;
    for (const HornParamGoalSpec& s : rec.goals)
        rec.active_count += s.active ? 1 : 0;
    // This is a warning and not an error: status is left alone, but the condition on active_count
    // below still makes the object incomplete.
    if (rec.active_count == 0)
        OM_OBJECT_MESSAGE(number, routine, "WARNING", " No goals have been specified in the optimisation-goal object.");
    // Goals that are switched off must also have been given. With three goals "off" and one "on"
    // the object is complete, provided that the source and the super-weight are present too; with
    // all four "off" it is not.
    goals.complete = rec.source_given && rec.given[0] && rec.given[1] && rec.given[2] && rec.given[3] &&
                     rec.super_weight_given && rec.active_count > 0;
}

// The residual count, recounted whenever the clock moved.
int horn_parameters_prepare(OPTIM_GOALS_RECORD& goals, std::string_view routine, int& status)
{
    HORN_PARAM_GOAL_RECORD& rec = *goals.horn_parameters;
    // The count is cached in the record together with the clock value at which it was made. As
    // long as the clock has not passed that value the stored count is returned without any further
    // call.
    const int clock = OM_GET_CLOCK();
    if (clock > rec.residual_time) {
        int own = 0, referenced = 0, st = 0;
        OM_GET_TIMES(goals.number, own, referenced, st);
        if (st != 0) {
            report(goals.number, "OPTIM_GOALS_HORN_PARAMETERS_INIT", "Object times not available", status, true);
            report(goals.number, routine, "Not able to initialize object.", status);
            return 0;
        }
        // A target goal needs two residuals of opposite sign, while maximise and minimise need one
        // each. Active goals with the actions maximise, target and minimise therefore give 1 + 2 +
        // 1 = 4; goals that are off add nothing.
        rec.residual_count = 0;
        for (const HornParamGoalSpec& s : rec.goals)
            if (s.active)
                rec.residual_count += s.action == 3 ? 2 : (s.action == 1 || s.action == 2 ? 1 : 0);
        if (rec.residual_count == 0)
            OM_OBJECT_MESSAGE(goals.number, "OPTIM_GOALS_HORN_PARAMETERS_INIT", "WARNING",
                              " No residuals have been specified in the optimisation-goal object.");
        // The time stamp is moved only after a successful count, so when the object times cannot
        // be obtained the next call tries again.
        rec.residual_time = clock;
    }
    return rec.residual_count;
}

// The return-loss record of a goals_2_sources object, or nullptr.
REFL_COEF_GOAL_RECORD* return_loss_of(OPTIM_GOALS_RECORD& rec)
{
    return rec.goals_2_sources ? rec.goals_2_sources->return_loss.get() : nullptr;
}

// The phase-centre-variation goal of a goals_2_beams object, or nullptr.
PHASE_CENTRE_VAR_RECORD* pcv_of(OPTIM_GOALS_RECORD& rec)
{
    return rec.goals_2_beams ? rec.goals_2_beams->phase_centre_var.get() : nullptr;
}

// The beam goal of a goals_2_beams object, or nullptr.
BEAM_GOAL_RECORD* beam_of(OPTIM_GOALS_RECORD& rec) { return rec.goals_2_beams ? rec.goals_2_beams->goal() : nullptr; }

// Common entry of the operations below: it resets status, looks up the record and reports when
// there is none. The text also decides the kind of report, since only exactly "Illegal class name"
// is passed on as internal; the same words with a full stop, as OPTIM_GOALS_SOURCE_NO gives them,
// are not.
OPTIM_GOALS_RECORD* goals_or_report(int number, std::string_view routine, int& status, std::string_view text)
{
    status = 0;
    OPTIM_GOALS_RECORD* rec = optim_goals_record(number);
    if (!rec)
        report(number, routine, std::string(text), status, text == "Illegal class name");
    return rec;
}

// Handlers for the three messages this class answers itself. The lambdas capture nothing, so all
// they know of an object comes from the message and the table.
constexpr MessageRoute kRoutes[] = {
    {"create",
     [](ClassMessage& m) {
         constexpr std::string_view routine = "OPTIM_GOALS_CREATE";
         const int slot = table().new_object(m.name, m.class_name, m.number, m.status);
         if (slot == 0)
             return report(m.number, routine, " - object not created", m.status, true);
         // The number is stored in the record because the delete handler later compares it with
         // the number in the message.
         OPTIM_GOALS_RECORD& rec = *table().at(slot);
         rec.number = m.number;
         int st = 0;
         OBJECT_STRUCTURE(trimmed(m.class_name), att::tree_class, rec.tree, st);
         if (st == 0)
             OM_GET_CLASS_PATH(m.number, rec.class_path, st);
         if (st != 0)
             return report(m.number, routine, " - object not created", m.status, true);
         // The path from the root: keep the part from optimisation_goals down.
         while (!rec.class_path.empty() && trimmed(rec.class_path.front()) != "optimisation_goals")
             rec.class_path.erase(rec.class_path.begin());
         // One code for each class level below the root, all zero at first. A path of three levels
         // gets two codes; a path holding only the root, or an empty one, gets none.
         rec.kind_codes.assign(rec.class_path.size() > 1 ? rec.class_path.size() - 1 : 0, 0);
         // At most one kind pointer is filled, chosen by the second class level. The later
         // operations find the goal kind by testing these pointers, so a new kind needs its own
         // pointer here and a branch in each operation.
         if (rec.class_path.size() >= 2) {
             const std::string level2(trimmed(rec.class_path[1]));
             if (level2 == "optimisation_goals_horn_parameters") {
                 rec.kind_codes[0] = kHornParameters;
                 // The record owns this raw pointer and its siblings; they are released in the
                 // destructor of OPTIM_GOALS_RECORD.
                 rec.horn_parameters = new HORN_PARAM_GOAL_RECORD();
             } else if (level2 == "optimisation_goals_radiation_pattern") {
                 rec.kind_codes[0] = kRadiationPattern;
                 rec.radiation_pattern = new PATTERN_GOAL_RECORD();
             } else if (level2 == "optimisation_goals_tracking_pattern") {
                 rec.kind_codes[0] = kTrackingPattern;
                 rec.tracking_pattern = new TRACKING_PATTERN_GOALS_RECORD();
             } else if (level2 == "optimisation_goals_reflection_coefficient") {
                 rec.kind_codes[0] = kReflectionCoefficient;
                 rec.refl_coef = new REFL_COEF_GOAL_RECORD();
             } else if (level2 == "goals_2_beams") {
                 rec.kind_codes[0] = kGoals2Beams;
                 rec.goals_2_beams = new GOALS_2_BEAMS_RECORD();
                 // A container may be created without a goal below it. Its goal pointers then stay
                 // null, and the operations that test them find nothing to do.
                 if (rec.class_path.size() >= 3) {
                     const int kind = beam_goal_kind_of(trimmed(rec.class_path[2]));
                     // The phase-centre variation has its own field instead of a beam slot, so its
                     // name must be tested before a kind of zero is treated as an illegal class.
                     if (trimmed(rec.class_path[2]) == "goals_beam_phase_centre_var") {
                         rec.kind_codes[1] = 11;
                         rec.goals_2_beams->phase_centre_var = std::make_unique<PHASE_CENTRE_VAR_RECORD>();
                     } else if (kind == 0) {
                         // The inner report works on a scratch status, so that m.status is touched
                         // only by the report of the create routine that follows.
                         int st2 = 0;
                         report(m.number, "GOALS_2_BEAMS_CREATE", "Illegal class name.", st2);
                         return report(m.number, routine, "Not able to create object. - object not created", m.status);
                     } else {
                         rec.kind_codes[1] = kind;
                         // The slot position is derived from the kind by beam_goal_slot, and the
                         // kind is also written into the new goal, so the goal carries its own
                         // kind wherever it is handed on.
                         auto& slot = rec.goals_2_beams->slots[static_cast<std::size_t>(beam_goal_slot(kind))];
                         slot = std::make_unique<BEAM_GOAL_RECORD>();
                         slot->kind = kind;
                     }
                 }
             } else if (level2 == "goals_2_sources") {
                 rec.kind_codes[0] = kGoals2Sources;
                 rec.goals_2_sources = new GOALS_2_SOURCES_RECORD();
                 if (rec.class_path.size() >= 3) {
                     if (trimmed(rec.class_path[2]) != "goals_source_return_loss") {
                         int st2 = 0;
                         report(m.number, "GOALS_2_SOURCES_CREATE", "Illegal class name.", st2);
                         return report(m.number, routine, "Not able to create object. - object not created", m.status);
                     }
                     rec.kind_codes[1] = kReturnLoss;
                     rec.goals_2_sources->return_loss = std::make_unique<REFL_COEF_GOAL_RECORD>();
                     // Reflection coefficient and return loss share one record type and the same
                     // set, count, residual and info routines. This flag is what tells the two
                     // apart inside them.
                     rec.goals_2_sources->return_loss->return_loss = true;
                 }
             } else {
                 return report(m.number, routine, "Illegal class name - object not created", m.status, true);
             }
         }
         OUT_OBJECT_MESSAGE(m.name, m.class_name, "Object created");
     }},
    {"delete",
     [](ClassMessage& m) {
         int instance = 0;
         OM_GET_INSTANCE(m.number, instance, m.status);
         OPTIM_GOALS_RECORD* rec = m.status == 0 ? table().at(instance) : nullptr;
         // The instance number alone is not enough: the record found in that slot must also carry
         // the number of the object in the message, otherwise nothing is deleted.
         if (!rec || rec->number != m.number)
             return report(m.number, "OPTIM_GOALS_DEL", "Illegal class name - object not deleted", m.status, true);
         OUT_OBJECT_MESSAGE(m.name, m.class_name, "Object deleted");
         table().delete_object(instance, m.number, m.status);
         if (m.status != 0)
             report(m.number, "OPTIM_GOALS_DEL", "Unable to delete object pointer - object not deleted", m.status,
                    true);
     }},
    {"set",
     [](ClassMessage& m) {
         // Takes the new values into the attribute tree first and then lets the routine of the
         // goal kind check them and move them into its record. The order matters, because the kind
         // routines read the tree and not the message.
         constexpr std::string_view routine = "OPTIM_GOALS_SET";
         OPTIM_GOALS_RECORD* rec = optim_goals_record(m.number);
         int st = 0;
         if (rec)
             OBJECT_INPUT(m.name, rec->tree, st);
         if (!rec || st != 0) {
             report(m.number, routine, "Illegal class name", m.status, true);
             // Without a record or with unreadable input no kind routine runs, so the object
             // manager must be told here that the object is not complete.
             OM_SET_COMPLETE(m.number, false, st);
             return;
         }
         OUT_OBJECT_MESSAGE(m.name, m.class_name, "New values in object");
         // Must come before the kind routines: they clear the flag on a failure, and the horn
         // routine gives up early if it finds it false. A container without a goal matches no
         // branch below and keeps the value set here.
         rec->complete = true;
         if (rec->horn_parameters)
             horn_parameters_set(*rec, st);
         else if (rec->refl_coef)
             refl_coef_set(*rec, *rec->refl_coef, st);
         else if (rec->radiation_pattern)
             pattern_goal_set(*rec, *rec->radiation_pattern, st);
         else if (rec->tracking_pattern)
             tracking_goal_set(*rec, *rec->tracking_pattern, st);
         else if (REFL_COEF_GOAL_RECORD* rl = return_loss_of(*rec)) {
             // Goals inside a container get an extra report naming the container level, so the
             // messages follow the class path from the goal outwards.
             refl_coef_set(*rec, *rl, st);
             if (st != 0)
                 report(m.number, "GOALS_2_SOURCES_SET", "Not able to update object.", st);
         } else if (PHASE_CENTRE_VAR_RECORD* pcv = pcv_of(*rec)) {
             pc_var_set(*rec, *pcv, st);
             if (st != 0)
                 report(m.number, "GOALS_2_BEAMS_SET", "Not able to update object.", st);
         } else if (BEAM_GOAL_RECORD* beam = beam_of(*rec)) {
             beam_goal_set(*rec, *beam, st);
             if (st != 0)
                 report(m.number, "GOALS_2_BEAMS_SET", "Not able to update object.", st);
         }
         // Errors of the kind routines collect in the local st and reach m.status only through
         // this report. The flag is cleared once more, so completeness does not depend on each
         // kind routine having done so.
         if (st != 0) {
             rec->complete = false;
             report(m.number, routine, "Not able to update object with new data.", m.status);
         }
         OM_SET_COMPLETE(m.number, rec->complete, st);
     }},
};

// Lets the message router reach the attribute tree of an object; the result is null when no record
// belongs to the number.
ATTRIBUTE_TREE* tree_of(int number)
{
    OPTIM_GOALS_RECORD* rec = optim_goals_record(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

namespace {

// Copies the container together with the goal in it, so the result does not share the container
// with the live record. The caller takes ownership of the returned pointer, and null stays null.
GOALS_2_SOURCES_RECORD* copied_container(const GOALS_2_SOURCES_RECORD* live)
{
    if (!live)
        return nullptr;
    auto* kept = new GOALS_2_SOURCES_RECORD;
    kept->return_loss = copied_part(live->return_loss);
    return kept;
}

GOALS_2_BEAMS_RECORD* copied_container(const GOALS_2_BEAMS_RECORD* live)
{
    if (!live)
        return nullptr;
    auto* kept = new GOALS_2_BEAMS_RECORD;
    // Walks all slots, filled or not, so that the copy has its goals at the same positions as the
    // live container. The put-back relies on this when it pairs slots by index.
    for (std::size_t i = 0; i < live->slots.size(); ++i)
        kept->slots[i] = copied_part(live->slots[i]);
    kept->phase_centre_var = copied_part(live->phase_centre_var);
    return kept;
}

// A container's goals into the live container's own.
void put_back_container(GOALS_2_SOURCES_RECORD*& live, GOALS_2_SOURCES_RECORD*& kept)
{
    // When both sides exist the live container stays at its address and only its goal is restored.
    // When one side is missing the pointers are exchanged; the kept record then owns the container
    // that was live and frees it in its destructor.
    if (live && kept)
        put_back_part(live->return_loss, kept->return_loss);
    else
        std::swap(live, kept);
}

// Same rule as for the source container, applied slot by slot and to the phase-centre variation.
void put_back_container(GOALS_2_BEAMS_RECORD*& live, GOALS_2_BEAMS_RECORD*& kept)
{
    if (live && kept) {
        for (std::size_t i = 0; i < live->slots.size(); ++i)
            put_back_part(live->slots[i], kept->slots[i]);
        put_back_part(live->phase_centre_var, kept->phase_centre_var);
    } else {
        std::swap(live, kept);
    }
}

}  // namespace

// Takes a snapshot of a record that put_back_record can later restore. The parts are copied one by
// one, since copying the raw pointers themselves would leave two records deleting the same part.
// The snapshot has the number of the live object but is not entered in the table, so lookups keep
// finding the live record.
std::unique_ptr<OPTIM_GOALS_RECORD> kept_record(const OPTIM_GOALS_RECORD& live)
{
    auto kept = std::make_unique<OPTIM_GOALS_RECORD>();
    kept->horn_parameters = copied_part(live.horn_parameters);
    kept->refl_coef = copied_part(live.refl_coef);
    kept->goals_2_sources = copied_container(live.goals_2_sources);
    kept->goals_2_beams = copied_container(live.goals_2_beams);
    kept->radiation_pattern = copied_part(live.radiation_pattern);
    kept->tracking_pattern = copied_part(live.tracking_pattern);
    kept->complete = live.complete;
    kept->number = live.number;
    kept->class_path = live.class_path;
    kept->kind_codes = live.kind_codes;
    kept->tree = live.tree;
    return kept;
}

// Restores a snapshot into the live record, which itself stays at its place in the table. The
// snapshot is used up: its path, codes and tree are moved out and its parts may have been
// exchanged, so it can be put back only once and should then just be destroyed.
void put_back_record(OPTIM_GOALS_RECORD& live, OPTIM_GOALS_RECORD& kept)
{
    put_back_part(live.horn_parameters, kept.horn_parameters);
    put_back_part(live.refl_coef, kept.refl_coef);
    put_back_container(live.goals_2_sources, kept.goals_2_sources);
    put_back_container(live.goals_2_beams, kept.goals_2_beams);
    put_back_part(live.radiation_pattern, kept.radiation_pattern);
    put_back_part(live.tracking_pattern, kept.tracking_pattern);
    live.complete = kept.complete;
    live.number = kept.number;
    live.class_path = std::move(kept.class_path);
    live.kind_codes = std::move(kept.kind_codes);
    live.tree = std::move(kept.tree);
}

// Deletes every part without testing it, since deleting a null pointer does nothing and at most
// one kind is normally present. A new raw pointer in the record needs a line here and one in both
// snapshot functions.
OPTIM_GOALS_RECORD::~OPTIM_GOALS_RECORD()
{
    delete horn_parameters;
    delete refl_coef;
    delete goals_2_sources;
    delete goals_2_beams;
    delete radiation_pattern;
    delete tracking_pattern;
}

OPTIM_GOALS_RECORD* optim_goals_record(int number) { return table().record_of(number); }

void OPTIM_GOALS_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                         int& status)
{
    // The router takes the family name, the handlers and the tree lookup from this constant table.
    // It is static, so it is not rebuilt for each message.
    static constexpr ClassRouter router{
        .routine = "OPTIM_GOALS_MESSAGE",
        .family = "optimisation_goals",
        .class_error_internal = true,
        .routes = kRoutes,
        .tree_of = tree_of,
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

// The caller sizes its slot range by this count. Each kind counts for itself, a container without
// a goal gives zero, and any failure returns zero together with a status that is not zero.
int OPTIM_GOALS_N_RESIDUALS(int number, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_N_RESIDUALS";
    OPTIM_GOALS_RECORD* rec = goals_or_report(number, routine, status, "Illegal class name");
    if (!rec)
        return 0;
    int n = 0;
    if (rec->horn_parameters) {
        n = horn_parameters_prepare(*rec, "OPTIM_GOALS_HORN_PARAMETERS_N_RESIDUALS", status);
    } else if (rec->radiation_pattern) {
        n = pattern_goal_n_residuals(*rec, *rec->radiation_pattern, status);
    } else if (rec->tracking_pattern) {
        n = tracking_goal_n_residuals(*rec, *rec->tracking_pattern, status);
    } else if (rec->refl_coef) {
        n = refl_coef_n_residuals(*rec, *rec->refl_coef, status);
    } else if (REFL_COEF_GOAL_RECORD* rl = return_loss_of(*rec)) {
        n = refl_coef_n_residuals(*rec, *rl, status);
        if (status != 0)
            report(number, "GOALS_2_SOURCES_N_RESIDUALS", "Not able to get number of residuals.", status);
    } else if (PHASE_CENTRE_VAR_RECORD* pcv = pcv_of(*rec)) {
        n = pc_var_n_residuals(*rec, *pcv, status);
        if (status != 0)
            report(number, "GOALS_2_BEAMS_N_RESIDUALS", "Not able to get number of residuals.", status);
    } else if (BEAM_GOAL_RECORD* beam = beam_of(*rec)) {
        n = beam_goal_n_residuals(*rec, *beam, status);
        if (status != 0)
            report(number, "GOALS_2_BEAMS_N_RESIDUALS", "Not able to get number of residuals.", status);
    }
    if (status != 0)
        report(number, routine, "Not able to calculate the no of residuals.", status);
    return status == 0 ? n : 0;
}

int OPTIM_GOALS_N_SOURCES(int number, int& status)
{
    OPTIM_GOALS_RECORD* rec = goals_or_report(number, "OPTIM_GOALS_N_SOURCES", status, "Illegal class name");
    if (!rec)
        return 0;
    // Phase-centre, beam and tracking goals can name several sources; each other kind names
    // exactly one, and a container without a goal names none. The number must agree with what
    // OPTIM_GOALS_SOURCE_NO appends for the same object.
    if (PHASE_CENTRE_VAR_RECORD* pcv = pcv_of(*rec))
        return static_cast<int>(pcv->sources.size());
    if (BEAM_GOAL_RECORD* beam = beam_of(*rec))
        return static_cast<int>(beam_goal_sources(*beam).size());
    if (rec->tracking_pattern)
        return static_cast<int>(tracking_goal_sources(*rec->tracking_pattern).size());
    return rec->horn_parameters || rec->refl_coef || rec->radiation_pattern || return_loss_of(*rec) ? 1 : 0;
}

void OPTIM_GOALS_SOURCE_NO(int number, std::vector<int>& sources, int& status)
{
    // Sources are appended and the vector is not cleared, so a caller can gather the sources of
    // several goal objects in one list. Duplicates are not removed here.
    OPTIM_GOALS_RECORD* rec = goals_or_report(number, "OPTIM_GOALS_SOURCE_NO", status, "Illegal class name.");
    if (!rec)
        return;
    // A goals_2_sources object without a goal below it names no source: nothing to analyse.
    if (rec->horn_parameters)
        sources.push_back(rec->horn_parameters->source);
    else if (rec->refl_coef)
        sources.push_back(rec->refl_coef->source);
    else if (rec->radiation_pattern)
        sources.push_back(rec->radiation_pattern->source);
    else if (rec->tracking_pattern)
        for (int source : tracking_goal_sources(*rec->tracking_pattern))
            sources.push_back(source);
    else if (REFL_COEF_GOAL_RECORD* rl = return_loss_of(*rec))
        sources.push_back(rl->source);
    else if (PHASE_CENTRE_VAR_RECORD* pcv = pcv_of(*rec))
        sources.insert(sources.end(), pcv->sources.begin(), pcv->sources.end());
    else if (BEAM_GOAL_RECORD* beam = beam_of(*rec))
        for (int source : beam_goal_sources(*beam))
            sources.push_back(source);
}

void OPTIM_GOALS_FREQ_SUB_SET(int number, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_FREQ_SUB_SET";
    // An object with horn-parameter goals, or a container without a goal, matches no branch below
    // and leaves with status zero.
    OPTIM_GOALS_RECORD* rec = goals_or_report(number, routine, status, "Illegal class name");
    if (!rec)
        return;
    // Horn-parameter goals need no frequencies.
    if (rec->radiation_pattern) {
        pattern_goal_freq_sub_set(*rec, *rec->radiation_pattern, status);
    } else if (rec->tracking_pattern) {
        tracking_goal_freq_sub_set(*rec, *rec->tracking_pattern, status);
    } else if (rec->refl_coef) {
        refl_coef_freq_sub_set(*rec, *rec->refl_coef, status);
    } else if (REFL_COEF_GOAL_RECORD* rl = return_loss_of(*rec)) {
        refl_coef_freq_sub_set(*rec, *rl, status);
        if (status != 0)
            report(number, "GOALS_2_SOURCES_FREQ_SUB_SET", "Not able to set the frequency sub-set.", status);
    } else if (PHASE_CENTRE_VAR_RECORD* pcv = pcv_of(*rec)) {
        pc_var_freq_sub_set(*rec, *pcv, status);
        if (status != 0)
            report(number, "GOALS_2_BEAMS_FREQ_SUB_SET", "Not able to set the frequency sub-set.", status);
    } else if (BEAM_GOAL_RECORD* beam = beam_of(*rec)) {
        beam_goal_freq_sub_set(*rec, *beam, status);
        if (status != 0)
            report(number, "GOALS_2_BEAMS_FREQ_SUB_SET", "Not able to set the frequency sub-set.", status);
    }
    if (status != 0)
        report(number, routine, "Not able to set the correct frequency information.", status, true);
}

// Turns the four horn figures into residuals, each being the weight times the deviation relative
// to the goal. Goals that are off take no slot, so the output is packed from index 0 and holds as
// many values as horn_parameters_prepare counts. There is no bounds check here; the caller must
// have checked the room. Returns 0, or 1 with the text in error.
int horn_parameter_residuals(const HORN_PARAM_GOAL_RECORD& rec, const double figures[4], double* residuals,
                             double* achieved, std::string& error)
{
    int p = 0;
    for (int g = 0; g < 4; ++g) {
        const HornParamGoalSpec& s = rec.goals[g];
        if (!s.active)
            continue;
        // Must come before the next step, which divides by the goal.
        if (s.goal == 0.0 || std::isnan(s.goal)) {
            error = "Illegal goal length specified.";
            return 1;
        }
        // With goal 0.5, weight 2 and achieved value 0.4, w is 2 / 0.5 = 4. Maximise gives (0.5 -
        // 0.4) * 4 = 0.4, minimise gives -0.4, and target gives the pair 0.4 and -0.4.
        const double v = figures[g], w = s.weight / s.goal;
        achieved[p] = v;
        switch (s.action) {
        case 1:
            residuals[p++] = (s.goal - v) * w;
            break;
        case 2:
            residuals[p++] = -((s.goal - v) * w);
            break;
        case 3:
            // The pair has opposite signs, so one of the two is positive whichever side of the
            // goal the value lies on. The achieved value is written to both slots to keep the two
            // arrays in step.
            residuals[p] = (s.goal - v) * w;
            residuals[p + 1] = -residuals[p];
            achieved[p + 1] = v;
            p += 2;
            break;
        default:
            error = "Illegal optimisation action.";
            return 1;
        }
    }
    // Applied once at the end, when p is the number of residuals written, so that it covers the
    // whole packed range.
    goal_super_weight(rec.super_weight, residuals, p);
    return 0;
}

void OPTIM_GOALS_GET_ALL_RESIDUALS(int number, int first, int last, std::vector<double>& residuals,
                                   std::vector<double>& achieved, int& status)
{
    constexpr std::string_view routine = "OPTIM_GOALS_GET_ALL_RESIDUALS";
    constexpr std::string_view kind_routine = "OPTIM_GOALS_HORN_PARAMETERS_GET_ALL_RESIDUALS";
    // Every kind except the horn parameters hands over to its own routine and leaves at once. A
    // missing record falls through all tests to the return before the horn part; it has already
    // been reported by then.
    OPTIM_GOALS_RECORD* rec = goals_or_report(number, routine, status, "Illegal class name");
    if (rec && rec->radiation_pattern) {
        pattern_goal_get_all_residuals(*rec, *rec->radiation_pattern, first, last, residuals, achieved, status);
        if (status != 0)
            report(number, routine, "Not able to calculate the residuals.", status);
        return;
    }
    if (rec && rec->tracking_pattern) {
        tracking_goal_get_all_residuals(*rec, *rec->tracking_pattern, first, last, residuals, achieved, status);
        if (status != 0)
            report(number, routine, "Not able to calculate the residuals.", status);
        return;
    }
    if (rec && rec->refl_coef) {
        refl_coef_get_all_residuals(*rec, *rec->refl_coef, first, last, residuals, achieved, status);
        if (status != 0)
            report(number, routine, "Not able to calculate the residuals.", status);
        return;
    }
    if (REFL_COEF_GOAL_RECORD* rl = rec ? return_loss_of(*rec) : nullptr) {
        refl_coef_get_all_residuals(*rec, *rl, first, last, residuals, achieved, status);
        if (status != 0) {
            report(number, "GOALS_2_SOURCES_GET_ALL_RESIDUALS", "Not able to get values for residuals.", status);
            report(number, routine, "Not able to calculate the residuals.", status);
        }
        return;
    }
    if (PHASE_CENTRE_VAR_RECORD* pcv = rec ? pcv_of(*rec) : nullptr) {
        pc_var_get_all_residuals(*rec, *pcv, first, last, residuals, achieved, status);
        if (status != 0) {
            report(number, "GOALS_2_BEAMS_GET_ALL_RESIDUALS", "Not able to get values for residuals.", status);
            report(number, routine, "Not able to calculate the residuals.", status);
        }
        return;
    }
    if (BEAM_GOAL_RECORD* beam = rec ? beam_of(*rec) : nullptr) {
        beam_goal_get_all_residuals(*rec, *beam, first, last, residuals, achieved, status);
        if (status != 0) {
            report(number, "GOALS_2_BEAMS_GET_ALL_RESIDUALS", "Not able to get values for residuals.", status);
            report(number, routine, "Not able to calculate the residuals.", status);
        }
        return;
    }
    if (!rec || !rec->horn_parameters)
        return;
    // A horn failure is reported twice, first under the name of the horn routine and then under
    // that of the general one, as the other kinds do through their own routines.
    auto kind_failed = [&](const std::string& text, bool internal) {
        report(number, kind_routine, text, status, internal);
        report(number, routine, "Not able to calculate the residuals.", status);
    };
    // Goes through the cached count, so a change of the goals since the last call is noticed as
    // soon as the clock has moved.
    const int count = horn_parameters_prepare(*rec, kind_routine, status);
    if (status != 0)
        return report(number, routine, "Not able to calculate the residuals.", status);
    // The range is 1-based and includes both ends. For four residuals, first = 3 and last = 6 pass
    // if both vectors have at least six elements, and writing then starts at index 2. This check
    // is what keeps the unchecked writes of horn_parameter_residuals inside the vectors.
    if (last - first + 1 != count || first < 1 || last > static_cast<int>(residuals.size()) ||
        last > static_cast<int>(achieved.size()))
        return kind_failed("Illegal number of residuals as input to routine", false);
    HORN_SUMMARY summary{};
    double outer = 0.0;
    int st = 0;
    SOURCE_HORN_SUMMARY(rec->horn_parameters->source, summary, outer, st);
    if (st != 0)
        return kind_failed("Error in retrieving data for the horn.", false);
    // total length, aperture radius, largest width/depth and depth/horn-diameter ratios
    const double figures[4] = {summary[0], summary[2], summary[12], summary[14]};
    std::string error;
    if (horn_parameter_residuals(*rec->horn_parameters, figures, &residuals[static_cast<std::size_t>(first) - 1],
                                 &achieved[static_cast<std::size_t>(first) - 1], error) != 0)
        return kind_failed(error, true);
}

namespace {

// The report of every slot first..last, routed by goal kind.
void info_by_kind(int number, int first, int last, std::vector<GoalInfo>& info, int& status)
{
    // Follows the same order of kinds as OPTIM_GOALS_GET_ALL_RESIDUALS, and must fill the same
    // slots, so that entry i of the report describes residual i.
    constexpr std::string_view routine = "OPTIM_GOALS_INFO";
    OPTIM_GOALS_RECORD* rec = goals_or_report(number, routine, status, "Illegal class name");
    if (rec && rec->radiation_pattern) {
        pattern_goal_info(*rec, *rec->radiation_pattern, first, last, info, status);
        if (status != 0)
            report(number, routine, "Not able to calculate the residuals.", status);
        return;
    }
    if (rec && rec->tracking_pattern) {
        tracking_goal_info(*rec, *rec->tracking_pattern, first, last, info, status);
        if (status != 0)
            report(number, routine, "Not able to calculate the residuals.", status);
        return;
    }
    if (rec && rec->refl_coef) {
        refl_coef_info(*rec, *rec->refl_coef, first, last, info, status);
        if (status != 0)
            report(number, routine, "Not able to calculate the residuals.", status);
        return;
    }
    if (REFL_COEF_GOAL_RECORD* rl = rec ? return_loss_of(*rec) : nullptr) {
        refl_coef_info(*rec, *rl, first, last, info, status);
        if (status != 0) {
            report(number, "GOALS_2_SOURCES_INFO", "Not able to get information on residuals.", status);
            report(number, routine, "Not able to calculate the residuals.", status);
        }
        return;
    }
    if (PHASE_CENTRE_VAR_RECORD* pcv = rec ? pcv_of(*rec) : nullptr) {
        pc_var_info(*rec, *pcv, first, last, info, status);
        if (status != 0) {
            report(number, "GOALS_2_BEAMS_INFO", "Not able to get information on residuals.", status);
            report(number, routine, "Not able to calculate the residuals.", status);
        }
        return;
    }
    if (BEAM_GOAL_RECORD* beam = rec ? beam_of(*rec) : nullptr) {
        beam_goal_info(*rec, *beam, first, last, info, status);
        if (status != 0) {
            report(number, "GOALS_2_BEAMS_INFO", "Not able to get information on residuals.", status);
            report(number, routine, "Not able to calculate the residuals.", status);
        }
        return;
    }
    if (!rec || !rec->horn_parameters)
        return;
    const int count = horn_parameters_prepare(*rec, "OPTIM_GOALS_HORN_PARAMETERS_INFO", status);
    // Same range rule as for the residuals, here against the size of the info vector. It ensures
    // that the increments of p below stay within it.
    if (status != 0 || last - first + 1 != count || first < 1 || last > static_cast<int>(info.size())) {
        report(number, "OPTIM_GOALS_HORN_PARAMETERS_INFO", "Illegal number of residuals as input to routine", status);
        return report(number, routine, "Not able to calculate the residuals.", status);
    }
    const HORN_PARAM_GOAL_RECORD& h = *rec->horn_parameters;
    std::size_t p = static_cast<std::size_t>(first) - 1;
    // Skips goals that are off and gives a target two slots, exactly as horn_parameter_residuals
    // does. If one of the loops changes, the labels no longer match the residuals unless the other
    // changes as well.
    for (int g = 0; g < 4; ++g) {
        const HornParamGoalSpec& s = h.goals[g];
        if (!s.active)
            continue;
        // The sign of the residual is carried by the weight: negative for minimise, positive for
        // maximise and for the first slot of a target. The unit is metres for the two lengths and
        // blank for the two ratios.
        GoalInfo i{kHornParameters, fixed_text(kHornLabels[g], 132), s.goal, g < 2 ? "m  " : "   ",
                   goal_super_weighted(s.action == 2 ? -s.weight : s.weight, h.super_weight)};
        info[p++] = i;
        if (s.action == 3) {
            // The first entry has already been copied into the vector, so flipping the local
            // weight affects only the second slot of the target, matching its negated residual.
            i.weight = -i.weight;
            info[p++] = i;
        }
    }
}

}  // namespace

void OPTIM_GOALS_INFO(int number, int first, int last, std::vector<GoalInfo>& info, int& status)
{
    // The kinds fill their slots first, and the types they wrote are checked afterwards. The check
    // is skipped when the status is not zero, since the slots may then not have been filled.
    info_by_kind(number, first, last, info, status);
    if (status != 0)
        return;
    // Every slot names one of the sixteen goal types the summary knows by name.
    for (int i = first; i <= last && i >= 1 && i <= static_cast<int>(info.size()); ++i)
        if (info[static_cast<std::size_t>(i) - 1].type < 1 || info[static_cast<std::size_t>(i) - 1].type > 16)
            return report(number, "OPTIM_GOALS_INFO", "Illegal goal-type used.", status, true);
}

}  // namespace zoral
