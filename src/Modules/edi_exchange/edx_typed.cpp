// edx_typed.cpp — typed writers: one registry-class variable created and filled in one call
// (complex arrays and slices, double axes and multi-component arrays, string lists, reference sets).
#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {
namespace {

// Each writer below has EDX_SETUP_VARIABLE create one variable of a registry class and then fills
// it with an edi call, using the name that setup returned. Where a writer checks its own data, it
// does so before setup, so refused data create no variable. The writers return 0 on success and -1
// on failure. A refusal or a failed fill adds a message, while a failed setup returns without a
// message from here.
void add_message(const std::string& text) { EDX_ADD_MESSAGE(text.substr(0, EDX_NAME_LENGTH)); }

// Tests a slice counted from 1 against the declared size. With size 10 and first 8, a count of 3
// ends at 8 + 3 - 1 = 10 and passes, while a count of 4 ends at 11 and is refused.
bool valid_box(int size, int count, int first)
{
    return size >= 1 && count >= 1 && first >= 1 && first <= size && first + count - 1 <= size;
}

}  // namespace

int EDX_NEW_DCOMPLEX_ARRAY(int handle, std::string_view proposal, int class_code, int rank, const int* sizes,
                           const int* counts, const int* firsts, const edx_cplx* values, std::string& name,
                           std::optional<int> domain_count, const std::vector<std::string>* domain_names)
{
    // A rank below 1 clears ok at once, so the three arrays are not read then, and the first bad
    // dimension ends the loop.
    bool ok = rank >= 1;
    for (int i = 0; ok && i < rank; ++i)
        ok = valid_box(sizes[i], counts[i], firsts[i]);
    // A name list shorter than the domain count is refused here; a longer one passes.
    if (ok && domain_count && domain_names)
        ok = static_cast<int>(domain_names->size()) >= *domain_count;
    if (!ok) {
        add_message("Illegal data for new dcomplex 5d array of class " + edx_name(class_code));
        return -1;
    }
    int record = 0;
    // Domains count as given when both the number and the names are there. If one is missing the
    // other is ignored, and setup receives neither.
    const bool with_domains = domain_count && domain_names;
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, rank, sizes, record, name,
                           with_domains ? domain_count : std::nullopt, with_domains ? domain_names : nullptr) != 0)
        return -1;
    const int one = 1;
    if (edi_put_dcomplex_array(&handle, name.c_str(), &one, &rank, firsts, counts, values,
                               static_cast<int>(name.size())) < 0) {
        add_message("Can't set components for " + name);
        return -1;
    }
    return 0;
}

// The variable is created with the full size, but just the slice is filled: size 100, first 11 and
// count 10 write elements 11 to 20 from the start of values.
int EDX_NEW_DCOMPLEX_SLICE(int handle, std::string_view proposal, int class_code, int size, int count, int first,
                           const edx_cplx* values, std::string& name)
{
    if (!valid_box(size, count, first)) {
        add_message("Illegal data for new dcomplex vector of class " + edx_name(class_code));
        return -1;
    }
    int record = 0;
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, 1, &size, record, name) != 0)
        return -1;
    const int one = 1;
    // The edi call takes its numbers by address, hence the constant one, which serves here both as
    // the component number and as the rank.
    if (edi_put_dcomplex_array(&handle, name.c_str(), &one, &one, &first, &count, values,
                               static_cast<int>(name.size())) < 0) {
        add_message("Can't set components for " + name);
        return -1;
    }
    return 0;
}

// Fills the variable with n evenly spaced points from start to end. For n = 5, start 0 and end 2
// the step is 2 / 4, which gives 0, 0.5, 1, 1.5 and 2.
int EDX_NEW_DOUBLE_AXIS(int handle, std::string_view proposal, int class_code, int n, double start, double end,
                        std::string& name)
{
    if (n < 1) {
        // The class name is looked up for codes from 1 upwards; with a lower code the message ends
        // without a name.
        add_message("Illegal data for new double vector of class " + (class_code >= 1 ? edx_name(class_code) : ""));
        return -1;
    }
    // With n = 1 the loop below does not run, so there is no division by n - 1 = 0, and the single
    // point is start, whatever end is.
    std::vector<double> values(static_cast<std::size_t>(n), start);
    for (int i = 1; i < n; ++i)
        values[static_cast<std::size_t>(i)] = start + i * (end - start) / (n - 1);
    int record = 0;
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, 1, &n, record, name) != 0)
        return -1;
    const int one = 1;
    if (edi_put_double_array(&handle, name.c_str(), &one, &one, &one, &n, values.data(),
                             static_cast<int>(name.size())) < 0) {
        add_message("Can't set components for " + name);
        return -1;
    }
    return 0;
}

// The values lie component after component, n numbers each. With n = 100, component 3 starts at
// offset (3 - 1) * 100 = 200, so the caller must supply ncomp * n numbers.
int EDX_NEW_DOUBLE_ARRAY(int handle, std::string_view proposal, int class_code, int ncomp, int n, const double* values,
                         std::string& name)
{
    int record = 0;
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, 1, &n, record, name) != 0)
        return -1;
    const int one = 1;
    // If n is below 1 and setup accepts it, nothing is written and the result is still 0. A
    // component that fails ends the loop, with the earlier ones already written.
    for (int c = 1; c <= ncomp && n >= 1; ++c)
        if (edi_put_double_array(&handle, name.c_str(), &c, &one, &one, &n,
                                 values + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(n),
                                 static_cast<int>(name.size())) < 0) {
            add_message("Can't set components for " + name);
            return -1;
        }
    return 0;
}

// The class decides where the texts come from. If it has fixed values, their names are written and
// count_in, first_in and strings are ignored; otherwise all four optional arguments are required.
int EDX_NEW_STRING_LIST(int handle, std::string_view proposal, int class_code, std::string& name,
                        std::optional<int> size_in, std::optional<int> count_in, std::optional<int> first_in,
                        const std::vector<std::string>* strings)
{
    const std::string word = edx_name(class_code);
    int index = 0;
    if (EDX_FIND_CLASS(class_code, index) != 0) {
        add_message("Illegal data for new string vector of class " + word);
        return -1;
    }
    const std::vector<int>& fixed = edx_class_at(index).fixed_values;
    int size = 0, count = 0, first = 1;
    std::vector<std::string> texts;
    if (!fixed.empty()) {
        // Without size_in the whole fixed list is used. For a class with 6 fixed values, size_in =
        // 4 takes the first four.
        size = size_in.value_or(static_cast<int>(fixed.size()));
        // The list holds fixed values only: asking for more than the class has is refused.
        if (size < 1 || size > static_cast<int>(fixed.size())) {
            add_message("Illegal data for new string vector of class " + word);
            return -1;
        }
        count = size;
        for (int i = 0; i < size; ++i)
            texts.push_back(edx_name(fixed[static_cast<std::size_t>(i)]));
    } else {
        if (!size_in || !count_in || !first_in || !strings) {
            add_message("Missing data for new string vector of class " + word);
            return -1;
        }
        size = *size_in;
        count = *count_in;
        first = *first_in;
        // first is a position in the variable, not in strings. With size 10, first 4 and count 3,
        // strings[0] to strings[2] go to elements 4 to 6, and further strings are ignored.
        if (!valid_box(size, count, first) || static_cast<int>(strings->size()) < count) {
            add_message("Illegal data for new string vector of class " + word);
            return -1;
        }
        for (int i = 0; i < count; ++i)
            texts.push_back(trim_right((*strings)[static_cast<std::size_t>(i)]));
    }
    int record = 0;
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, 1, &size, record, name) != 0)
        return -1;
    // The edi call gets pointers into this object, so it has to be a named local that lives until
    // the call returns.
    const EdxTextList list(texts);
    const int one = 1;
    if (edi_put_string_array(&handle, name.c_str(), &one, &one, &first, &count, list.rows.data(), list.lengths.data(),
                             static_cast<int>(name.size()), list.width) < 0) {
        add_message("Can't set components for " + name);
        return -1;
    }
    return 0;
}

int EDX_NEW_REFERENCE_SET(int handle, std::string_view proposal, int class_code,
                          const std::vector<std::string>& references, int n, std::string& name)
{
    int record = 0;
    // Rank 0 with no sizes: a reference set has no dimensions of its own.
    if (EDX_SETUP_VARIABLE(handle, proposal, class_code, 0, nullptr, record, name) != 0)
        return -1;
    std::vector<std::string> refs;
    // n is capped by the length of the list, so a larger n is no error. With n at 0 or below, the
    // call that follows is still made, with a count of 0.
    for (int i = 0; i < n && i < static_cast<int>(references.size()); ++i)
        refs.push_back(trim_right(references[static_cast<std::size_t>(i)]));
    const EdxTextList list(refs);
    const int count = static_cast<int>(refs.size());
    if (edi_set_component_references(&handle, name.data(), &count, list.rows.data(), list.lengths.data(),
                                     static_cast<int>(name.size()), list.width) < 0) {
        add_message("Can't set references for " + name);
        return -1;
    }
    return 0;
}

}  // namespace zoral
