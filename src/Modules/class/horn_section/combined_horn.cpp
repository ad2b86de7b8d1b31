// combined_horn.cpp — the combined horn's record, set, coordinate system, length and joined interior
// mesh, and the walk that keeps combined horns listing each other from recursing without end.
#include "class/horn_section/combined_horn.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <utility>

#include "base/strings/vstr.h"
#include "class/horn_section/combined_horn_walk.h"
#include "class/horn_section/horn_section_internal.h"
#include "class/skeleton/class_module.h"
#include "framework/attributes/getters.h"
#include "framework/object_manager/object_manager.h"
#include "util/fortran_format.h"

namespace zoral {

namespace {

// Reads one reference attribute into number and echoes label + the name in 132 columns.
bool read_reference(ATTRIBUTE_TREE& tree, int number, std::string_view name, std::string_view label, int& target,
                    int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_SET";
    double ignored = 0.0;
    std::string text;
    GET_GEN_ATT(tree, name, ignored, text, status);
    if (status != 0) {
        fail_object(status, number, routine, "Internal file write error", true);
        return false;
    }
    int resolved = 0;
    OM_GET_NO_CREATE(trimmed(text), resolved, status);
    if (status != 0) {
        fail_object(status, number, routine, "Not able to find object " + std::string(trimmed(text)), true);
        return false;
    }
    target = resolved;
    KAV_LSI_WRITE_OUT(std::string(label) + fixed_text(trimmed(text), 132));
    return true;
}

// The horn_sections sequence: count, list and echo lines. The list is replaced only when every
// name resolved and none is the horn itself, so the walks never meet an unresolved entry.
bool read_section_list(ATTRIBUTE_TREE& tree, int number, COMBINED_HORN_RECORD& r, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_SET";
    std::vector<double> values;
    std::vector<std::string> names;
    int n = 0;
    GET_SEQ_ATT(tree, "horn_sections", values, names, n, status);
    if (status != 0 || n < 0 || names.size() < static_cast<std::size_t>(n)) {
        fail_object(status, number, routine, "Internal file write error", true);
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Number of sections : " + fmt::i_field(n, 6));
    std::vector<int> sections;
    try {
        sections.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    } catch (const std::bad_alloc&) {
        fail_object(status, number, routine, "Could not allocate storage");
        return false;
    }
    KAV_LSI_WRITE_OUT(" ");
    KAV_LSI_WRITE_OUT(" Definition of sections   :");
    KAV_LSI_WRITE_OUT("  No.  Name");
    for (int m = 1; m <= n; ++m) {
        const std::string name(trimmed(names[static_cast<std::size_t>(m - 1)]));
        int section = 0;
        OM_GET_NO_CREATE(name, section, status);
        if (status != 0) {
            fail_object(status, number, routine, "Not able to find object " + name, true);
            return false;
        }
        if (section == number) {
            fail_object(status, number, routine, "A combined horn section cannot reference itself");
            return false;
        }
        sections[static_cast<std::size_t>(m - 1)] = section;
        std::string line = fmt::i_field(m, 5) + "  " + name;
        if (line.size() > 80)
            line.resize(80);
        KAV_LSI_WRITE_OUT(line);
    }
    KAV_LSI_WRITE_OUT(" ");
    r.sections = std::move(sections);
    return true;
}

}  // namespace

// ---- the walk over section lists -------------------------------------------------------------------

std::vector<int>& CombinedWalk::active()
{
    static std::vector<int> instances;
    return instances;
}

CombinedWalk::CombinedWalk(int instance)
{
    std::vector<int>& a = active();
    m_cycle = std::find(a.begin(), a.end(), instance) != a.end();
    if (!m_cycle)
        a.push_back(instance);
}

CombinedWalk::~CombinedWalk()
{
    if (!m_cycle)
        active().pop_back();
}

bool CombinedWalk::refuse(int number, std::string_view routine, int& status) const
{
    if (m_cycle)
        fail_object(status, number, routine, std::string(kCombinedCycleText));
    return m_cycle;
}

SectionRef combined_section(int number)
{
    SectionRef s;
    s.number = number;
    std::string name;
    int st = 0;
    OM_GET_NAME(number, name, st);
    s.name = st == 0 ? std::string(trimmed(name)) : std::to_string(number);
    s.instance = horn_section_instance(number);
    const HORN_SECTION_RECORD* rec = horn_section_record(s.instance);
    // The slot must hold this very object: an object of another class has a slot of its own table.
    if (!rec || rec->number != number) {
        s.instance = 0;
        return s;
    }
    s.kind = rec->kind_codes.empty() ? 0 : rec->kind_codes[0];
    return s;
}

namespace {

// The class of a section's object when it only gathers the section kinds (no kind below it).
std::optional<std::string> gathering_class(const SectionRef& section)
{
    const HORN_SECTION_RECORD* rec = section.instance == 0 ? nullptr : horn_section_record(section.instance);
    // A circular-symmetric section has its kind on the level below circular_symmetric_horn_section;
    // an object of horn_section itself has none at all.
    if (!rec || !((section.kind == 1 && rec->levels < 3) || rec->levels < 2))
        return std::nullopt;
    return rec->class_path.empty() ? std::string() : rec->class_path.back();
}

// Whether a combined horn's sections make a module, nested horns' included (a cycle ends the walk,
// which the mesh refuses in its own words).
bool adds_modules(int instance, int depth)
{
    const COMBINED_HORN_RECORD* r = combined_horn_record(instance);
    if (!r || depth > 64)
        return true;
    for (const int number : r->sections) {
        const SectionRef s = combined_section(number);
        if (gathering_class(s))
            continue;  // a combined horn of no sections adds none in the walk below
        if (s.kind != 2 || adds_modules(s.instance, depth + 1))
            return true;  // a kind makes modules; an exterior or a reflector is refused by the mesh
    }
    return false;
}

}  // namespace

std::optional<std::string> empty_section_text(const SectionRef& section)
{
    if (const std::optional<std::string> cls = gathering_class(section))
        return "The horn section " + section.name + " adds nothing to the horn: its class " + *cls +
               " only gathers the section kinds";
    const HORN_SECTION_RECORD* rec = section.instance == 0 ? nullptr : horn_section_record(section.instance);
    if (rec && section.kind == 2 && rec->combined && rec->combined->sections.empty())
        return "The horn section " + section.name + " adds nothing to the horn: it joins no sections";
    return std::nullopt;
}

bool passes_over_empty_section(int owner, const SectionRef& section, std::string_view routine)
{
    const std::optional<std::string> text = empty_section_text(section);
    if (!text)
        return false;
    static int command = -1;
    static std::set<std::pair<int, int>> told;
    if (command != OM_COMMAND_SERIAL()) {
        command = OM_COMMAND_SERIAL();
        told.clear();
    }
    if (told.insert({owner, section.number}).second)
        OM_OBJECT_MESSAGE(owner, routine, "WARNING", *text);
    return true;
}

std::optional<std::string> no_modules_refusal(int number)
{
    const SectionRef s = combined_section(number);
    if (const std::optional<std::string> cls = gathering_class(s))
        return "The horn section " + s.name + " has no modules: its class " + *cls + " only gathers the section kinds";
    if (s.kind == 2 && !adds_modules(s.instance, 0))
        return "The horn " + s.name + " has no modules: none of its sections adds any";
    return std::nullopt;
}

bool referenced_part(int number, int kind, std::string_view routine, int owner, SectionRef& part, int& status)
{
    part = combined_section(number);
    if (part.instance == 0) {
        fail_object(status, owner, routine, "Illegal class name", true);
        return false;
    }
    if (part.kind != kind) {
        fail_object(status, owner, routine,
                    kind == 3 ? "The horn exterior " + part.name + " is not a piecewise_linear_exterior"
                              : "The reflector " + part.name + " is not a circular_symmetric_reflector");
        return false;
    }
    return true;
}

// ---- record ------------------------------------------------------------------------------------------

COMBINED_HORN_RECORD* combined_horn_record(int instance)
{
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    return rec ? rec->combined.get() : nullptr;
}

void COMBINED_HORN_SECTION_CREATE(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    try {
        rec.combined = std::make_shared<COMBINED_HORN_RECORD>();
    } catch (const std::bad_alloc&) {
        return fail_object(status, rec.number, "COMBINED_HORN_SECTION_CREATE", "Not able to allocate class data", true);
    }
    rec.kind_codes[0] = 2;
}

void COMBINED_HORN_SECTION_DEL(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD* rec = horn_section_record(instance);
    if (!rec || !rec->combined)
        return fail_object(status, rec ? rec->number : 0, "COMBINED_HORN_SECTION_DEL",
                           "Not able to deallocate class data.");
    rec->combined.reset();
}

void COMBINED_HORN_SECTION_SET(int instance, int& status)
{
    status = 0;
    HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    COMBINED_HORN_RECORD& r = *rec.combined;
    ATTRIBUTE_TREE& tree = rec.tree;
    if (ATT_CHANGED(tree, "horn_sections") && !read_section_list(tree, rec.number, r, status))
        return;
    if (ATT_CHANGED(tree, "horn_exterior") &&
        !read_reference(tree, rec.number, "horn_exterior", " Horn exterior : ", r.exterior, status))
        return;
    if (ATT_CHANGED(tree, "reflector") &&
        !read_reference(tree, rec.number, "reflector", " Reflector : ", r.reflector, status))
        return;
    if (ATT_CHANGED(tree, "coor_sys") &&
        !read_reference(tree, rec.number, "coor_sys", " Coordinate system : ", r.coor_sys, status))
        return;
}

// ---- queries -----------------------------------------------------------------------------------------

int COMBINED_HORN_SECTION_COOR_SYS(int instance, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_COOR_SYS";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const CombinedWalk walk(instance);
    if (walk.refuse(rec.number, routine, status))
        return 0;
    for (const int number : rec.combined->sections) {
        const SectionRef s = combined_section(number);
        if (s.kind != 2)
            continue;  // only nested combined horns can carry a coordinate system
        int st = 0;
        const int inner = COMBINED_HORN_SECTION_COOR_SYS(s.instance, st);
        if (st != 0) {
            fail_object(status, rec.number, routine, "Not able to get the coordinate system of section " + s.name);
            return 0;
        }
        if (inner != 0) {
            OM_MESSAGE_LINE("is not allowed to reference a coordinate system");
            fail_object(status, rec.number, routine,
                        "A combined horn section referenced by another combined horn section ");
            return 0;
        }
    }
    return rec.combined->coor_sys;
}

double COMBINED_HORN_SECTION_LENGTH(int instance, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_LENGTH";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const CombinedWalk walk(instance);
    if (walk.refuse(rec.number, routine, status))
        return 0.0;
    double length = 0.0;
    for (const int number : rec.combined->sections) {
        const SectionRef s = combined_section(number);
        if (passes_over_empty_section(rec.number, s, routine))
            continue;  // length 0
        int st = 0;
        double part = 0.0;
        if (s.kind == 1)
            part = CIRCULAR_SYM_SECTION_LENGTH(s.instance, st);
        else if (s.kind == 2)
            part = COMBINED_HORN_SECTION_LENGTH(s.instance, st);
        else
            st = -1;
        if (st == -1) {
            fail_object(status, rec.number, routine, "Illegal class name");
            return 0.0;
        }
        if (st != 0) {
            fail_object(status, rec.number, routine, "Not able to get the length of section " + s.name);
            return 0.0;
        }
        length += part;
    }
    return length;
}

void COMBINED_HORN_SECTION_INTERIOR_MESH(int instance, double min_wavelength, double accuracy, int& modules,
                                         InteriorMesh& mesh, int& status)
{
    constexpr std::string_view routine = "COMBINED_HORN_SECTION_INTERIOR_MESH";
    status = 0;
    const HORN_SECTION_RECORD& rec = *horn_section_record(instance);
    const CombinedWalk walk(instance);
    if (walk.refuse(rec.number, routine, status))
        return;
    InteriorMesh joined;
    std::string previous;  // name of the section that made the last column
    try {
        for (const int number : rec.combined->sections) {
            const SectionRef s = combined_section(number);
            if (s.instance == 0)
                return fail_object(status, rec.number, routine, "The horn section " + s.name + " is not defined", true);
            // A section that adds nothing leaves its neighbours joined as if it were not named.
            if (passes_over_empty_section(rec.number, s, routine))
                continue;
            InteriorMesh part;
            int count = 0, st = 0;
            if (s.kind == 1)
                CIRCULAR_SYM_INTERIOR_MESH(s.instance, min_wavelength, accuracy, count, part, st);
            else if (s.kind == 2)
                COMBINED_HORN_SECTION_INTERIOR_MESH(s.instance, min_wavelength, accuracy, count, part, st);
            else if (s.kind == 3)
                return fail_object(status, rec.number, routine,
                                   "Piecewise linear curve cannot be used for defining the horn interior");
            else if (s.kind == 4)
                return fail_object(status, rec.number, routine,
                                   "Circular symmetric reflector cannot be used for defining the horn interior");
            else
                return fail_object(status, rec.number, routine, "Illegal class name");
            if (st != 0)
                return fail_object(status, rec.number, routine, "Not able to compute a mesh of section " + s.name);
            if (part.modules() == 0)
                continue;
            if (joined.modules() > 0) {
                const double x = joined(3, joined.modules()), y = part(1, 1);
                // Relative to the previous output radius; the staircase must be continuous.
                if (std::abs(x - y) / x > 1e-5) {
                    OM_MESSAGE_LINE("previous section. The offending objects are:");
                    OM_MESSAGE_LINE(fixed_text(previous, 30) + " output radius : " + fmt::g_field(x, 14, 6) + " meter");
                    OM_MESSAGE_LINE(fixed_text(s.name, 30) + " input radius  : " + fmt::g_field(y, 14, 6) + " meter");
                    return fail_object(status, rec.number, routine,
                                       "The input radius of a horn section must match the output radius of the ");
                }
            }
            for (int j = 1; j <= part.modules(); ++j)
                joined.append_column(part.column(j));
            previous = s.name;
        }
    } catch (const std::bad_alloc&) {
        return fail_object(status, rec.number, routine, "Not able to allocate memory");
    }
    mesh = std::move(joined);
    modules = mesh.modules();
}

}  // namespace zoral
