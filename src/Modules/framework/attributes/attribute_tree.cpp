// attribute_tree.cpp — OBJECT_STRUCTURE and OBJECT_DELETE: building a tree from the class tree's
// pre-order walk, with every default, and freeing it.
#include "framework/attributes/attribute_tree.h"

#include <algorithm>
#include <cmath>

#include "base/report/kav_lsi.h"
#include "base/strings/control_characters.h"
#include "framework/idl/class_tree.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

struct Step {
    std::string name;
    int kind = 0;
    double value = 0.0;
};

Step walk()
{
    Step s;
    int length = 0, change = 0;
    IDL_WALK_NEXT(s.name, length, s.kind, s.value, change);
    return s;
}

// int(x) of the definition: truncated toward zero.
long long trunc_int(double x)
{
    if (!(std::fabs(x) < 9.0e18))  // beyond any count or marker: the nearest limit stands in
        return x < 0 ? -9000000000000000000LL : 9000000000000000000LL;
    return static_cast<long long>(std::trunc(x));
}
bool unset(double x) { return trunc_int(x) == kUnsetDefaultInt; }

void idl_error(std::string_view routine, int& status)
{
    KAV_LSI_MESSAGE(routine, "FATAL", "Error in IDL file");
    status = 1;
}

void GENERIC_STRUCTURE(GENERIC_VALUE& g, int k, double x, bool& defined, int& status)
{
    defined = false;
    g = GENERIC_VALUE{};
    switch (k) {
    case idl_kind::integer:
        g.value_kind = att::integer;
        if (!unset(x)) {
            g.int_field = static_cast<int>(trunc_int(x));
            g.is_default = g.has_value = defined = true;
        }
        break;
    case idl_kind::real:
        g.value_kind = att::real;
        if (!unset(x)) {
            g.real = x;
            g.is_default = g.has_value = defined = true;
        }
        break;
    case idl_kind::string:
        g.value_kind = att::text;
        if (!unset(x)) {
            const Step d = walk();
            g.text = d.name.find_first_not_of(' ') == std::string::npos ? " " : d.name;
            g.is_default = g.has_value = defined = true;
        }
        break;
    case idl_kind::item: {
        g.value_kind = att::text;
        const long long n = trunc_int(x);
        for (long long i = 0; i < n; ++i) {
            const Step item = walk();
            if (i == 0) {
                g.text = item.name.empty() ? " " : item.name;
                g.is_default = g.has_value = defined = true;
            }
        }
        break;
    }
    case idl_kind::reference: {
        g.value_kind = att::reference;
        if (trunc_int(x) == 1)
            g.is_default = g.has_value = defined = true;
        IDL_GET_INDEX(g.int_field);
        const Step target = walk();
        if (target.kind == idl_kind::target_all)
            g.text = "all";
        break;
    }
    case idl_kind::real_unit: {
        g.value_kind = att::real_unit;
        const bool has_number = !unset(x);
        if (has_number)
            g.real = x;
        const Step unit = walk();
        switch (unit.kind) {
        case idl_kind::length:
            g.int_field = 1;
            break;
        case idl_kind::frequency:
            g.int_field = 2;
            break;
        case idl_kind::conductivity:
            g.int_field = 3;
            break;
        case idl_kind::voltage:
            g.int_field = 4;
            break;
        default:
            return idl_error("GENERIC_STRUCTURE", status);
        }
        g.text = unit.name.empty() ? " " : unit.name;
        g.is_default = g.has_value = defined = has_number && !unit.name.empty();
        break;
    }
    default:
        return idl_error("GENERIC_STRUCTURE", status);
    }
}

void STRUCT_STRUCTURE(STRUCT_VALUE& s, int m, bool& defined, int& status)
{
    defined = true;
    s = STRUCT_VALUE{};
    for (int i = 0; i < m; ++i) {
        const Step step = walk();
        s.names.push_back(step.name);
        ATTRIBUTE_ENTRY e;
        if (step.kind == idl_kind::structure || step.kind == idl_kind::sequence)
            return idl_error("STRUCT_STRUCTURE", status);
        e.element_kind = att::generic;
        e.generic = std::make_unique<GENERIC_VALUE>();
        bool member_defined = false;
        GENERIC_STRUCTURE(*e.generic, step.kind, step.value, member_defined, status);
        if (status != 0)
            return idl_error("STRUCT_STRUCTURE", status);
        if (!member_defined)
            defined = false;
        s.members.push_back(std::move(e));
    }
}

void SEQUENCE_STRUCTURE(SEQUENCE_VALUE& q, double c, bool& defined, int& status)
{
    q = SEQUENCE_VALUE{};
    q.may_be_empty = trunc_int(c) == 0;
    defined = false;
    const Step element = walk();
    if (element.kind == idl_kind::structure) {
        q.element_type = att::elements_struct;
        STRUCT_STRUCTURE(q.struct_template, static_cast<int>(trunc_int(element.value)), defined, status);
    } else if (element.kind == idl_kind::sequence) {
        return idl_error("SEQUENCE_STRUCTURE", status);
    } else {
        q.element_type = att::elements_generic;
        GENERIC_STRUCTURE(q.generic_template, element.kind, element.value, defined, status);
    }
    if (status != 0)
        return idl_error("SEQUENCE_STRUCTURE", status);
    if (q.may_be_empty)
        defined = true;
}

void TABLE_STRUCTURE(SEQUENCE_VALUE& q, int columns, int& status)
{
    q = SEQUENCE_VALUE{};
    q.may_be_empty = false;
    const Step rows = walk();
    if (rows.kind != idl_kind::table_column)
        return idl_error("TABLE_STRUCTURE", status);
    q.element_type = att::elements_struct;
    for (int i = 0; i < columns; ++i) {  // TABLE_COLUMNS
        const Step col = walk();
        q.struct_template.names.push_back(col.name);
        ATTRIBUTE_ENTRY e;
        e.element_kind = att::generic;
        e.generic = std::make_unique<GENERIC_VALUE>();
        e.generic->value_kind = col.name == "string" ? att::text : col.name == "integer" ? att::integer : att::real;
        q.struct_template.members.push_back(std::move(e));
    }
}

}  // namespace

ATTRIBUTE_ENTRY& ATTRIBUTE_ENTRY::operator=(const ATTRIBUTE_ENTRY& o)
{
    if (this == &o)
        return *this;
    element_kind = o.element_kind;
    comment = o.comment;
    generic = o.generic ? std::make_unique<GENERIC_VALUE>(*o.generic) : nullptr;
    structure = o.structure ? std::make_unique<STRUCT_VALUE>(*o.structure) : nullptr;
    sequence = o.sequence ? std::make_unique<SEQUENCE_VALUE>(*o.sequence) : nullptr;
    return *this;
}

int ATTRIBUTE_TREE::find(std::string_view name) const
{
    std::string key(name.substr(0, 132));
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == key)
            return static_cast<int>(i);
    return -1;
}

AttributeOwner& attribute_owner()
{
    static AttributeOwner owner;
    return owner;
}

void GEN_DELETE(GENERIC_VALUE& g)
{
    if (g.value_kind == att::reference && attribute_owner().kind == 2)
        OMFNCI_DROP_REFERENCE(attribute_owner().number, g.int_field);
    g.text = " ";
    g.comment = " ";
}

namespace {

void structure_error(std::string_view routine, int& status)
{
    status = 1;
    KAV_LSI_MESSAGE(routine, "FATAL", "Error in object structure");
}

}  // namespace

void STRUCT_DELETE(STRUCT_VALUE& s, int& status)
{
    status = 0;
    std::size_t freed = 0;
    for (; freed < s.members.size(); ++freed) {
        ATTRIBUTE_ENTRY& m = s.members[freed];
        if (m.element_kind != att::generic || !m.generic) {
            s.members.erase(s.members.begin(), s.members.begin() + static_cast<std::ptrdiff_t>(freed));
            s.names.erase(s.names.begin(), s.names.begin() + static_cast<std::ptrdiff_t>(freed));
            return structure_error("STRUCT_DELETE", status);
        }
        GEN_DELETE(*m.generic);
    }
    s.members.clear();
    s.names.clear();
    s.comment = s.open_comment = s.last_comment = " ";
}

void SEQ_CLEAR_ELEMENTS(SEQUENCE_VALUE& q, int& status)
{
    status = 0;
    for (GENERIC_VALUE& g : q.generics)
        GEN_DELETE(g);
    q.generics.clear();
    std::size_t freed = 0;
    for (; freed < q.structs.size() && status == 0; ++freed)
        STRUCT_DELETE(q.structs[freed], status);
    if (status != 0) {
        q.structs.erase(q.structs.begin(), q.structs.begin() + static_cast<std::ptrdiff_t>(freed) - 1);
        return;
    }
    q.structs.clear();
}

void SEQ_DELETE(SEQUENCE_VALUE& q, int& status)
{
    status = 0;
    if (q.element_type != att::elements_generic && q.element_type != att::elements_struct)
        return structure_error("SEQ_DELETE", status);
    if (q.element_type == att::elements_generic)
        GEN_DELETE(q.generic_template);
    else
        STRUCT_DELETE(q.struct_template, status);
    if (status != 0)
        return structure_error("SEQ_DELETE", status);
    SEQ_CLEAR_ELEMENTS(q, status);
    if (status != 0)
        return structure_error("SEQ_DELETE", status);
    q.comment = q.open_comment = q.last_comment = " ";
}

void OBJECT_STRUCTURE(std::string_view definition, int tree_kind, ATTRIBUTE_TREE& tree, int& status)
{
    status = 0;
    ATTRIBUTE_TREE built;
    bool found = false;
    std::string resolved, class_name;
    if (tree_kind == att::tree_class)
        IDL_FIND_CLASS(definition, found, resolved);
    else
        IDL_FIND_FUNCTION(definition, class_name, found, resolved);
    if (!found) {
        tree = ATTRIBUTE_TREE{};
        if (tree_kind != att::tree_class && tree_kind != att::tree_function)
            idl_error("OBJECT_STRUCTURE", status);
        return;
    }
    built.kind = tree_kind == att::tree_class || tree_kind == att::tree_function ? tree_kind : att::tree_message;
    int n = 0;
    IDL_GET_DEFAULT_INT(n);
    for (int v = 0; v < n; ++v) {
        const Step step = walk();
        ATTRIBUTE_ENTRY e;
        bool defined = false;
        switch (step.kind) {
        case idl_kind::structure:
            e.element_kind = att::structure;
            e.structure = std::make_unique<STRUCT_VALUE>();
            STRUCT_STRUCTURE(*e.structure, static_cast<int>(trunc_int(step.value)), defined, status);
            break;
        case idl_kind::sequence:
            e.element_kind = att::sequence;
            e.sequence = std::make_unique<SEQUENCE_VALUE>();
            SEQUENCE_STRUCTURE(*e.sequence, step.value, defined, status);
            break;
        case idl_kind::table:
            e.element_kind = att::table;
            e.sequence = std::make_unique<SEQUENCE_VALUE>();
            TABLE_STRUCTURE(*e.sequence, static_cast<int>(trunc_int(step.value)) - 1, status);
            defined = false;
            break;
        default:
            e.element_kind = att::generic;
            e.generic = std::make_unique<GENERIC_VALUE>();
            GENERIC_STRUCTURE(*e.generic, step.kind, step.value, defined, status);
        }
        if (status != 0) {
            idl_error("OBJECT_STRUCTURE", status);
            tree = ATTRIBUTE_TREE{};  // nothing half-built is handed out
            return;
        }
        built.names.push_back(step.name);
        built.entries.push_back(std::move(e));
        built.read.push_back(false);
        built.defined.push_back(defined);
        built.given.push_back(false);
    }
    tree = std::move(built);
}

void OBJECT_DELETE(ATTRIBUTE_TREE& tree, int& status)
{
    status = 0;
    for (ATTRIBUTE_ENTRY& e : tree.entries) {
        int st = 0;
        if (e.element_kind == att::generic && e.generic)
            GEN_DELETE(*e.generic);
        else if (e.element_kind == att::structure && e.structure)
            STRUCT_DELETE(*e.structure, st);
        else if ((e.element_kind == att::sequence || e.element_kind == att::table) && e.sequence)
            SEQ_DELETE(*e.sequence, st);
        else
            st = 1;
        if (st != 0) {
            status = 1;
            KAV_LSI_MESSAGE("OBJECT_DELETE", "FATAL", "Error in object structure");
            break;
        }
    }
    tree = ATTRIBUTE_TREE{};
}

namespace {

bool generic_has_control_character(const GENERIC_VALUE& g) { return has_control_character(g.text); }

bool struct_has_control_character(const STRUCT_VALUE& s)
{
    return std::any_of(s.members.begin(), s.members.end(), entry_has_control_character);
}

}  // namespace

bool entry_has_control_character(const ATTRIBUTE_ENTRY& e)
{
    if (e.generic && generic_has_control_character(*e.generic))
        return true;
    if (e.structure && struct_has_control_character(*e.structure))
        return true;
    if (e.sequence)
        return std::any_of(e.sequence->generics.begin(), e.sequence->generics.end(), generic_has_control_character) ||
               std::any_of(e.sequence->structs.begin(), e.sequence->structs.end(), struct_has_control_character);
    return false;
}

std::optional<std::string> control_character_attribute(const ATTRIBUTE_TREE& tree)
{
    for (std::size_t i = 0; i < tree.entries.size() && i < tree.names.size(); ++i)
        if (entry_has_control_character(tree.entries[i]))
            return tree.names[i];
    return std::nullopt;
}

std::string control_character_refusal(std::string_view attribute, std::string_view owner)
{
    return "The attribute " + std::string(attribute) + " of " + std::string(owner) +
           " holds a control character: an object file cannot hold it";
}

}  // namespace zoral
