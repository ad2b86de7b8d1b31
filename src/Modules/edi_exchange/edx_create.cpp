// edx_create.cpp — one-call creators of result variables: result-class variables with one unnamed
// component, and the set-up of registry-class variables with their layout.
#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {
namespace {

// Domain names of a creator: used only when one of them is longer than one character.
bool has_domains(const std::vector<std::string>& domains)
{
    // Length is measured after cutting and trimming, so a blank or a one-letter name counts as no
    // domain. One longer name is enough to make the whole list count.
    for (const auto& d : domains)
        if (trim_right(d.substr(0, EDX_NAME_LENGTH)).size() > 1)
            return true;
    return false;
}

// Gives the variable one component with a name of length 0; the blank is only a valid address to
// pass. The type codes used here are 3 for text, 5 for int, 8 for double and 10 for double
// complex, and type must agree with the put routine that follows.
int set_one_component(int handle, const std::string& var, int type)
{
    const int one = 1, empty = 0;
    return edi_set_components(&handle, var.data(), &one, " ", &empty, &type, static_cast<int>(var.size()), 1);
}

// The single domain of a rank-1 creator: the text, else the name of the object, else none.
bool resolve_domain(const std::optional<std::string>& domain, const std::optional<int>& object, std::string& out)
{
    // Clearing first means that with neither argument the result is empty and the variable is
    // created without a domain. A given text wins over the object even when it is blank. Only an
    // object whose name cannot be fetched gives false.
    out.clear();
    if (domain) {
        out = trim_right(*domain);
        return true;
    }
    if (object) {
        int status = 0;
        OM_GET_NAME(*object, out, status);
        if (status != 0)
            return false;
        out = trim_right(out);
    }
    return true;
}

// Start index for writing from the first element on: indices count from 1, so rank 3 gives 1, 1,
// 1. The minimum of one entry keeps the pointer usable for rank 0.
std::vector<int> ones(int rank) { return std::vector<int>(static_cast<std::size_t>(std::max(rank, 1)), 1); }

}  // namespace

// Creates the variable, sets its class and then its single component; the values are left to the
// caller. The order matters because the later steps address the variable by name. A negative
// status comes from the first step that failed, and a variable created before that step is not
// removed here.
void EDX_NEW_VARIABLE(int handle, std::string_view name_in, int class_number, int rank, const int* sizes, int type,
                      const std::vector<std::string>& domains, int& status)
{
    const std::string name = trim_right(name_in);
    const int nlen = static_cast<int>(name.size());
    std::vector<std::string> slots;
    // Surplus names are dropped and missing ones filled with empty text, because the create call
    // is told that there are exactly rank domains. For rank 3 and one name Freq, the slots become
    // Freq and two empty names.
    for (int i = 0; i < rank && i < static_cast<int>(domains.size()); ++i)
        slots.push_back(trim_right(domains[static_cast<std::size_t>(i)].substr(0, EDX_NAME_LENGTH)));
    slots.resize(static_cast<std::size_t>(std::max(rank, 0)));
    if (has_domains(slots)) {
        const EdxTextList list(slots, EDX_NAME_LENGTH);
        status = edi_create_variable_with_domains(&handle, name.data(), &rank, sizes, &rank, list.rows.data(),
                                                  list.lengths.data(), nlen, list.width);
    } else {
        status = edi_create_variable(&handle, name.data(), &rank, sizes, nlen);
    }
    if (status < 0)
        return;
    const std::string_view cls = EDX_RESULT_CLASS(class_number);
    // The class text is a string_view, so its length is passed along and no terminator is relied
    // on.
    status = edi_set_class(&handle, name.data(), cls.data(), nlen, static_cast<int>(cls.size()));
    if (status < 0)
        return;
    status = set_one_component(handle, name, type);
}

namespace {

// Shared path of the creators that write their values in one call. It creates the variable and
// then hands put the trimmed name and a start index of ones. After a failed creation put is not
// called, so status keeps the reason; otherwise status becomes the result of put.
template <typename Put>
void create_and_put(int handle, std::string_view name_in, int class_number, int rank, const int* sizes, int type,
                    const std::vector<std::string>& domains, int& status, Put put)
{
    EDX_NEW_VARIABLE(handle, name_in, class_number, rank, sizes, type, domains, status);
    if (status < 0)
        return;
    const std::string name = trim_right(name_in);
    const std::vector<int> first = ones(rank);
    status = put(name, first.data());
}

}  // namespace

// Stores n complex values as a vector of rank 1, so &n serves both as the size of the dimension
// and as the number of elements written. If the name of the domain object cannot be read, status
// is -1 and the file has not been touched.
void EDX_NEW_DCOMPLEX_VECTOR(int handle, std::string_view name, int class_number, const edx_cplx* values, int n,
                             int& status, std::optional<std::string> domain, std::optional<int> domain_object)
{
    std::string d;
    if (!resolve_domain(domain, domain_object, d)) {
        status = -1;
        return;
    }
    // The lambda captures by reference, which is fine because create_and_put calls it before
    // returning. The two ones are the component number and the rank.
    create_and_put(handle, name, class_number, 1, &n, 10, {d}, status, [&](const std::string& v, const int* first) {
        const int one = 1;
        return edi_put_dcomplex_array(&handle, v.c_str(), &one, &one, first, &n, values, static_cast<int>(v.size()));
    });
}

void EDX_NEW_DOUBLE_VARIABLE(int handle, std::string_view name, int class_number, const double* values, int n,
                             int& status, std::optional<std::string> domain, std::optional<int> domain_object)
{
    std::string d;
    if (!resolve_domain(domain, domain_object, d)) {
        status = -1;
        return;
    }
    // Type 8 and the double put routine belong together: the first declares the component, the
    // second fills it.
    create_and_put(handle, name, class_number, 1, &n, 8, {d}, status, [&](const std::string& v, const int* first) {
        const int one = 1;
        return edi_put_double_array(&handle, v.c_str(), &one, &one, first, &n, values, static_cast<int>(v.size()));
    });
}

void EDX_NEW_INT_VARIABLE(int handle, std::string_view name, int class_number, const int* values, int n, int& status,
                          std::optional<std::string> domain, std::optional<int> domain_object)
{
    std::string d;
    if (!resolve_domain(domain, domain_object, d)) {
        status = -1;
        return;
    }
    // Same path as the other two vectors, with type 5 paired with the integer put routine.
    create_and_put(handle, name, class_number, 1, &n, 5, {d}, status, [&](const std::string& v, const int* first) {
        const int one = 1;
        return edi_put_int_array(&handle, v.c_str(), &one, &one, first, &n, values, static_cast<int>(v.size()));
    });
}

namespace {

// Since R is taken from both arrays, sizes and domain names cannot differ in number. T selects the
// put routine at compile time, but type is a separate argument, so callers must keep the pairs:
// edx_cplx with 10, double with 8 and int with 5.
template <typename T, std::size_t R>
void new_array(int handle, std::string_view name, int class_number, const T* values, const std::array<int, R>& sizes,
               const std::array<std::string, R>& domains, int type, int& status)
{
    const std::vector<std::string> d(domains.begin(), domains.end());
    create_and_put(
        handle, name, class_number, static_cast<int>(R), sizes.data(), type, d, status,
        [&](const std::string& v, const int* first) {
            // The sizes serve as extent and as element count, so the full array is written and
            // values must hold their product: sizes 2 and 3 need 6 elements.
            const int one = 1, rank = static_cast<int>(R);
            const int len = static_cast<int>(v.size());
            if constexpr (std::is_same_v<T, edx_cplx>)
                return edi_put_dcomplex_array(&handle, v.c_str(), &one, &rank, first, sizes.data(), values, len);
            else if constexpr (std::is_same_v<T, double>)
                return edi_put_double_array(&handle, v.c_str(), &one, &rank, first, sizes.data(), values, len);
            else
                return edi_put_int_array(&handle, v.c_str(), &one, &rank, first, sizes.data(), values, len);
        });
}

}  // namespace

void EDX_NEW_DCOMPLEX_MATRIX(int handle, std::string_view name, int class_number, const edx_cplx* values, int size1,
                             int size2, std::string_view domain1, std::string_view domain2, int& status)
{
    // The template arguments are spelled out because R cannot be deduced from the braced lists.
    new_array<edx_cplx, 2>(handle, name, class_number, values, {size1, size2},
                           {std::string(domain1), std::string(domain2)}, 10, status);
}

void EDX_NEW_DCOMPLEX_3D(int handle, std::string_view name, int class_number, const edx_cplx* values,
                         const std::array<int, 3>& sizes, const std::array<std::string, 3>& domains, int& status)
{
    new_array<edx_cplx, 3>(handle, name, class_number, values, sizes, domains, 10, status);
}

void EDX_NEW_DCOMPLEX_4D(int handle, std::string_view name, int class_number, const edx_cplx* values,
                         const std::array<int, 4>& sizes, const std::array<std::string, 4>& domains, int& status)
{
    new_array<edx_cplx, 4>(handle, name, class_number, values, sizes, domains, 10, status);
}

void EDX_NEW_DOUBLE_MATRIX(int handle, std::string_view name, int class_number, const double* values, int size1,
                           int size2, std::string_view domain1, std::string_view domain2, int& status)
{
    new_array<double, 2>(handle, name, class_number, values, {size1, size2},
                         {std::string(domain1), std::string(domain2)}, 8, status);
}

void EDX_NEW_DOUBLE_3D(int handle, std::string_view name, int class_number, const double* values,
                       const std::array<int, 3>& sizes, const std::array<std::string, 3>& domains, int& status)
{
    new_array<double, 3>(handle, name, class_number, values, sizes, domains, 8, status);
}

void EDX_NEW_INT_MATRIX(int handle, std::string_view name, int class_number, const int* values, int size1, int size2,
                        std::string_view domain1, std::string_view domain2, int& status)
{
    new_array<int, 2>(handle, name, class_number, values, {size1, size2}, {std::string(domain1), std::string(domain2)},
                      5, status);
}

// Stores exactly n texts without a domain. Texts beyond n are ignored and missing ones become
// empty: n = 3 with two texts writes those two and one empty entry.
void EDX_NEW_STRING_VECTOR(int handle, std::string_view name, int class_number, const std::vector<std::string>& texts,
                           int n, int& status)
{
    create_and_put(handle, name, class_number, 1, &n, 3, {std::string()}, status,
                   [&](const std::string& v, const int* first) {
                       std::vector<std::string> trimmed;
                       for (int i = 0; i < n && i < static_cast<int>(texts.size()); ++i)
                           trimmed.push_back(trim_right(texts[static_cast<std::size_t>(i)]));
                       trimmed.resize(static_cast<std::size_t>(std::max(n, 0)));
                       // The list owns the character rows and lengths that the put call points
                       // into, so it has to live until that call returns. No width is given here,
                       // so the one the list settled on is passed as list.width.
                       const EdxTextList list(trimmed);
                       const int one = 1;
                       return edi_put_string_array(&handle, v.c_str(), &one, &one, first, &n, list.rows.data(),
                                                   list.lengths.data(), static_cast<int>(v.size()), list.width);
                   });
}

// Writes the whole numbers from first to last, both included: first 3 and last 7 give n = 5 and
// the values 3, 4, 5, 6, 7. The steps are those of EDX_NEW_VARIABLE, done directly because there
// are never domains.
void EDX_NEW_INT_VECTOR(int handle, std::string_view name_in, int class_number, int first, int last, int& status)
{
    const std::string name = trim_right(name_in);
    const int nlen = static_cast<int>(name.size());
    int n = last - first + 1;
    const int rank = 1, one = 1;
    status = edi_create_variable(&handle, name.data(), &rank, &n, nlen);
    if (status < 0)
        return;
    std::vector<int> values(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = first + i;
    const std::string_view cls = EDX_RESULT_CLASS(class_number);
    status = edi_set_class(&handle, name.data(), cls.data(), nlen, static_cast<int>(cls.size()));
    if (status < 0)
        return;
    status = set_one_component(handle, name, 5);
    if (status < 0)
        return;
    // The three ones are the component number, the rank and the start index, in that order.
    status = edi_put_int_array(&handle, name.c_str(), &one, &one, &one, &n, values.data(), nlen);
}

namespace {

// Creates a variable of rank 0, which is why no sizes are passed, with one component for each
// entry of component_classes, named by its result class. Only the names are counted, so types must
// have at least as many entries. The return value is the library status; filling the components is
// left to the caller.
int create_record(int handle, const std::string& name, int class_number, const std::vector<int>& component_classes,
                  const std::vector<int>& types)
{
    const int nlen = static_cast<int>(name.size());
    const int rank = 0;
    int status = edi_create_variable(&handle, name.data(), &rank, nullptr, nlen);
    if (status < 0)
        return status;
    const std::string_view cls = EDX_RESULT_CLASS(class_number);
    status = edi_set_class(&handle, name.data(), cls.data(), nlen, static_cast<int>(cls.size()));
    if (status < 0)
        return status;
    std::vector<std::string> names;
    for (int c : component_classes)
        names.emplace_back(EDX_RESULT_CLASS(c));
    const EdxTextList list(names, EDX_NAME_LENGTH);
    const int count = static_cast<int>(names.size());
    return edi_set_components(&handle, name.data(), &count, list.rows.data(), list.lengths.data(), types.data(), nlen,
                              list.width);
}

}  // namespace

// Stores two doubles and two integers as components 1 to 4 of one record. The type list 8, 8, 5, 5
// fixes that order, so the put calls below have to follow it.
void EDX_NEW_PARAMETER_SET(int handle, std::string_view name_in, int class_number,
                           const std::array<int, 4>& component_classes, double value1, double value2, int value3,
                           int value4, int& status)
{
    const std::string name = trim_right(name_in);
    const int nlen = static_cast<int>(name.size());
    status =
        create_record(handle, name, class_number, {component_classes.begin(), component_classes.end()}, {8, 8, 5, 5});
    if (status < 0)
        return;
    // The library takes component numbers by address, hence the named constants. Each value is
    // written only if the one before it succeeded, so status shows the first failure.
    const int c1 = 1, c2 = 2, c3 = 3, c4 = 4;
    if ((status = edi_put_double_value(&handle, name.data(), &c1, &value1, nlen)) < 0)
        return;
    if ((status = edi_put_double_value(&handle, name.data(), &c2, &value2, nlen)) < 0)
        return;
    if ((status = edi_put_int_value(&handle, name.data(), &c3, &value3, nlen)) < 0)
        return;
    status = edi_put_int_value(&handle, name.data(), &c4, &value4, nlen);
}

void EDX_NEW_DOUBLE_RECORD(int handle, std::string_view name_in, int class_number, int n, const int* component_classes,
                           const double* values, int& status)
{
    // Checking first matters because component_classes + n is used as the end of a range and n as
    // a vector size; a negative n would break both.
    if (n < 1) {
        status = -1;
        return;
    }
    const std::string name = trim_right(name_in);
    const int nlen = static_cast<int>(name.size());
    status = create_record(handle, name, class_number, std::vector<int>(component_classes, component_classes + n),
                           std::vector<int>(static_cast<std::size_t>(n), 8));
    if (status < 0)
        return;
    // Components count from 1 but the array from 0, so component 3 receives values[2]. Each
    // component is a single double of the type declared above.
    for (int c = 1; c <= n; ++c)
        if ((status = edi_put_double_value(&handle, name.data(), &c, &values[c - 1], nlen)) < 0)
            return;
}

// ---- Registry-class set-up -------------------------------------------------------------------------

int EDX_SETUP_VARIABLE(int handle, std::string_view proposal, int class_code, int rank, const int* sizes, int& record,
                       std::string& name, std::optional<int> domain_count, const std::vector<std::string>* domain_names)
{
    // Messages are added to those already pending, not put in their place, and are cut to
    // EDX_NAME_LENGTH characters.
    auto report = [](const std::string& text) { EDX_ADD_MESSAGE(text.substr(0, EDX_NAME_LENGTH)); };
    int index = 0;
    // Looking up the class first means that an unknown code fails before the file is changed. On
    // success the index found is handed to the caller through record.
    if (EDX_FIND_CLASS(class_code, index) != 0) {
        report("Can't create " + trim_right(name) + " in EDI file");
        return -1;
    }
    record = index;
    const std::string class_name = edx_name(class_code);
    // From here on name, and not proposal, identifies the variable, as the two may differ. Callers
    // must go on with the returned name too.
    if (EDX_UNIQUE_NAME(handle, proposal, class_name, name) != 0)
        return -1;
    const int nlen = static_cast<int>(name.size());
    int rc = 0;
    // Domains are attached only when both optional arguments are given. The count passed on is the
    // number of names really collected: a domain_count of 4 with three names gives m = 3.
    if (domain_count && domain_names) {
        std::vector<std::string> trimmed;
        for (int i = 0; i < *domain_count && i < static_cast<int>(domain_names->size()); ++i)
            trimmed.push_back(trim_right((*domain_names)[static_cast<std::size_t>(i)]));
        const EdxTextList list(trimmed, EDX_NAME_LENGTH);
        const int m = static_cast<int>(trimmed.size());
        rc = edi_create_variable_with_domains(&handle, name.data(), &rank, sizes, &m, list.rows.data(),
                                              list.lengths.data(), nlen, list.width);
    } else {
        rc = edi_create_variable(&handle, name.data(), &rank, sizes, nlen);
    }
    if (rc < 0) {
        report("Can't create " + name + " in EDI file");
        return -1;
    }
    // The class is stored under its registry name, the same text that EDX_GET_CLASS_VARIABLES
    // compares when it looks for variables of a class.
    if (edi_set_class(&handle, name.data(), class_name.data(), nlen, static_cast<int>(class_name.size())) < 0) {
        report("Can't set class for " + name);
        return -1;
    }
    EdxAttributeList attributes;
    EdxComponentList components;
    EDX_CLASS_LAYOUT(class_code, attributes, components);
    // Attributes and components are both optional in a layout, and an absent list skips its step.
    // Attribute names and values are held as codes and written as their registry names, so
    // check_attribute can turn them back into codes.
    if (attributes) {
        std::vector<std::string> names, values;
        for (const auto& [n, v] : *attributes) {
            names.push_back(edx_name(n));
            values.push_back(edx_name(v));
        }
        // Both lists are filled in the same loop, so entry i of one belongs to entry i of the
        // other and the single count m covers both.
        const EdxTextList nl(names, EDX_NAME_LENGTH), vl(values, EDX_NAME_LENGTH);
        const int m = static_cast<int>(names.size());
        if (edi_set_attributes(&handle, name.data(), &m, nl.rows.data(), nl.lengths.data(), vl.rows.data(),
                               vl.lengths.data(), nlen, nl.width, vl.width) < 0) {
            report("Can't set attribute for " + name);
            return -1;
        }
    }
    if (components) {
        std::vector<std::string> names;
        std::vector<int> types;
        // In each row the first number is the code of the component name and the second its
        // element type.
        for (const auto& row : *components) {
            names.push_back(edx_name(row[0]));
            types.push_back(row[1]);
        }
        const EdxTextList nl(names, EDX_NAME_LENGTH);
        const int k = static_cast<int>(names.size());
        if (edi_set_components(&handle, name.data(), &k, nl.rows.data(), nl.lengths.data(), types.data(), nlen,
                               nl.width) < 0) {
            report("Can't specify components for " + name);
            return -1;
        }
    }
    return 0;
}

// Creates a vector of full length n but writes only count elements, starting at the index first,
// which counts from 1. The values array holds just the slice, so its first element lands at index
// first.
int EDX_NEW_DOUBLE_SLICE(int handle, std::string_view proposal, int class_code, int n, int count, int first,
                         const double* values, std::string& name)
{
    // The slice must lie inside the vector. For n = 10 and first = 4, count 7 ends at 4 + 7 - 1 =
    // 10 and passes, while count 8 would end at 11 and is refused before anything is created.
    if (n < 1 || count < 1 || first < 1 || first > n || first + count - 1 > n) {
        EDX_ADD_MESSAGE("Illegal data for new double vector of class " + edx_name(class_code));
        return -1;
    }
    int record = 0;
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, 1, &n, record, name) != 0)
        return -1;
    const int one = 1;
    if (edi_put_double_array(&handle, name.c_str(), &one, &one, &first, &count, values, static_cast<int>(name.size())) <
        0) {
        EDX_ADD_MESSAGE("Can't set components for " + name);
        return -1;
    }
    return 0;
}

}  // namespace zoral
