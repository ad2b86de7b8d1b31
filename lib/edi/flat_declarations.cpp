// flat_declarations.cpp — flat interface: variables, classes, attributes, components and sizes.
#include <set>

#include "edi_flat.h"
#include "flat_common.h"

using namespace EDI;

namespace {

// Storage dimension n-1-i for element i, n = min(capacity, rank): with a short capacity the
// caller gets its last dimensions. Returns true when the capacity was too small.
bool put_sizes(const std::vector<unsigned>& storage, int* rank, int* sizes)
{
    const int r = static_cast<int>(storage.size());
    const int capacity = *rank;
    const int n = std::max(0, std::min(capacity, r));
    for (int i = 0; i < n; ++i)
        sizes[i] = static_cast<int>(storage[n - 1 - i]);
    *rank = r;
    return capacity < r;
}

// The components of one level: the top level for parent 0, else the members of flat position
// parent. Null when parent lies outside the flat list.
std::vector<Component*>* level_of(Variable& v, int parent, std::vector<Component*>& out)
{
    out.clear();
    if (parent == 0) {
        for (auto& c : v.topLevel)
            out.push_back(c.get());
        return &out;
    }
    if (parent < 0 || static_cast<std::size_t>(parent) > v.componentCount())
        return nullptr;
    for (auto& m : v.component(parent - 1).members)
        out.push_back(m.get());
    return &out;
}

}  // namespace

int edi_create_variable(const int* folder, const char* name, const int* rank, const int* sizes, int name_len)
{
    Folder* f = flat::folderFromHandle(*folder);
    if (!f)
        return errInvalidDescriptor;
    const int r = *rank;
    if (r < 0)
        return errInvalidInteger;
    for (int i = 0; i < r; ++i)
        if (sizes[i] < 0)
            return errInvalidInteger;
    const std::string n = flat::text(name, name_len);
    FolderEntry* e = f->find(n);
    if (e && !dynamic_cast<Variable*>(e))
        return errEntryExists;
    Variable* v = e ? static_cast<Variable*>(e) : f->createVariable(n);
    if (!v)
        return errCannotCreate;
    v->setRank(static_cast<std::size_t>(r));
    for (int k = 0; k < r; ++k)
        v->setSize(static_cast<std::size_t>(k), static_cast<unsigned>(sizes[r - 1 - k]));
    return success;
}

int edi_create_variable_with_domains(const int* folder, const char* name, const int* rank, const int* sizes,
                                     const int* domain_count, const char* domains, const int* domain_lens, int name_len,
                                     int domain_width)
{
    if (*domain_count < 0)
        return errInvalidInteger;
    const int rc = edi_create_variable(folder, name, rank, sizes, name_len);
    if (rc != success)
        return rc;
    Variable* v = nullptr;
    flat::findVariable(*folder, flat::text(name, name_len), v);
    const int r = *rank, m = *domain_count;
    v->domainReferences.clear();
    if (m == 0)
        return success;
    v->domainReferences.assign(static_cast<std::size_t>(std::max(r, m)), std::string());
    for (int i = 0; i < std::min(r, m); ++i)
        v->domainReferences[r - 1 - i] = flat::listText(domains, domain_lens, i, domain_width);
    for (int i = r; i < m; ++i)
        v->domainReferences[i] = flat::listText(domains, domain_lens, i, domain_width);
    return success;
}

int edi_list_variables(const int* folder, int* count, char* names, int* lengths, int* longest, int width)
{
    const Folder* f = flat::folderFromHandle(*folder);
    if (!f)
        return errInvalidDescriptor;
    const int capacity = *count;
    int n = 0, cut = 0;
    for (const auto& [key, entry] : f->entries) {
        if (!dynamic_cast<const Variable*>(entry.get()))
            continue;
        if (n < capacity)
            flat::putListText(key, names, lengths, n, width, cut);
        ++n;
    }
    *count = n;
    *longest = cut;
    return (cut != 0 || capacity < n) ? 1 : 0;
}

int edi_rename_entry(const int* folder, const char* old_name, const char* new_name, int old_len, int new_len)
{
    Folder* f = flat::folderFromHandle(*folder);
    if (!f)
        return errInvalidDescriptor;
    return f->renameEntry(flat::text(old_name, old_len), flat::text(new_name, new_len));
}

int edi_delete_entries(const int* folder, const int* count, const char* names, const int* lengths, int width)
{
    Folder* f = flat::folderFromHandle(*folder);
    if (!f)
        return errInvalidDescriptor;
    std::set<std::string> doomed;  // a name given twice is removed once
    for (int i = 0; i < *count; ++i) {
        std::string n = flat::listText(names, lengths, i, width);
        if (!f->find(n))
            return errNoEntry;  // checked first: nothing is deleted
        doomed.insert(std::move(n));
    }
    for (const std::string& n : doomed)
        f->removeEntry(f->entries.find(n));
    return success;
}

int edi_set_class(const int* folder, const char* var, const char* class_name, int var_len, int class_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    v->className = flat::text(class_name, class_len);
    return success;
}

int edi_get_class(const int* folder, const char* var, char* class_name, int* class_len, int var_len, int buffer_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    return flat::putText(v->className, class_name, buffer_len, class_len) ? 1 : 0;
}

int edi_set_attributes(const int* folder, const char* var, const int* count, const char* names, const int* name_lens,
                       const char* values, const int* value_lens, int var_len, int name_width, int value_width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    for (int i = 0; i < *count; ++i)
        v->attributes[flat::listText(names, name_lens, i, name_width)] =
            flat::listText(values, value_lens, i, value_width);
    return success;
}

int edi_add_attribute(const int* folder, const char* var, const char* attribute, const char* value, int var_len,
                      int attribute_len, int value_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const bool added = v->attributes.emplace(flat::text(attribute, attribute_len), flat::text(value, value_len)).second;
    return added ? success : errEntryExists;
}

int edi_get_attribute(const int* folder, const char* var, const char* attribute, char* value, int* value_len,
                      int var_len, int attribute_len, int buffer_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    auto it = v->attributes.find(flat::text(attribute, attribute_len));
    if (it == v->attributes.end())
        return errNoAttribute;
    return flat::putText(it->second, value, buffer_len, value_len) ? 1 : 0;
}

int edi_list_attributes(const int* folder, const char* var, int* count, char* names, int* name_lens, int* longest_name,
                        char* values, int* value_lens, int* longest_value, int var_len, int name_width, int value_width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int capacity = *count;
    int n = 0, cutName = 0, cutValue = 0;
    for (const auto& [name, value] : v->attributes) {
        if (n < capacity) {
            flat::putListText(name, names, name_lens, n, name_width, cutName);
            flat::putListText(value, values, value_lens, n, value_width, cutValue);
        }
        ++n;
    }
    *count = n;
    *longest_name = cutName;
    *longest_value = cutValue;
    return (cutName || cutValue || capacity < n) ? 1 : 0;
}

int edi_rename_attribute(const int* folder, const char* var, const char* old_name, const char* new_name, int var_len,
                         int old_len, int new_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    return v->renameAttribute(flat::text(old_name, old_len), flat::text(new_name, new_len));
}

int edi_delete_attributes(const int* folder, const char* var, const int* count, const char* names, const int* name_lens,
                          int var_len, int width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    std::set<std::string> doomed;
    for (int i = 0; i < *count; ++i) {
        std::string n = flat::listText(names, name_lens, i, width);
        if (!v->attributes.count(n))
            return errNoAttribute;  // checked first: nothing is deleted
        doomed.insert(std::move(n));
    }
    for (const std::string& n : doomed)
        v->attributes.erase(n);
    return success;
}

int edi_set_components(const int* folder, const char* var, const int* count, const char* names, const int* name_lens,
                       const int* types, int var_len, int name_width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    if (*count < 0)
        return errInvalidInteger;
    v->setComponentCount(static_cast<std::size_t>(*count), -1);
    for (int i = 0; i < *count; ++i) {
        Component& c = v->component(static_cast<std::size_t>(i));
        c.name = flat::listText(names, name_lens, i, name_width);
        // An index without a registered type leaves the type as it is.
        if (const Type* t = Type::byIndex(types[i]))
            c.setType(t);
    }
    return success;
}

int edi_set_component_declarations(const int* folder, const char* var, const int* parent, const int* count,
                                   const char* names, const int* name_lens, const char* units, const int* unit_lens,
                                   const int* types, const char* associations, const int* association_lens,
                                   const char* structures, const int* structure_lens, int var_len, int name_width,
                                   int unit_width, int association_width, int structure_width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int p = *parent;
    if (p < 0 || static_cast<std::size_t>(p) > v->componentCount())
        return errNoComponent;
    if (*count < 0)
        return errInvalidInteger;
    std::vector<Component*> level;
    if (p == 0) {
        v->setComponentCount(static_cast<std::size_t>(*count), -1);
    } else {
        v->component(static_cast<std::size_t>(p - 1)).setMemberCount(static_cast<std::size_t>(*count));
    }
    level_of(*v, p, level);
    for (int i = 0; i < *count && static_cast<std::size_t>(i) < level.size(); ++i) {
        Component& c = *level[i];
        c.name = flat::listText(names, name_lens, i, name_width);
        c.unit = flat::listText(units, unit_lens, i, unit_width);
        if (const Type* t = Type::byIndex(types[i]))
            c.setType(t);
        c.association = flat::listText(associations, association_lens, i, association_width);
        c.structureReference = flat::listText(structures, structure_lens, i, structure_width);
    }
    return success;
}

int edi_get_components(const int* folder, const char* var, int* count, char* names, int* name_lens, int* longest,
                       int* types, int var_len, int name_width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int capacity = *count;
    const int n = static_cast<int>(v->topLevelCount());
    int cut = 0;
    for (int i = 0; i < n && i < capacity; ++i) {
        flat::putListText(v->topLevel[i]->name, names, name_lens, i, name_width, cut);
        types[i] = v->topLevel[i]->type->index();
    }
    *count = n;
    *longest = cut;
    return (cut || capacity < n) ? 1 : 0;
}

int edi_get_component_declarations(const int* folder, const char* var, const int* parent, int* count, char* names,
                                   int* name_lens, int* longest_name, char* units, int* unit_lens, int* longest_unit,
                                   int* types, char* associations, int* association_lens, int* longest_association,
                                   char* structures, int* structure_lens, int* longest_structure, int var_len,
                                   int name_width, int unit_width, int association_width, int structure_width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    std::vector<Component*> level;
    if (!level_of(*v, *parent, level))
        return errNoComponent;
    const int capacity = *count;
    const int n = static_cast<int>(level.size());
    int cutName = 0, cutUnit = 0, cutAssociation = 0, cutStructure = 0;
    for (int i = 0; i < n && i < capacity; ++i) {
        const Component& c = *level[i];
        flat::putListText(c.name, names, name_lens, i, name_width, cutName);
        flat::putListText(c.unit, units, unit_lens, i, unit_width, cutUnit);
        types[i] = c.type->index();
        flat::putListText(c.association, associations, association_lens, i, association_width, cutAssociation);
        flat::putListText(c.structureReference, structures, structure_lens, i, structure_width, cutStructure);
    }
    *count = n;
    *longest_name = cutName;
    *longest_unit = cutUnit;
    *longest_association = cutAssociation;
    *longest_structure = cutStructure;
    return (cutName || cutUnit || cutAssociation || cutStructure || capacity < n) ? 1 : 0;
}

int edi_get_component_positions(const int* folder, const char* var, const int* parent, int* count, int* positions,
                                int var_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    std::vector<Component*> level;
    if (!level_of(*v, *parent, level))
        return errNoComponent;
    v->componentCount();  // numbers the flat list
    const int capacity = *count;
    const int n = static_cast<int>(level.size());
    for (int i = 0; i < n && i < capacity; ++i)
        positions[i] = level[i]->index;
    *count = n;
    return capacity < n ? 1 : 0;
}

int edi_set_component_references(const int* folder, const char* var, const int* count, const char* names,
                                 const int* name_lens, int var_len, int width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    if (*count < 0)
        return errInvalidInteger;
    if (v->componentCount() < static_cast<std::size_t>(*count))
        v->setComponentCount(v->topLevelCount() + (*count - v->componentCount()), -1);
    for (int i = 0; i < *count; ++i)
        v->component(static_cast<std::size_t>(i)).reference = flat::listText(names, name_lens, i, width);
    return success;
}

int edi_get_component_references(const int* folder, const char* var, int* count, char* names, int* name_lens,
                                 int* longest, int var_len, int width)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    const int capacity = *count;
    const int n = static_cast<int>(v->componentCount());
    int cut = 0;
    for (int i = 0; i < n && i < capacity; ++i)
        flat::putListText(v->component(static_cast<std::size_t>(i)).reference, names, name_lens, i, width, cut);
    *count = n;
    *longest = cut;
    return (cut || capacity < n) ? 1 : 0;
}

int edi_set_component_sizes(const int* folder, const char* var, const int* component, const int* inner_rank,
                            const int* sizes, int var_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    if (*component < 1 || static_cast<std::size_t>(*component) > v->componentCount())
        return errNoComponent;
    const int n = *inner_rank;
    if (n < 0)
        return errInvalidInteger;
    for (int i = 0; i < n; ++i)
        if (sizes[i] < 0)
            return errInvalidInteger;
    Component& c = v->component(static_cast<std::size_t>(*component - 1));
    c.setInnerRank(static_cast<std::size_t>(n));
    for (int d = 0; d < n; ++d)
        c.setInnerSize(static_cast<std::size_t>(d), static_cast<unsigned>(sizes[n - 1 - d]));
    return success;
}

int edi_get_component_sizes(const int* folder, const char* var, const int* component, int* rank, int* inner_rank,
                            int* sizes, int var_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    if (*component < 1 || static_cast<std::size_t>(*component) > v->componentCount())
        return errNoComponent;
    const Component& c = v->component(static_cast<std::size_t>(*component - 1));
    std::vector<unsigned> storage = c.outerSizes;
    storage.insert(storage.end(), c.innerSizes.begin(), c.innerSizes.end());
    *inner_rank = static_cast<int>(c.innerRank());
    return put_sizes(storage, rank, sizes) ? 1 : 0;
}

int edi_get_sizes(const int* folder, const char* var, int* rank, int* sizes, int var_len)
{
    Variable* v = nullptr;
    if (const int rc = flat::findVariable(*folder, flat::text(var, var_len), v))
        return rc;
    return put_sizes(v->sizes, rank, sizes) ? 1 : 0;
}
