// source_message.cpp — SOURCE_MESSAGE and the source's create, delete and set: the record and its
// class path, handed on to the mode_matching level.
#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"
#include "class/source/source.h"
#include "class/source/source_internal.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Routes the messages sent to a source object and carries out its create, delete and set.
// SOURCE_MESSAGE passes a message through a route table to one of three handlers, which find the
// object's record in the module's table by instance and then call the matching mode_matching
// routine. That level works on the same instance, so create fills the record before calling it and
// delete clears the record only after it has succeeded. The handlers collect the results of their
// calls in a local code and set the caller's status through the failure report.
ATTRIBUTE_TREE* tree_of(int number)
{
    SOURCE_RECORD* rec = source_record(number);
    return rec ? &rec->tree : nullptr;
}

// The handlers take their arguments from the message itself. SOURCE_CREATE receives number by
// reference, so the number of the new object travels back in the message.
constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { SOURCE_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { SOURCE_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { SOURCE_SET(m.number, m.name, m.class_name, m.status); }},
};

// The size test covers a path with one level and the path emptied by a delete. The plain
// comparison works because SOURCE_CREATE stores the names trimmed and in lower case.
bool level2_is_mode_matching(const SOURCE_RECORD& rec)
{
    return rec.class_path.size() >= 2 && rec.class_path[1] == "mode_matching";
}

}  // namespace

void SOURCE_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                    int& status)
{
    // The router is built on the first message and reused afterwards; it keeps no state of a
    // single object, which reaches it through the arguments of the call below.
    static const ClassRouter router{
        .routine = "SOURCE_MESSAGE",
        .family = "source",
        .class_error_internal = true,
        .routes = kRoutes,
        .tree_of = tree_of,
        .kinds = std::span(&kModeMatchingLevel, 1),  // the analyses' runs
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void SOURCE_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "SOURCE_CREATE";
    status = 0;
    // The comma expression runs the installation and yields true, so the static's initialiser
    // makes the call on the first create and skips it on later ones.
    static const bool study_installed =
        (SOURCE_INSTALL_TOLERANCE_STUDY(), true);  // once, before any study can name a source
    (void)study_installed;
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not created.");
    };
    const int instance = source_table().new_object(name, class_name, number, status);
    if (instance == 0)
        return failed("Object not created");
    SOURCE_RECORD& rec = *source_table().at(instance);
    int st = 0;
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, st);
    std::vector<std::string> path;
    // The path is requested only when the attribute tree was built, so the one test below covers
    // both calls.
    if (st == 0)
        OM_GET_CLASS_PATH(number, path, st);
    if (st != 0)
        return failed("Error returned from subroutine");
    rec.class_path.clear();
    for (const std::string& p : path)
        rec.class_path.push_back(lower_trimmed(p));
    rec.class_depth = static_cast<int>(rec.class_path.size());
    // Written by each subclass level's create; zero until then.
    rec.class_code_path.assign(static_cast<std::size_t>(rec.class_depth > 1 ? rec.class_depth - 1 : 0), 0);
    rec.number = number;
    rec.beam_names.assign(1, std::string(132, ' '));
    rec.factor = {1.0, 0.0};
    rec.factor_db = rec.factor_deg = 0;
    rec.frequency = 0;
    rec.n_beams = 1;
    rec.ray_kind = 0;
    rec.coor_sys = 0;
    if (!level2_is_mode_matching(rec))
        return failed("Illegal class name");
    MODE_MATCHING_CREATE(instance, st);
    if (st != 0) {
        // Undo everything: the object is not left half-built.
        rec.class_path.clear();
        rec.class_code_path.clear();
        rec.beam_names.clear();
        rec.subclass.reset();
        int undo = 0;
        source_table().delete_object(instance, number, undo);
        // The number is saved before it is zeroed, because the report still needs it when the undo
        // fails. After a successful undo the report goes out under 0, as no object is left, and in
        // both cases the caller gets number 0.
        const int reported = number;
        number = 0;
        return fail_object(status, undo == 0 ? 0 : reported, routine,
                           std::string(undo == 0 ? "Could not create object" : "Error returned from subroutine") +
                               " - object not created.");
    }
    OM_OUT_MESSAGE(number, "Object created");
}

void SOURCE_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "SOURCE_DEL";
    status = 0;
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not deleted.");
    };
    const int instance = source_instance(number);
    std::string level2;
    int st = 0;
    // The level is taken from the class name passed in, not from the record's stored path, and
    // lower-cased here before the comparison.
    CLASS_LEVEL_NAME(trimmed(class_name), 2, level2, st);
    if (instance == 0 || st != 0 || lower_trimmed(level2) != "mode_matching")
        return failed("Illegal class name");
    SOURCE_RECORD& rec = *source_table().at(instance);
    // The subclass level goes first, while the record is still complete. If it refuses, the
    // function returns before the fields of this level are cleared.
    MODE_MATCHING_DEL(instance, st);
    if (st != 0)
        return failed("Error returned from subroutine");
    rec.class_path.clear();
    rec.class_code_path.clear();
    rec.beam_names.clear();
    OM_OUT_MESSAGE(number, "Object deleted");
    // rec refers to the record in the table, so it is not used from here on.
    source_table().delete_object(instance, number, st);
    if (st != 0)
        return failed("Unable to delete object");
    (void)name;
}

void SOURCE_SET(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "SOURCE_SET";
    status = 0;
    auto failed = [&](const std::string& text) {
        fail_object(status, number, routine, text + " - object not updated");
    };
    const int instance = source_instance(number);
    if (instance == 0)
        return failed("Illegal class name");
    SOURCE_RECORD& rec = *source_table().at(instance);
    int st = 0;
    // The input goes straight into the record's tree, so a refusal further down finds the new
    // values already there. Restoring the old ones is the task of kept_record and put_back_record.
    OBJECT_INPUT(name, rec.tree, st);
    if (st != 0)
        return failed("Object data does not exist");
    OM_OUT_MESSAGE(number, "New values in object");
    if (!level2_is_mode_matching(rec))
        return failed("Illegal class name");
    MODE_MATCHING_SET(instance, st);
    if (st != 0)
        return failed("Error in subroutine");
    (void)class_name;
}

}  // namespace zoral
