// flat_values.cpp — flat interface: single values, index ranges and domain boxes of a component.
#include <cstdint>
#include <functional>

#include "edi_flat.h"
#include "flat_common.h"

using namespace EDI;

namespace {

// Copies n elements of the component starting at element, to or from the caller's array at
// position pos (counted in elements).
using RunCopy = std::function<void(void* element, std::size_t n, std::size_t pos)>;

Component* component_at(Variable& v, int position)
{
    if (position < 1 || static_cast<std::size_t>(position) > v.componentCount())
        return nullptr;
    return &v.component(static_cast<std::size_t>(position - 1));
}

int single_value(int handle, const std::string& name, int position, int type, const RunCopy& copy)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(handle, name, v))
        return rc;
    Component* c = component_at(*v, position);
    if (!c || c->rank() != 0)
        return errInvalidInteger;
    if (c->type->index() != type)
        return errTypeMismatch;
    if (!c->data)
        return errInvalidInteger;
    copy(c->data, 1, 0);
    return success;
}

// Walks a box of the component run by run (its bounds were checked against the sizes).
int walk(MultiIterator& it, const RunCopy& copy)
{
    std::size_t pos = 0;
    if (!it.valid())
        return errInvalidInteger;
    while (!it.atEnd()) {
        const std::size_t run = it.runLength();
        void* e = it.element();
        if (!e)
            return errInvalidInteger;
        copy(e, run, pos);
        pos += run;
        it.nextRun();
    }
    return success;
}

// Storage-order bounds of a caller's range, checked against the sizes of the dimensions they
// fall on (dims[k] is the variable dimension of storage position k).
bool range_bounds(const Variable& v, int r, const int* first, const int* count, const std::vector<std::size_t>& dims,
                  std::vector<unsigned>& lo, std::vector<unsigned>& hi)
{
    lo.assign(static_cast<std::size_t>(r), 0);
    hi.assign(static_cast<std::size_t>(r), 0);
    for (int i = 0; i < r; ++i) {
        const int k = r - 1 - i;
        const long long f = first[i], n = count[i];
        if (f < 1 || n < 1 || f - 1 + n > static_cast<long long>(v.sizes[dims[k]]))
            return false;
        lo[k] = static_cast<unsigned>(f - 1);
        hi[k] = static_cast<unsigned>(f - 1 + n);
    }
    return true;
}

int range_access(int handle, const std::string& name, int position, int rank, const int* first, const int* count,
                 int type, const RunCopy& copy)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(handle, name, v))
        return rc;
    Component* c = component_at(*v, position);
    if (!c || rank < 0 || static_cast<std::size_t>(rank) != v->rank())
        return errInvalidInteger;
    if (c->type->index() != type)
        return errTypeMismatch;
    if (c->rank() != v->rank())
        return errInvalidInteger;  // own dimensions have no range here
    std::vector<std::size_t> dims(static_cast<std::size_t>(rank));
    for (int k = 0; k < rank; ++k)
        dims[k] = static_cast<std::size_t>(k);
    std::vector<unsigned> lo, hi;
    if (!range_bounds(*v, rank, first, count, dims, lo, hi))
        return errInvalidInteger;
    MultiIterator it(*v, &lo, &hi, &lo, *c);
    return walk(it, copy);
}

int domain_access(int handle, const std::string& name, int position, int rank, const char* domains,
                  const int* domain_lens, int domain_width, const int* first, const int* count, int type,
                  const RunCopy& copy)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(handle, name, v))
        return rc;
    Component* c = component_at(*v, position);
    if (!c || rank < 0 || static_cast<std::size_t>(rank) != v->rank())
        return errInvalidInteger;
    std::vector<std::string> names(static_cast<std::size_t>(rank));
    for (int i = 0; i < rank; ++i)
        names[rank - 1 - i] = flat::listText(domains, domain_lens, i, domain_width);
    if (c->type->index() != type)
        return errTypeMismatch;
    if (c->rank() != v->rank())
        return errInvalidInteger;
    std::vector<std::size_t> dims(static_cast<std::size_t>(rank));
    std::vector<bool> seen(static_cast<std::size_t>(rank), false);
    for (int k = 0; k < rank; ++k) {
        const int d = v->findDomain(names[k]);
        if (d < 0 || d >= rank)
            return errNoDomain;
        if (seen[d])
            return errInvalidInteger;  // one dimension named twice
        seen[d] = true;
        dims[k] = static_cast<std::size_t>(d);
    }
    std::vector<unsigned> lo, hi;
    if (!range_bounds(*v, rank, first, count, dims, lo, hi))
        return errInvalidInteger;
    DomainIterator it(*v, names, lo, hi, lo, static_cast<std::size_t>(c->index));
    return walk(it, copy);
}

// How the caller holds each type, and the conversion between caller and stored element.
template <class Stored, class Caller>
struct Plain {
    static void put(Stored* dst, const Caller* src, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<Stored>(src[i]);
    }
    static void get(Caller* dst, const Stored* src, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<Caller>(src[i]);
    }
};

struct BoolFlags {
    static void put(std::uint8_t* dst, const std::int32_t* src, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = src[i] != 0 ? 1 : 0;
    }
    static void get(std::int32_t* dst, const std::uint8_t* src, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = src[i] != 0 ? 1 : 0;
    }
};

template <class Stored, class Caller, class Conv>
RunCopy putter(const Caller* values)
{
    return [values](void* e, std::size_t n, std::size_t pos) { Conv::put(static_cast<Stored*>(e), values + pos, n); };
}

template <class Stored, class Caller, class Conv>
RunCopy getter(Caller* values)
{
    return [values](void* e, std::size_t n, std::size_t pos) {
        Conv::get(values + pos, static_cast<const Stored*>(e), n);
    };
}

}  // namespace

// NAME(var, len): how the member reads the variable name (exact length or up to its NUL).
#define ZORAL_EDI_VALUES(T, CALLER, STORED, CONV, INDEX, NAME)                                                    \
    int edi_put_##T##_value(const int* folder, const char* var, const int* component, const CALLER* value,        \
                            int var_len)                                                                          \
    {                                                                                                             \
        return single_value(*folder, flat::text(var, var_len), *component, INDEX,                                 \
                            putter<STORED, CALLER, CONV>(value));                                                 \
    }                                                                                                             \
    int edi_get_##T##_value(const int* folder, const char* var, const int* component, CALLER* value, int var_len) \
    {                                                                                                             \
        return single_value(*folder, flat::text(var, var_len), *component, INDEX,                                 \
                            getter<STORED, CALLER, CONV>(value));                                                 \
    }                                                                                                             \
    int edi_put_##T##_array(const int* folder, const char* var, const int* component, const int* rank,            \
                            const int* first, const int* count, const CALLER* values, int var_len)                \
    {                                                                                                             \
        return range_access(*folder, NAME(var, var_len), *component, *rank, first, count, INDEX,                  \
                            putter<STORED, CALLER, CONV>(values));                                                \
    }                                                                                                             \
    int edi_get_##T##_array(const int* folder, const char* var, const int* component, const int* rank,            \
                            const int* first, const int* count, CALLER* values, int var_len)                      \
    {                                                                                                             \
        return range_access(*folder, NAME(var, var_len), *component, *rank, first, count, INDEX,                  \
                            getter<STORED, CALLER, CONV>(values));                                                \
    }                                                                                                             \
    int edi_put_##T##_domain(const int* folder, const char* var, const int* component, const int* rank,           \
                             const char* domains, const int* domain_lens, const int* first, const int* count,     \
                             const CALLER* values, int var_len, int domain_width)                                 \
    {                                                                                                             \
        return domain_access(*folder, NAME(var, var_len), *component, *rank, domains, domain_lens, domain_width,  \
                             first, count, INDEX, putter<STORED, CALLER, CONV>(values));                          \
    }                                                                                                             \
    int edi_get_##T##_domain(const int* folder, const char* var, const int* component, const int* rank,           \
                             const char* domains, const int* domain_lens, const int* first, const int* count,     \
                             CALLER* values, int var_len, int domain_width)                                       \
    {                                                                                                             \
        return domain_access(*folder, NAME(var, var_len), *component, *rank, domains, domain_lens, domain_width,  \
                             first, count, INDEX, getter<STORED, CALLER, CONV>(values));                          \
    }

using CFloat = std::complex<float>;
using CDouble = std::complex<double>;
using PlainInt = Plain<std::int32_t, std::int32_t>;
using PlainChar = Plain<std::int8_t, char>;
using PlainFloat = Plain<float, float>;
using PlainDouble = Plain<double, double>;
using PlainComplex = Plain<CFloat, CFloat>;
using PlainDcomplex = Plain<CDouble, CDouble>;
ZORAL_EDI_VALUES(int, std::int32_t, std::int32_t, PlainInt, typeInt, flat::nulText)
ZORAL_EDI_VALUES(bool, std::int32_t, std::uint8_t, BoolFlags, typeBool, flat::nulText)
ZORAL_EDI_VALUES(char, char, std::int8_t, PlainChar, typeChar, flat::nulText)
ZORAL_EDI_VALUES(float, float, float, PlainFloat, typeFloat, flat::nulText)
ZORAL_EDI_VALUES(double, double, double, PlainDouble, typeDouble, flat::nulText)
ZORAL_EDI_VALUES(complex, CFloat, CFloat, PlainComplex, typeComplex, flat::text)
ZORAL_EDI_VALUES(dcomplex, CDouble, CDouble, PlainDcomplex, typeDcomplex, flat::text)
#undef ZORAL_EDI_VALUES

// ---- strings ---------------------------------------------------------------------------------

namespace {

RunCopy string_putter(const char* texts, const int* lens, int width)
{
    return [=](void* e, std::size_t n, std::size_t pos) {
        auto* s = static_cast<std::string*>(e);
        for (std::size_t i = 0; i < n; ++i)
            s[i] = flat::listText(texts, lens, static_cast<int>(pos + i), width);
    };
}

RunCopy string_getter(char* texts, int* lens, int width, int& longest)
{
    return [=, &longest](void* e, std::size_t n, std::size_t pos) {
        const auto* s = static_cast<const std::string*>(e);
        for (std::size_t i = 0; i < n; ++i)
            flat::putListText(s[i], texts, lens, static_cast<int>(pos + i), width, longest);
    };
}

}  // namespace

int edi_put_string_value(const int* folder, const char* var, const int* component, const char* text, int var_len,
                         int text_len)
{
    const std::string value = flat::text(text, text_len);
    return single_value(*folder, flat::text(var, var_len), *component, typeString,
                        [&](void* e, std::size_t, std::size_t) { *static_cast<std::string*>(e) = value; });
}

int edi_get_string_value(const int* folder, const char* var, const int* component, char* buffer, int* text_len,
                         int var_len, int buffer_len)
{
    bool cut = false;
    const int rc =
        single_value(*folder, flat::text(var, var_len), *component, typeString, [&](void* e, std::size_t, std::size_t) {
            cut = flat::putText(*static_cast<const std::string*>(e), buffer, buffer_len, text_len);
        });
    return rc != success ? rc : (cut ? 1 : 0);
}

int edi_put_string_array(const int* folder, const char* var, const int* component, const int* rank, const int* first,
                         const int* count, const char* texts, const int* text_lens, int var_len, int width)
{
    return range_access(*folder, flat::text(var, var_len), *component, *rank, first, count, typeString,
                        string_putter(texts, text_lens, width));
}

int edi_get_string_array(const int* folder, const char* var, const int* component, const int* rank, const int* first,
                         const int* count, char* texts, int* text_lens, int* longest, int var_len, int width)
{
    int cut = 0;
    const int rc = range_access(*folder, flat::text(var, var_len), *component, *rank, first, count, typeString,
                                string_getter(texts, text_lens, width, cut));
    *longest = cut;
    return rc != success ? rc : (cut ? 1 : 0);
}

int edi_put_string_domain(const int* folder, const char* var, const int* component, const int* rank,
                          const char* domains, const int* domain_lens, const int* first, const int* count,
                          const char* texts, const int* text_lens, int var_len, int domain_width, int width)
{
    return domain_access(*folder, flat::text(var, var_len), *component, *rank, domains, domain_lens, domain_width,
                         first, count, typeString, string_putter(texts, text_lens, width));
}

int edi_get_string_domain(const int* folder, const char* var, const int* component, const int* rank,
                          const char* domains, const int* domain_lens, const int* first, const int* count, char* texts,
                          int* text_lens, int* longest, int var_len, int domain_width, int width)
{
    int cut = 0;
    const int rc = domain_access(*folder, flat::text(var, var_len), *component, *rank, domains, domain_lens,
                                 domain_width, first, count, typeString, string_getter(texts, text_lens, width, cut));
    *longest = cut;
    return rc != success ? rc : (cut ? 1 : 0);
}
