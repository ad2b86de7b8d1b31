// horn_section_table.cpp — the module's table of object records (its only state) and shared helpers.
#include "base/strings/vstr.h"
#include "cadexport/cadexport.h"
#include "class/horn_section/combined_horn.h"
#include "class/horn_section/exterior/pwl_exterior.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/horn_section/reflector/circ_sym_reflector.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

// Owns the one table that maps an instance to its horn section record, and the helpers that work
// on those records. The table is built on the first call, and later calls return the same object,
// so lookups, the reset and callers elsewhere share its contents. An object number goes through
// horn_section_instance to an instance, and from there to the record or its circular part.
// kept_record and put_back_record work as a pair: the first takes a snapshot of a live record, the
// second writes it back. The remaining helpers report CAD failures, echo values and read
// attributes with units.
CLASS_POINTER_TABLE<HORN_SECTION_RECORD>& horn_section_table()
{
    static CLASS_POINTER_TABLE<HORN_SECTION_RECORD> table;
    return table;
}

namespace {

CIRC_SYM_REFLECTOR_RECORD copied_reflector(const CIRC_SYM_REFLECTOR_RECORD& r)
{
    CIRC_SYM_REFLECTOR_RECORD c;
    c.z_offset_given = r.z_offset_given;
    c.z_offset = r.z_offset;
    c.tabulated = copied_part(r.tabulated);
    c.piecewise_linear = copied_part(r.piecewise_linear);
    c.spline = copied_part(r.spline);
    return c;
}

}  // namespace

// The snapshot gets a reflector object of its own, since copying the shared pointer would let
// later edits of the live reflector show up in the kept one. A record without a reflector gives a
// snapshot without one.
std::unique_ptr<HORN_SECTION_RECORD> kept_record(const HORN_SECTION_RECORD& live)
{
    auto made = std::make_unique<HORN_SECTION_RECORD>();
    HORN_SECTION_RECORD& kept = *made;
    kept.circular = copied_part(live.circular);
    kept.combined = copied_part(live.combined);
    kept.exterior = copied_part(live.exterior);
    if (live.reflector)
        kept.reflector = std::make_shared<CIRC_SYM_REFLECTOR_RECORD>(copied_reflector(*live.reflector));
    kept.complete = live.complete;
    kept.tolerance = live.tolerance;
    kept.number = live.number;
    kept.levels = live.levels;
    kept.class_path = live.class_path;
    kept.kind_codes = live.kind_codes;
    kept.tree = live.tree;
    return made;
}

// Uses up the snapshot: its strings and other members are moved out, so one snapshot serves for
// one restore.
void put_back_record(HORN_SECTION_RECORD& live, HORN_SECTION_RECORD& kept)
{
    put_back_part(live.circular, kept.circular);
    put_back_part(live.combined, kept.combined);
    put_back_part(live.exterior, kept.exterior);
    // With a reflector on both sides the values go into the live object, which stays at its
    // address for whoever else points to it. Otherwise the live pointer takes over the kept one,
    // and becomes null if the snapshot had none.
    if (live.reflector && kept.reflector) {
        CIRC_SYM_REFLECTOR_RECORD& l = *live.reflector;
        CIRC_SYM_REFLECTOR_RECORD& k = *kept.reflector;
        l.z_offset_given = k.z_offset_given;
        l.z_offset = k.z_offset;
        put_back_part(l.tabulated, k.tabulated);
        put_back_part(l.piecewise_linear, k.piecewise_linear);
        put_back_part(l.spline, k.spline);
    } else {
        live.reflector = std::move(kept.reflector);
    }
    live.complete = kept.complete;
    live.tolerance = kept.tolerance;
    live.number = kept.number;
    live.levels = kept.levels;
    live.class_path = std::move(kept.class_path);
    live.kind_codes = std::move(kept.kind_codes);
    live.tree = std::move(kept.tree);
}

HORN_SECTION_RECORD* horn_section_record(int instance) { return horn_section_table().at(instance); }

// Returns 0 both when the object manager reports a failure and when the instance has no record in
// this table, so callers test a single value.
int horn_section_instance(int number)
{
    int instance = 0, status = 0;
    OM_GET_INSTANCE(number, instance, status);
    if (status != 0 || !horn_section_table().at(instance))
        return 0;
    return instance;
}

void horn_section_reset_for_tests() { horn_section_table().clear(); }

CIRCULAR_SYM_SECTION_RECORD* circular_record(int instance)
{
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    return rec ? rec->circular.get() : nullptr;
}

// A result of 0.0 can mean a stored zero or that there is no circular record; callers that must
// tell them apart need circular_record.
double section_conductivity(int instance)
{
    const CIRCULAR_SYM_SECTION_RECORD* c = circular_record(instance);
    return c ? c->conductivity : 0.0;
}

void cad_fail(int& status, int number, std::string_view routine, int cad)
{
    // Only a piece that lies apart gets a message naming the object; the other codes use their
    // standard text, with the last argument false just for cad_out_of_extent.
    if (cad != cad_piece_apart)
        return fail_object(status, number, routine, cad_status_text(cad), cad != cad_out_of_extent);
    std::string name;
    int st = 0;
    OM_GET_NAME(number, name, st);
    fail_object(status, number, routine,
                "The wall of " + std::string(trimmed(name)) + " does not start where the wall before it ends");
}

// The entered unit is cut to unit_width characters, so "inch" at width 2 prints as "in". si_unit
// is appended directly after the number, so any space between them must come from the caller.
void echo_with_unit(std::string_view label, double entered, std::string_view unit, int unit_width, double si,
                    std::string_view si_unit)
{
    KAV_LSI_WRITE_OUT(" ");
    std::string u(trimmed(unit));
    if (static_cast<int>(u.size()) > unit_width)
        u.resize(static_cast<std::size_t>(unit_width));
    KAV_LSI_WRITE_OUT(std::string(label) + fmt::g_field(entered, 14, 6) + " " + u);
    KAV_LSI_WRITE_OUT("  and in SI units    : " + fmt::g_field(si, 14, 6) + std::string(si_unit));
}

void echo_value(std::string_view label, double value)
{
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(std::string(label) + fmt::g_field(value, 14, 6));
}

// Reads the attribute twice, first as entered with its unit, then as the SI value. A failed first
// read skips the second, so check status before using si.
UnitValue read_unit_value(const ATTRIBUTE_TREE& tree, std::string_view name, int& status)
{
    UnitValue v;
    std::string ignored;
    GET_GEN_UN(tree, name, v.entered, v.unit, status);
    if (status == 0)
        GET_GEN_ATT(tree, name, v.si, ignored, status);
    return v;
}

}  // namespace zoral
