// flat_domains.cpp — flat interface: domain references, inserting and removing dimensions and slices.
#include "edi_flat.h"
#include "flat_common.h"

using namespace EDI;

int edi_get_domains(const int* folder, const char* var, int* rank, int* sizes, int* domain_count, char* names,
                    int* name_lens, int* longest, int var_len, int width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int capacity = *rank;
    const int r = static_cast<int>(v->rank());
    const int n = std::max(0, std::min(capacity, r));
    for (int i = 0; i < n; ++i)
        sizes[i] = static_cast<int>(v->sizes[n - 1 - i]);
    *rank = r;
    bool cutList = capacity < r;

    const std::vector<std::string>& refs = v->domainReferences;
    const int d = static_cast<int>(refs.size());
    std::vector<const std::string*> out;
    if (d > r) {
        for (int i = 0; i < r; ++i)
            out.push_back(&refs[r - 1 - i]);
        for (int k = r; k < d; ++k)
            out.push_back(&refs[k]);
    } else {
        int j = 0;
        while (j < d && refs[j].empty())
            ++j;  // the caller's last dimensions without a domain
        for (int k = d - 1; k >= j; --k)
            out.push_back(&refs[k]);
    }
    const int domainCapacity = *domain_count;
    int cut = 0;
    for (int i = 0; i < static_cast<int>(out.size()) && i < domainCapacity; ++i)
        flat::putListText(*out[i], names, name_lens, i, width, cut);
    *domain_count = static_cast<int>(out.size());
    *longest = cut;
    cutList = cutList || domainCapacity < static_cast<int>(out.size());
    return (cut || cutList) ? 1 : 0;
}

int edi_check_domains(const int* folder, const char* var, int* rank, int* sizes, int* domain_sizes, int var_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const Folder* f = flat::folderFromHandle(*folder);
    const int capacity = *rank;
    const int r = static_cast<int>(v->rank());
    int result = success;
    for (int k = 0; k < r; ++k) {  // storage order: the caller's last dimension first
        const std::string* ref =
            static_cast<std::size_t>(k) < v->domainReferences.size() ? &v->domainReferences[k] : nullptr;
        const Variable* domain = ref && !ref->empty() ? f->findVariable(*ref) : nullptr;
        const int domainSize = domain && domain->rank() == 1 ? static_cast<int>(domain->sizes[0]) : 0;
        const int i = r - 1 - k;
        if (i < capacity) {
            sizes[i] = static_cast<int>(v->sizes[k]);
            domain_sizes[i] = domainSize;
        }
        int rc = success;
        if (!ref || ref->empty())
            rc = errNoDomain;
        else if (!domain || domain->rank() != 1)
            rc = errNoEntry;
        else if (static_cast<unsigned>(domainSize) != v->sizes[k])
            rc = errInconsistent;
        if (result == success)
            result = rc;
    }
    *rank = r;
    if (result != success)
        return result;
    return capacity < r ? 1 : 0;
}

int edi_find_domain(const int* folder, const char* var, const char* domain, int var_len, int domain_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int k = v->findDomain(flat::text(domain, domain_len));
    if (k < 0)
        return errNoDomain;
    const int r = static_cast<int>(v->rank());
    return k < r ? r - k : k + 1;
}

int edi_rename_domain(const int* folder, const char* var, const char* old_name, const char* new_name, int var_len,
                      int old_len, int new_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int k = v->findDomain(flat::text(old_name, old_len));
    if (k < 0)
        return errNoDomain;
    v->domainReferences[k] = flat::text(new_name, new_len);
    return success;
}

int edi_insert_dimension(const int* folder, const char* var, const int* position, const char* domain, const int* size,
                         int var_len, int domain_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int p = *position;
    const int r = static_cast<int>(v->rank());
    const int d = static_cast<int>(v->domainReferences.size());
    // Every dimension needs its reference slot, so fewer references than dimensions is refused too.
    if (p < 1 || p > d + 1 || *size < 0 || d < r)
        return errInvalidInteger;
    std::vector<std::string>& refs = v->domainReferences;
    const std::string name = flat::text(domain, domain_len);
    v->setRank(static_cast<std::size_t>(r + 1));  // the new dimension is the last, size 1
    if (p <= r + 1) {
        const int s = r + 1 - p;  // storage position of caller dimension p
        refs.insert(refs.begin() + s, name);
        v->moveDimension(static_cast<std::size_t>(r), static_cast<std::size_t>(s));
        v->setSize(static_cast<std::size_t>(s), static_cast<unsigned>(*size));
    } else {
        refs.insert(refs.begin() + (p - 1), name);
        v->moveDimension(static_cast<std::size_t>(r), 0);
        v->setSize(0, static_cast<unsigned>(*size));
        std::rotate(refs.begin(), refs.begin() + r, refs.begin() + r + 1);
    }
    return success;
}

int edi_remove_dimension(const int* folder, const char* var, const char* domain, int var_len, int domain_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int k = v->findDomain(flat::text(domain, domain_len));
    if (k < 0)
        return errNoDomain;
    const int r = static_cast<int>(v->rank());
    std::vector<std::string>& refs = v->domainReferences;
    if (k >= r) {  // an extra reference carries no dimension: only the reference goes
        refs.erase(refs.begin() + k);
        return success;
    }
    v->setSize(static_cast<std::size_t>(k), 1);
    v->moveDimension(static_cast<std::size_t>(k), static_cast<std::size_t>(r - 1));
    refs.erase(refs.begin() + k);
    v->setRank(static_cast<std::size_t>(r - 1));
    return success;
}

namespace {

int slices(const int* folder, const char* var, const int* dimension, const int* position, const int* count, int var_len,
           bool insert)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int r = static_cast<int>(v->rank());
    if (*dimension < 1 || *dimension > r || *count < 0 || *position < 1)
        return errInvalidInteger;
    const auto k = static_cast<std::size_t>(r - *dimension);
    const long long size = v->sizes[k], p = *position - 1, n = *count;
    if (insert) {
        if (p > size || size + n > 0xFFFFFFFFll)
            return errInvalidInteger;
        v->insertSlices(k, static_cast<unsigned>(p), static_cast<unsigned>(n));
    } else {
        if (p + n > size)
            return errInvalidInteger;
        v->removeSlices(k, static_cast<unsigned>(p), static_cast<unsigned>(n));
    }
    return success;
}

}  // namespace

int edi_insert_slices(const int* folder, const char* var, const int* dimension, const int* position, const int* count,
                      int var_len)
{
    return slices(folder, var, dimension, position, count, var_len, true);
}

int edi_remove_slices(const int* folder, const char* var, const int* dimension, const int* position, const int* count,
                      int var_len)
{
    return slices(folder, var, dimension, position, count, var_len, false);
}
