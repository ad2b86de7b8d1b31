// obj_plot_module.cpp — the obj_plot class module: table, router, create, delete, set with the
// plot status, and the routing of every operation to the plot kind (or, for the GUI's beam tubes,
// to the foreign module).
#include "base/strings/vstr.h"
#include "class/foreign/foreign.h"
#include "class/plot/d3_plot.h"
#include "class/plot/obj_plot.h"
#include "class/plot/plot_output.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/name_aliases.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

CLASS_POINTER_TABLE<OBJ_PLOT_RECORD>& obj_plot_table()
{
    // Built on first use and kept until the program ends. Both the lookup functions and the create
    // and delete routines go through this one table.
    static CLASS_POINTER_TABLE<OBJ_PLOT_RECORD> t;
    return t;
}

// A plot kind: its set and draw routines and whether a new object is complete at once.
struct PlotKind {
    // Matched exactly by kind_of, so it is in lower case like OBJ_PLOT_RECORD::class_name.
    std::string_view class_name;
    void (*set)(OBJ_PLOT_RECORD&, int&);
    void (*draw)(OBJ_PLOT_RECORD&, int&);
    // False for radiation_pattern_3d alone: its max_radius starts at 0, and its own set routine
    // marks it complete once a radius is stored.
    bool complete_at_creation;
    // The routine name under which a failure to mark the new object complete is reported.
    std::string_view create_routine;
};
// Create, set and draw all find their kind here, so a new kind needs one row and no further branch
// in the routing. mom_plot has no row on purpose of the handling below: create refuses it and draw
// passes over it.
constexpr PlotKind kKinds[] = {
    {"horn_section_plot", HORN_SECTION_PLOT_SET, HORN_SECTION_GET_3D_PLOT, true, "HORN_SECTION_PLOT_CREATE"},
    {"radiation_pattern_3d", RADIATION_PATTERN_3D_SET, RADIATION_PATTERN_3D_GET_PLOT, false,
     "RADIATION_PATTERN_3D_CREATE"},
    {"corrugated_horn_mode_matching_plot", COR_HORN_MODE_MATCHING_PLOT_SET, COR_HORN_MODE_MATCHING_GET_3D_PLOT, true,
     "COR_HORN_MODE_MATCHING_PLOT_CREATE"},
    {"currents_colour_plot", CURRENTS_COLOUR_PLOT_SET, CURRENTS_COLOUR_PLOT_GET_3D_PLOT, true,
     "CURRENTS_COLOUR_PLOT_CREATE"},
    {"mode_matching_field_plot", MODE_MATCHING_FIELD_PLOT_SET, MODE_MATCHING_FIELD_PLOT_GET_3D_PLOT, true,
     "MODE_MATCHING_FIELD_PLOT_CREATE"},
};

// Plot objects of the GUI that nothing here draws: their messages go to the foreign module, which
// keeps them as it keeps objects of unhandled classes, and a plot request passes over them.
bool kept_unhandled(std::string_view class_name) { return class_name == "gaussian_beam_tube"; }

// Returns nullptr for a class without a row; each caller makes its own report. The name must
// already be in lower case, which holds for the class name kept in the record.
const PlotKind* kind_of(std::string_view class_name)
{
    for (const PlotKind& k : kKinds)
        if (k.class_name == class_name)
            return &k;
    return nullptr;
}

void OBJ_PLOT_CREATE(std::string_view name, std::string_view class_name, int& number, int& status)
{
    constexpr std::string_view routine = "OBJ_PLOT_CREATE";
    status = 0;
    // Gives the table slot and fills in the object number; slot 0 means that nothing was created,
    // so there is no record to touch.
    const int slot = obj_plot_table().new_object(name, class_name, number, status);
    if (slot == 0)
        return fail_object(status, number, routine, "Object not created");
    OBJ_PLOT_RECORD& rec = *obj_plot_table().at(slot);
    // The draw routing compares this number with the current plot object, so it must be set for
    // the record to be recognised later.
    rec.number = number;
    rec.class_name = lower_trimmed(class_name);
    // Sets up the record's attribute tree for the class, which OBJ_PLOT_SET later fills by way of
    // OBJECT_INPUT.
    OBJECT_STRUCTURE(trimmed(class_name), att::tree_class, rec.tree, status);
    if (status != 0)
        return fail_object(status, number, routine, "Object not initialised");
    const PlotKind* kind = kind_of(rec.class_name);
    if (!kind) {
        // mom_plot reaches the source-plot router, which has no drawing for it.
        if (rec.class_name == "mom_plot")
            fail_object(status, number, "SOURCE_PLOT_CREATE", "Class name not found");
        else
            fail_object(status, number, routine, "Class name not found");
        // This second report follows the specific one above, so an unknown class gives two
        // reports, the inner cause first.
        return fail_object(status, number, routine, "Object not created");
    }
    if (kind->complete_at_creation) {
        OM_SET_COMPLETE(number, true, status);
        if (status != 0) {
            // The result kinds name the object in this refusal.
            const bool result_kind =
                rec.class_name == "currents_colour_plot" || rec.class_name == "mode_matching_field_plot";
            return fail_object(status, number, kind->create_routine,
                               result_kind
                                   ? "Not able to set status as complete for object " + std::string(trimmed(name))
                                   : std::string("Not able to set status as complete"));
        }
    }
    OUT_OBJECT_MESSAGE(name, rec.class_name, "Object created");
}

void OBJ_PLOT_DEL(int number, std::string_view name, std::string_view class_name, int& status)
{
    constexpr std::string_view routine = "OBJ_PLOT_DEL";
    status = 0;
    int instance = 0;
    OM_GET_INSTANCE(number, instance, status);
    // The instance must also have a record in this table; a number without one is refused before
    // delete_object is called.
    if (status != 0 || !obj_plot_table().at(instance))
        return fail_object(status, number, routine, "Object pointer not found");
    obj_plot_table().delete_object(instance, number, status);
    if (status != 0)
        return fail_object(status, number, routine, "Object not deleted");
    OUT_OBJECT_MESSAGE(name, class_name, "Object deleted");
}

void OBJ_PLOT_SET(int number, std::string_view name, std::string_view /*class_name*/, int& status)
{
    constexpr std::string_view routine = "OBJ_PLOT_SET";
    status = 0;
    OBJ_PLOT_RECORD* rec = obj_plot_record(number);
    if (!rec)
        return set_failed(status, number, routine, "Object pointer not found");
    // Fills the tree before anything looks in it: the plot_status test below and the kind's set
    // routine both read the attributes from there.
    OBJECT_INPUT(name, rec->tree, status);
    if (status != 0)
        return set_failed(status, number, routine, "Object data does not exist");
    int st = 0;
    // plot_status is common to all kinds, so it is handled once here, ahead of the kind's own
    // attributes. When absent, the stored status stays.
    if (ATT_INDEX(rec->tree, "plot_status")) {
        double value = 0.0;
        std::string text;
        GET_GEN_ATT(rec->tree, "plot_status", value, text, st);
        if (st != 0)
            return set_failed(status, number, routine, "Object not set");
        KAV_LSI_WRITE_OUT("");
        KAV_LSI_WRITE_OUT(" Plot status is : " + trim_right(text));
        const std::string word = lower_trimmed(text);
        if (word != "on" && word != "off")
            return set_failed(status, number, routine, "Wrong plot status definition");
        // Stored in lower case because the draw routing compares it with "off" exactly; "OFF" in
        // the input thus works as "off". It is kept even if the kind's set routine fails
        // afterwards.
        rec->plot_status = word;
    }
    const PlotKind* kind = kind_of(rec->class_name);
    if (!kind)
        return set_failed(status, number, routine, "Incorrect class");
    // The kind reports the detailed cause under its own routine name into st, and the general
    // refusal below then sets the caller's status.
    kind->set(*rec, st);
    if (st != 0)
        return set_failed(status, number, routine, "Object not set");
}

// The handlers pass the fields of the message on directly. OBJ_PLOT_CREATE takes the number by
// reference, so the number of the new object is written back into the message.
constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { OBJ_PLOT_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { OBJ_PLOT_DEL(m.number, m.name, m.class_name, m.status); }},
    {"set", [](ClassMessage& m) { OBJ_PLOT_SET(m.number, m.name, m.class_name, m.status); }},
};

// Gives the router access to an object's attributes; nullptr when the number belongs to no plot
// object.
ATTRIBUTE_TREE* tree_of(int number)
{
    OBJ_PLOT_RECORD* rec = obj_plot_record(number);
    return rec ? &rec->tree : nullptr;
}

}  // namespace

OBJ_PLOT_RECORD* obj_plot_record(int number) { return obj_plot_table().record_of(number); }

// Looks up by table slot, not by object number. Other families count their instances separately,
// so a caller must compare the record's number before relying on it.
OBJ_PLOT_RECORD* obj_plot_record_at(int instance) { return obj_plot_table().at(instance); }

void OBJ_PLOT_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                      int& status)
{
    // The class name is lower-cased for this test as it may arrive in any case, while the foreign
    // module gets it as written.
    if (kept_unhandled(lower_trimmed(class_name)))
        return FOREIGN_KEPT_MESSAGE(number, name, class_name, message, status);
    static constexpr ClassRouter router{
        .routine = "OBJ_PLOT_MESSAGE",
        .routes = kRoutes,
        .tree_of = tree_of,
        .illegal_text = "invalid message",
        .failed_text = "invalid message",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

void OBJ_PLOT_GET_3D_PLOT(std::string_view class_name, int instance, int& status)
{
    constexpr std::string_view routine = "OBJ_PLOT_GET_3D_PLOT";
    status = 0;
    // This must come before the table lookup: the instance counts in the foreign module's table,
    // and the same slot here could hold an unrelated plot object.
    if (kept_unhandled(class_name))
        return;  // its record is the foreign module's; there is nothing to draw and the request goes on
    OBJ_PLOT_RECORD* rec = obj_plot_record_at(instance);
    if (!rec || rec->number != current_plot_object())  // an instance of another family's table
        return fail_object(status, current_plot_object(), routine, "Invalid class name");
    // Status stays 0, so an object switched off is passed over and the rest of the plot is not
    // disturbed.
    if (rec->plot_status == "off")
        return;
    if (class_name == "mom_plot")
        return;  // no drawing exists for it; the request goes on
    const PlotKind* kind = kind_of(class_name);
    if (!kind)
        return fail_object(status, current_plot_object(), routine, "Invalid class name");
    int st = 0;
    // The kind reports its own cause first; the line below adds the router's report and sets the
    // caller's status.
    kind->draw(*rec, st);
    if (st != 0)
        fail_object(status, current_plot_object(), routine, " Error in plot");
}

bool plot_kind_objects(const OBJ_PLOT_RECORD& rec, std::string_view all_class, bool derived, std::string_view routine,
                       std::vector<int>& numbers, int& status)
{
    status = 0;
    numbers.clear();
    int st = 0;
    COOR_3D_PLOT(0, st);  // the kinds draw in global coordinates
    if (st != 0) {
        fail_object(status, current_plot_object(), routine, "Error in generating new plotter def coor sys");
        return false;
    }
    if (rec.all) {
        int count = 0;
        if (derived)
            OM_OBJECTS_OF_CLASS_TREE(all_class, numbers, count, st);
        else
            OM_OBJECTS_OF_CLASS(all_class, numbers, count, st);
        // A listing that fails leaves an empty list and still returns true, so the kind draws
        // nothing and no error is raised. Otherwise the list is cut to the count that was
        // returned.
        numbers.resize(st == 0 ? static_cast<std::size_t>(count) : 0);
        return true;
    }
    // Names are resolved at each draw and not when they are set, so a list may name objects that
    // are created later, as long as they exist by the time of the plot.
    for (const std::string& n : rec.names) {
        int number = 0;
        OM_FIND(trimmed(n), number, st);
        // A name that is found but whose object is not yet defined is refused like an unknown one.
        // One such name ends the whole request; numbers may then be partly filled and must not be
        // used.
        if (st != 0 || !OM_IS_DEFINED(number)) {
            fail_object(status, current_plot_object(), routine, "Could not get object number");
            return false;
        }
        numbers.push_back(number);
    }
    return true;
}

}  // namespace zoral
