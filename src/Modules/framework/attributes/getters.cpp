// getters.cpp — GET_* attribute getters, ATT_CHANGED, FNCI_ARG_TEXT. Every level that fails reports
// under its own name, so one failure gives a chain of reports.
#include "framework/attributes/getters.h"

#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/object_writer.h"
#include "framework/oscheck/text_bounds.h"
#include "util/units.h"

namespace zoral {
namespace {

void report(std::string_view routine, std::string_view text, int& status)
{
    KAV_LSI_MESSAGE(routine, "FATAL", text);
    status = 1;
}

const ATTRIBUTE_ENTRY* named(const ATTRIBUTE_TREE& tree, std::string_view name, std::string_view routine, int& status)
{
    const int i = tree.find(name);
    if (i < 0) {
        report(routine, "Attribute not found", status);
        return nullptr;
    }
    return &tree.entries[i];
}

// The fixed-length forms hold a text in kMaxHeldText characters. A longer one is refused where it
// comes in, unless its class module reads it whole, and such a module uses the _CP forms: one
// that reaches a fixed-length form all the same is refused here, never cut to another text.
bool fits_held_text(std::string_view routine, std::string_view name, const std::optional<std::string>& text,
                    int& status)
{
    const std::size_t length = text ? held_text_length(*text) : 0;
    if (length <= kMaxHeldText)
        return true;
    KAV_LSI_ADD_LINE("Attribute  : " + std::string(name));
    report(routine, long_text_refusal(length), status);
    return false;
}

void copy_texts(std::string_view routine, std::string_view name, const TextList& from, std::vector<std::string>& to,
                int n, int& status)
{
    for (int i = 0; i < n && i < static_cast<int>(from.size()); ++i)
        if (!fits_held_text(routine, name, from[i], status))
            return;
    if (n != 0 && static_cast<int>(to.size()) < n)
        to.resize(n);
    for (int i = 0; i < n && i < static_cast<int>(from.size()); ++i)
        to[i] = fixed_text(from[i].value_or(""), kMaxHeldText);
}

}  // namespace

void GET_GEN(const GENERIC_VALUE& g, int keep_unit, int& result_kind, double& value, std::optional<std::string>& text,
             int& status)
{
    status = 0;
    switch (g.value_kind) {
    case att::integer:
    case att::real:
        value = g.value_kind == att::integer ? static_cast<double>(g.int_field) : g.real;
        result_kind = 1;
        if (text)
            text->assign(text->size(), ' ');
        return;
    case att::text:
        value = 0.0;
        text = g.text;
        if (text->size() > 1 && text->compare(0, 2, "*.") == 0)
            text = " ";
        result_kind = 2;
        return;
    case att::reference:
        value = 0.0;
        text = g.text;
        result_kind = 2;
        return;
    case att::real_unit: {
        static const char* series[] = {"length", "frequency", "conductivity", "voltage"};
        if (g.int_field < 1 || g.int_field > 4)
            return report("GET_GEN", "Wrong type of unit", status);
        int flag = 0;
        const double factor = UNIT_FACTOR(series[g.int_field - 1], g.text, flag);
        if (flag != 0)
            return report("GET_GEN", "Unit not found", status);
        result_kind = 1;
        if (keep_unit == 0) {
            value = g.real * factor;
        } else {
            value = g.real;
            std::string unit = g.text;
            while (!unit.empty() && unit.back() == ' ')
                unit.pop_back();
            text = unit.empty() ? std::string(" ") : unit;
        }
        return;
    }
    default:
        return report("GET_GEN", "Wrong type of generic element", status);
    }
}

void GET_SEQ(const SEQUENCE_VALUE& s, int keep_unit, std::vector<double>& values, TextList& texts, int& n, int& status)
{
    status = 0;
    n = s.count;
    if (n == 0)
        return;
    if (static_cast<int>(values.size()) < n)
        values.resize(n);
    texts.assign(n, std::nullopt);
    for (int i = 0; i < n; ++i) {
        if (s.element_type != att::elements_generic || i >= static_cast<int>(s.generics.size()))
            return report("GET_SEQ", "Invalid data type in sequence", status);
        int kind = 0;
        double v = 0.0;
        GET_GEN(s.generics[i], keep_unit, kind, v, texts[i], status);
        if (status != 0)
            return report("GET_SEQ", "Error in GET_SEQ", status);
        if (kind == 1)
            values[i] = v;
    }
}

void GET_STRUCT(const STRUCT_VALUE& r, int keep_unit, std::vector<double>& values, TextList& texts, int& n, int& status)
{
    status = 0;
    n = r.count();
    if (static_cast<int>(values.size()) < n)
        values.resize(n);
    texts.assign(n, std::nullopt);
    for (int i = 0; i < n; ++i) {
        const ATTRIBUTE_ENTRY& m = r.members[i];
        if (m.element_kind != att::generic || !m.generic)
            return report("GET_STRUCT", "Invalid data type in struct", status);
        int kind = 0;
        double v = 0.0;
        GET_GEN(*m.generic, keep_unit, kind, v, texts[i], status);
        if (status != 0)
            return report("GET_STRUCT", "Error in GET_STRUCT", status);
        if (kind == 1)
            values[i] = v;
    }
}

void GET_GEN_CP(const ATTRIBUTE_TREE& tree, std::string_view name, int keep_unit, double& value,
                std::optional<std::string>& text, int& status)
{
    status = 0;
    const ATTRIBUTE_ENTRY* e = named(tree, name, "GET_GEN_CP", status);
    if (!e)
        return;
    if (e->element_kind != att::generic || !e->generic)
        return report("GET_GEN_CP", "Wrong type of attribute", status);
    int kind = 0;
    GET_GEN(*e->generic, keep_unit, kind, value, text, status);
    if (status != 0)
        report("GET_GEN_CP", "Error in generic element", status);
}

static void gen_wrapper(std::string_view routine, int keep, const ATTRIBUTE_TREE& tree, std::string_view name,
                        double& value, std::string& text, int& status)
{
    std::optional<std::string> t;
    GET_GEN_CP(tree, name, keep, value, t, status);
    if (status != 0)
        return report(routine, "Error in generic element", status);
    if (!fits_held_text(routine, name, t, status))
        return;
    text = fixed_text(t.value_or(""), kMaxHeldText);
}

void GET_GEN_ATT(const ATTRIBUTE_TREE& tree, std::string_view name, double& value, std::string& text, int& status)
{
    gen_wrapper("GET_GEN_ATT", 0, tree, name, value, text, status);
}

void GET_GEN_UN(const ATTRIBUTE_TREE& tree, std::string_view name, double& value, std::string& text, int& status)
{
    gen_wrapper("GET_GEN_UN", 1, tree, name, value, text, status);
}

void GET_SEQ_CP(const ATTRIBUTE_TREE& tree, std::string_view name, int keep_unit, std::vector<double>& values,
                TextList& texts, int& n, int& status)
{
    status = 0;
    const ATTRIBUTE_ENTRY* e = named(tree, name, "GET_SEQ_CP", status);
    if (!e)
        return;
    if (e->element_kind == att::structure && e->structure)
        GET_STRUCT(*e->structure, keep_unit, values, texts, n, status);
    else if (e->element_kind == att::sequence && e->sequence)
        GET_SEQ(*e->sequence, keep_unit, values, texts, n, status);
    else
        return report("GET_SEQ_CP", "Wrong type of attribute", status);
    if (status != 0)
        report("GET_SEQ_CP", "Error in generic element", status);
}

static void seq_wrapper(std::string_view routine, int keep, const ATTRIBUTE_TREE& tree, std::string_view name,
                        std::vector<double>& values, std::vector<std::string>& texts, int& n, int& status)
{
    TextList t;
    GET_SEQ_CP(tree, name, keep, values, t, n, status);
    if (status != 0)
        return report(routine, "Error in generic element", status);
    copy_texts(routine, name, t, texts, n, status);
}

void GET_SEQ_ATT(const ATTRIBUTE_TREE& tree, std::string_view name, std::vector<double>& values,
                 std::vector<std::string>& texts, int& n, int& status)
{
    seq_wrapper("GET_SEQ_ATT", 0, tree, name, values, texts, n, status);
}

void GET_SEQ_UN(const ATTRIBUTE_TREE& tree, std::string_view name, std::vector<double>& values,
                std::vector<std::string>& texts, int& n, int& status)
{
    seq_wrapper("GET_SEQ_UN", 1, tree, name, values, texts, n, status);
}

void GET_SEQ_SEQ_CP(const ATTRIBUTE_TREE& tree, std::string_view name, int keep_unit, int j,
                    std::vector<double>& values, TextList& texts, int& n, int& status)
{
    constexpr std::string_view routine = "GET_SEQ_SEQ_CP";
    status = 0;
    const ATTRIBUTE_ENTRY* e = named(tree, name, routine, status);
    if (!e)
        return;
    if ((e->element_kind == att::sequence || e->element_kind == att::table) && e->sequence) {
        const SEQUENCE_VALUE& s = *e->sequence;
        // j comes from the caller: an element outside the sequence is refused, never read.
        if (s.element_type != att::elements_struct || j < 1 || j > static_cast<int>(s.structs.size()))
            return report(routine, "Wrong type of attribute", status);
        GET_STRUCT(s.structs[j - 1], keep_unit, values, texts, n, status);
    } else {
        return report(routine, "Wrong type of attribute", status);
    }
    if (status != 0)
        report(routine, "Error in generic element", status);
}

static void seq_seq_wrapper(std::string_view routine, int keep, const ATTRIBUTE_TREE& tree, std::string_view name,
                            int j, std::vector<double>& values, std::vector<std::string>& texts, int& n, int& status)
{
    TextList t;
    GET_SEQ_SEQ_CP(tree, name, keep, j, values, t, n, status);
    if (status != 0)
        return report(routine, "Error in generic element", status);
    copy_texts(routine, name, t, texts, n, status);
}

void GET_SEQ_SEQ_ATT(const ATTRIBUTE_TREE& tree, std::string_view name, int j, std::vector<double>& values,
                     std::vector<std::string>& texts, int& n, int& status)
{
    seq_seq_wrapper("GET_SEQ_SEQ_ATT", 0, tree, name, j, values, texts, n, status);
}

void GET_SEQ_SEQ_UN(const ATTRIBUTE_TREE& tree, std::string_view name, int j, std::vector<double>& values,
                    std::vector<std::string>& texts, int& n, int& status)
{
    seq_seq_wrapper("GET_SEQ_SEQ_UN", 1, tree, name, j, values, texts, n, status);
}

void GET_SEQ_SEQ_NEL(const ATTRIBUTE_TREE& tree, std::string_view name, int& count, int& status)
{
    status = 0;
    const ATTRIBUTE_ENTRY* e = named(tree, name, "GET_SEQ_SEQ_NEL", status);
    if (!e)
        return;
    if ((e->element_kind == att::sequence || e->element_kind == att::table) && e->sequence)
        count = e->sequence->count;
    else if (e->element_kind == att::structure && e->structure)
        count = e->structure->count();
    else
        report("GET_SEQ_SEQ_NEL", "Wrong type of attribute", status);
}

bool ATT_CHANGED(ATTRIBUTE_TREE& tree, std::string_view name)
{
    const int i = tree.find(name);
    if (i < 0)
        return false;
    const bool was = tree.read[i];
    tree.read[i] = false;
    return was;
}

void FNCI_ARG_TEXT(std::string_view instance, std::string_view function, const ATTRIBUTE_TREE& tree,
                   std::optional<std::string>& text)
{
    ATT_LIST_RESET();
    OBJECT_OUTPUT(instance, function, tree, -1);
    const std::string& buffer = attribute_text_buffer();
    const size_t open = buffer.find('(');
    text = open == std::string::npos ? std::string() : buffer.substr(open);
}

}  // namespace zoral
