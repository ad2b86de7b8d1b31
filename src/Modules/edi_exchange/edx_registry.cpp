// edx_registry.cpp — the EDX class registry: registration, sub-class links and lookup by code.
#include <limits>

#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {
namespace {

struct Registry {
    bool created = false;
    std::vector<EDX_CLASS> records;
    int room = 0;
};
Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

int EDX_FIND_CLASS(int code, int& index)
{
    const Registry& r = registry();
    for (std::size_t i = 0; i < r.records.size(); ++i)
        if (r.records[i].code == code) {
            index = static_cast<int>(i) + 1;
            return 0;
        }
    index = 0;
    return -1;
}

int edx_registry_count() { return static_cast<int>(registry().records.size()); }
int edx_registry_room() { return registry().room; }
const EDX_CLASS& edx_class_at(int index) { return registry().records.at(static_cast<std::size_t>(index - 1)); }

void edx_registry_clear()
{
    registry() = Registry{};
    edx_tables_clear();
}

int EDX_ADD_SUB_CLASS(int parent, int child)
{
    int index = 0;
    if (EDX_FIND_CLASS(parent, index) != 0)
        return -1;
    EDX_CLASS& p = registry().records[static_cast<std::size_t>(index - 1)];
    if (p.sub_classes.size() < EDX_MAX_SUB_CLASSES)
        p.sub_classes.push_back(child);
    return 0;
}

void EDX_REGISTER_CLASS(const EdxClassDefinition& d)
{
    // A code outside the name table would name no class and index past the tables.
    if (d.code < 1 || d.code > EDX_CODE_COUNT)
        return;
    int existing = 0;
    if (EDX_FIND_CLASS(d.code, existing) == 0)
        return;  // the first registration of a code stands
    Registry& r = registry();
    if (!r.created) {
        r.created = true;
        r.room = 20;
        r.records.reserve(20);
    }
    if (static_cast<int>(r.records.size()) == r.room)
        r.room += 20;

    EDX_CLASS c;
    c.code = d.code;
    c.attributes = d.attributes;
    c.domains = d.domains;
    c.components = d.components;
    if (!c.components.empty() && d.legal_width >= 1 && d.legal_values) {
        c.legal_width = d.legal_width;
        c.legal_values = *d.legal_values;
    }
    c.references = d.references;
    c.reference_optional.assign(d.references.size(), false);
    if (d.reference_optional)
        for (std::size_t i = 0; i < c.references.size() && i < d.reference_optional->size(); ++i)
            c.reference_optional[i] = (*d.reference_optional)[i];
    if (d.fixed_count) {
        const int n = std::max(*d.fixed_count, 0);
        if (!d.fixed_values || static_cast<int>(d.fixed_values->size()) < n)
            return;  // not registered
        c.fixed_values.assign(d.fixed_values->begin(), d.fixed_values->begin() + n);
    }
    r.records.push_back(std::move(c));

    if (d.no_parent)
        return;
    const std::string& name = edx_name(d.code);
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return;
    const int parent = EDX_CLASS_CODE(name.substr(0, colon));
    if (EDX_ADD_SUB_CLASS(parent, d.code) != 0)
        EDX_PUSH_MESSAGE("Can't register sub-class " + name);
}

// ---- The vocabulary --------------------------------------------------------------------------------

int EDX_LOAD_CLASSES()
{
    if (edx_registry_count() >= 1)
        return 0;  // loaded once per run
    EDX_INIT_NAMES();
    EDX_INIT_VARIABLE_NAMES();

    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kMinPositive = std::numeric_limits<double>::min();
    auto axis = [](int code, int type, std::optional<double> lo, std::optional<double> hi) {
        EdxClassDefinition d;
        d.code = code;
        d.components = {EdxComponent{1, type, 1, 0, false, lo, hi}};
        return d;
    };
    auto plain = [](int code) {
        EdxClassDefinition d;
        d.code = code;
        return d;
    };
    auto refs = [](int code, std::vector<int> references) {
        EdxClassDefinition d;
        d.code = code;
        d.references = std::move(references);
        return d;
    };
    auto named = [](int code, std::vector<int> names, int type, int dimension) {
        EdxClassDefinition d;
        d.code = code;
        for (int n : names)
            d.components.push_back(EdxComponent{n, type, dimension, 0, false, {}, {}});
        return d;
    };
    auto fixed = [](int code, std::vector<int> values) {
        EdxClassDefinition d;
        d.code = code;
        d.fixed_count = static_cast<int>(values.size());
        d.fixed_values = std::move(values);
        return d;
    };
    auto quantity = [](int code, int type, int dimension, bool no_parent) {
        EdxClassDefinition d;
        d.code = code;
        d.domains = dimension;
        d.components = {EdxComponent{1, type, dimension, 0, false, {}, {}}};
        d.no_parent = no_parent;
        return d;
    };

    std::vector<EdxClassDefinition> v;
    for (int code : {4, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17})
        v.push_back(axis(code, 8, -kMax, kMax));
    v.push_back(axis(18, 8, kMinPositive, kMax));
    v.push_back(plain(19));
    v.push_back(plain(20));
    v.push_back(axis(21, 8, -1.0, 1.0));
    v.push_back(axis(22, 8, -1.0, 1.0));
    for (int code : {23, 24, 25})
        v.push_back(axis(code, 10, {}, {}));

    v.push_back(plain(27));
    v.push_back(refs(28, {12, 13}));
    v.push_back(refs(29, {21, 22}));
    v.push_back(refs(30, {14, 15}));
    v.push_back(refs(31, {16, 17}));
    v.push_back(refs(32, {7, 8, 9}));
    v.push_back(refs(33, {13, 9, 20}));
    v.push_back(refs(34, {12, 13, 19}));
    v.push_back(refs(35, {14, 15, 19}));
    v.push_back(refs(36, {16, 17, 19}));
    v.push_back(refs(37, {21, 22, 19}));
    v.push_back(refs(38, {23, 24, 25}));
    v.push_back(refs(88, {13, 12, 59}));
    v.push_back(refs(89, {13, 58, 9}));
    v.push_back(refs(90, {58, 13, 9}));
    v.push_back(refs(91, {9, 13, 58}));

    v.push_back(plain(39));
    v.push_back(named(40, {13, 9}, 8, 1));
    v.push_back(named(41, {12, 13}, 8, 1));
    v.push_back(named(42, {14, 15}, 8, 1));
    v.push_back(named(43, {16, 17}, 8, 1));
    v.push_back(named(92, {13, 58}, 8, 1));
    v.push_back(named(93, {58, 13}, 8, 1));
    v.push_back(named(94, {13, 12}, 8, 1));
    v.push_back(named(95, {9, 13}, 8, 1));
    v.push_back(named(44, {21, 22}, 8, 1));
    v.push_back(named(45, {23, 24, 25}, 10, 1));

    v.push_back(axis(49, 3, {}, {}));
    v.push_back(fixed(50, {124, 125, 126}));
    v.push_back(fixed(51, {121, 126, 120}));
    v.push_back(fixed(52, {119, 121, 127}));
    v.push_back(fixed(53, {128, 129, 127}));
    v.push_back(fixed(54, {130, 131, 59}));
    v.push_back(fixed(55, {122, 123, 127}));
    v.push_back(fixed(56, {62, 63, 127}));
    v.push_back(fixed(57, {64, 65, 127}));

    v.push_back(named(66, {7, 8, 9}, 8, 0));
    {
        EdxClassDefinition d = named(67, {68, 69, 70, 71}, 8, 0);
        for (auto& c : d.components) {
            c.lower = kMinPositive;
            c.optional = true;
        }
        v.push_back(std::move(d));
    }
    {
        EdxClassDefinition d = named(76, {73, 74}, 8, 0);
        d.components.push_back(EdxComponent{75, 3, 0, 0, false, {}, {}});
        v.push_back(std::move(d));
    }
    v.push_back(named(105, {1}, 8, 0));

    {
        EdxClassDefinition d = refs(83, {4, 27, 39, 49, 67});
        d.attributes = {{{77, 82}}, {{79, 80}}, {{81, 4}}};
        d.reference_optional = std::vector<bool>{false, false, true, false, true};
        v.push_back(std::move(d));
    }
    v.push_back(refs(85, {97}));
    v.push_back(quantity(97, 10, 5, true));
    for (int code : {98, 99, 100, 101, 103, 104})
        v.push_back(quantity(code, 8, 5, true));
    {
        EdxClassDefinition d = refs(84, {66, 86, 87});
        d.reference_optional = std::vector<bool>{true, true, true};
        v.push_back(std::move(d));
    }
    v.push_back(quantity(96, 10, 6, false));
    v.push_back(plain(86));
    v.push_back(plain(87));

    for (const auto& d : v)
        EDX_REGISTER_CLASS(d);
    if (edx_debug())
        EDX_LIST_CLASSES();
    return 0;
}

}  // namespace zoral
