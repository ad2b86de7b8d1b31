// edx_naming.cpp — names of new result variables (proposals, free names, composed names), the
// layout of a registry class with what it inherits, and the update of a slice of a double vector.
#include <cctype>

#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {
namespace {

constexpr int kNameLength = EDX_NAME_LENGTH;

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string two_digits(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

void illegal_proposal(const std::string& proposal)
{
    EDX_ADD_MESSAGE("Illegal varaible name proposed for data set " + proposal);
}

}  // namespace

int EDX_PROPOSE_NAME(std::string_view proposal_in, std::string_view class_name, std::string& name, bool next)
{
    const std::string proposal = trim_right(proposal_in);
    const std::string stem = edx_variable_name(EDX_CLASS_INDEX(class_name));
    const int length = static_cast<int>(proposal.size() + stem.size());
    if (length < 2) {
        illegal_proposal(proposal);
        return -1;
    }
    std::string counter;
    if (next) {
        const std::string current = trim_right(name);
        if (current.size() < 2) {
            illegal_proposal(proposal);
            return -1;
        }
        const std::string base = proposal.empty() ? "Var" : proposal;
        int value = 1;
        if (current.compare(0, base.size(), base) == 0 && current.size() >= base.size() + 2 &&
            is_digit(current[base.size()]) && is_digit(current[base.size() + 1]))
            value = 10 * (current[base.size()] - '0') + (current[base.size() + 1] - '0') + 1;
        if (value > 99) {  // the counter has two digits: every numbered name is taken
            EDX_ADD_MESSAGE("No free variable name left for data set " + proposal);
            return -1;
        }
        counter = two_digits(value);
    }
    if (static_cast<int>(counter.size()) + length + 1 > kNameLength) {
        EDX_ADD_MESSAGE("Varaible name too long!");
        return -2;
    }
    if (!proposal.empty())
        name = proposal + counter + "_" + stem;
    else if (counter.empty())
        name = stem;
    else
        name = "Var" + counter + "_" + stem;
    return 0;
}

int EDX_UNIQUE_NAME(int folder, std::string_view proposal, std::string_view class_name, std::string& name)
{
    if (EDX_PROPOSE_NAME(proposal, class_name, name) != 0)
        return -1;
    for (;;) {
        int rank = 20;
        int sizes[20];
        if (edi_get_sizes(&folder, name.data(), &rank, sizes, static_cast<int>(name.size())) < 0)
            return 0;
        if (EDX_PROPOSE_NAME(proposal, class_name, name, true) != 0)
            return -1;
    }
}

void EDX_NEXT_SUFFIX(std::string& name, std::string& counter)
{
    std::string trimmed = trim_right(name);
    int value = 1;
    const std::size_t n = trimmed.size();
    if (n >= 2 && is_digit(trimmed[n - 2]) && is_digit(trimmed[n - 1])) {
        value = 10 * (trimmed[n - 2] - '0') + (trimmed[n - 1] - '0') + 1;
        trimmed.resize(n - 2);
        name = trimmed;
    }
    counter = two_digits(value);
}

int EDX_COMPOSE_NAME(std::string_view proposal_in, std::string_view word_in, std::string& name, bool next)
{
    const std::string proposal = trim_right(proposal_in), word = trim_right(word_in);
    if (proposal.size() + word.size() < 2) {
        illegal_proposal(proposal);
        return -1;
    }
    std::string counter = "  ";
    if (next) {
        std::string current = trim_right(name);
        if (current.size() < 2) {
            illegal_proposal(proposal);
            return -1;
        }
        EDX_NEXT_SUFFIX(current, counter);
    }
    if (proposal.size() + word.size() + trim_right(counter).size() >= static_cast<std::size_t>(kNameLength)) {
        EDX_ADD_MESSAGE("Varaible name too long!");
        return -2;
    }
    std::string composed = proposal.empty() ? word + counter : proposal + "_" + word + counter;
    for (char& c : composed)
        if (c == ':')
            c = '_';
    name = trim_right(composed);
    return 0;
}

void EDX_CLASS_LAYOUT(int class_code, EdxAttributeList& attributes, EdxComponentList& components)
{
    int index = 0;
    if (EDX_FIND_CLASS(class_code, index) != 0)
        return;
    const std::string& name = edx_name(class_code);
    const std::size_t colon = name.rfind(':');
    if (colon != std::string::npos && colon > 0) {
        const int parent = EDX_CLASS_INDEX(name.substr(0, colon));
        if (parent != 0 && EDX_IS_SUBCLASS(class_code, parent, false))
            EDX_CLASS_LAYOUT(parent, attributes, components);
    }
    const EDX_CLASS& c = edx_class_at(index);
    if (!c.attributes.empty()) {
        if (!attributes)
            attributes.emplace();
        for (const auto& a : c.attributes)
            attributes->push_back(a);
    }
    if (!c.components.empty()) {
        if (!components)
            components.emplace();
        for (const EdxComponent& comp : c.components)
            components->push_back({comp.name, comp.type, comp.optional ? 0 : 1});
    }
}

int EDX_UPDATE_DOUBLE_SLICE(int folder, int n, int first, const double* values, std::string_view name_in)
{
    const std::string name = trim_right(name_in);
    const int nlen = static_cast<int>(name.size());
    if (n < 1 || first < 1) {
        EDX_ADD_MESSAGE("Illegal data for update of " + name);
        return -1;
    }
    int rank = 1, size = 0;
    if (edi_get_sizes(&folder, name.data(), &rank, &size, nlen) < 0) {
        EDX_ADD_MESSAGE("EDI variable" + name + " not found!");
        return -1;
    }
    if (rank != 1 || size < first + n - 1) {
        EDX_ADD_MESSAGE("EDI variable" + name + " wrong size!");
        return -1;
    }
    int count = 1, longest = 0, type = 0, name_length = 0;
    char component_name[EDX_NAME_LENGTH];
    const int rc = edi_get_components(&folder, name.data(), &count, component_name, &name_length, &longest, &type, nlen,
                                      EDX_NAME_LENGTH);
    if (rc < 0) {
        EDX_ADD_MESSAGE(edx_edi_error_text(folder, rc));
        return -1;
    }
    if (type != 8) {
        EDX_ADD_MESSAGE("EDI variable" + name + " wrong type!");
        return -1;
    }
    const int one = 1;
    const int put = edi_put_double_array(&folder, name.c_str(), &one, &one, &first, &n, values, nlen);
    if (put < 0) {
        EDX_ADD_MESSAGE(edx_edi_error_text(folder, put));
        return -1;
    }
    return 0;
}

}  // namespace zoral
