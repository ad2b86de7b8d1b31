// edx_queries.cpp — lookups of EDX classes: code of a name, class of a variable, fixed attribute
// values, sub-classes and space axes; and the class listing.
#include <fstream>
#include <sstream>

#include "base/platform/atomic_file.h"
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "edi/edi_flat.h"
#include "edi_exchange/edx.h"
#include "edi_exchange/edx_internal.h"

namespace zoral {

int EDX_CLASS_CODE(std::string_view name)
{
    // Words compare blank-padded: trailing blanks of the name do not count.
    const std::string wanted = trim_right(name);
    for (int code = 1; code <= EDX_CODE_COUNT; ++code)
        if (edx_code_has_name(code) && edx_name(code) == wanted)
            return code;
    return 0;
}

int EDX_CLASS_INDEX(std::string_view name) { return EDX_CLASS_CODE(name); }

int EDX_CLASS_NAME(int code, std::string& text)
{
    text.assign(EDX_WORD_LENGTH, ' ');
    if (code < 0 || code > EDX_CODE_COUNT)
        return -1;
    const std::string& word = edx_name(code);
    text.replace(0, word.size(), word);
    return 0;
}

int EDX_VARIABLE_CLASS_CODE(int file, std::string_view variable, int& code)
{
    const std::string var = trim_right(variable);
    char buffer[EDX_NAME_LENGTH];
    int length = 0;
    const int rc = edi_get_class(&file, var.data(), buffer, &length, static_cast<int>(var.size()), EDX_NAME_LENGTH);
    if (rc < 0) {
        code = EDX_CLASS_CODE(var);  // a name that is no variable may itself name a class
    } else {
        if (length > EDX_NAME_LENGTH) {
            code = 0;
            return 1;
        }
        code = EDX_CLASS_CODE(std::string_view(buffer, static_cast<std::size_t>(length)));
    }
    int index = 0;
    if (code <= 0 || EDX_FIND_CLASS(code, index) != 0)
        return -1;
    return 0;
}

int EDX_FIXED_ATTRIBUTE_VALUE(int class_code, int attribute, int& value)
{
    value = 0;
    int cls = class_code;
    for (int depth = 0; depth <= EDX_CODE_COUNT; ++depth) {  // a parent name is shorter each step
        int index = 0;
        if (EDX_FIND_CLASS(cls, index) != 0)
            return -1;
        for (const auto& [name, fixed] : edx_class_at(index).attributes)
            if (name == attribute) {
                value = fixed;
                return 0;
            }
        const std::string& cname = edx_name(cls);
        const std::size_t colon = cname.find(':');
        if (colon == std::string::npos || colon == 0)
            return -1;
        cls = EDX_CLASS_CODE(cname.substr(0, colon));
        if (cls <= 0)
            return -1;
    }
    return -1;
}

bool EDX_IS_SUB_CLASS(int class_code, int parent, std::optional<bool> include_self)
{
    int index = 0;
    if (EDX_FIND_CLASS(parent, index) != 0)
        return false;
    if (include_self.value_or(false) && class_code == parent)
        return true;
    for (int sub : edx_class_at(index).sub_classes)
        if (sub == class_code)
            return true;
    return false;
}

bool EDX_IS_SUBCLASS(int class_code, int parent, bool include_self)
{
    return EDX_IS_SUB_CLASS(class_code, parent, include_self);
}

bool EDX_IS_SPACE_AXIS(int class_code)
{
    switch (class_code) {
    case 7:
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        return true;
    default:
        return false;
    }
}

// ---- Listing -------------------------------------------------------------------------------------

namespace {

std::string count3(int n)
{
    if (n > 999 || n < -99)
        return "***";
    std::string s = std::to_string(n);
    return std::string(3 - s.size(), ' ') + s;
}

}  // namespace

std::string edx_class_listing()
{
    std::ostringstream out;
    for (int i = 1; i <= edx_registry_count(); ++i) {
        const EDX_CLASS& c = edx_class_at(i);
        out << "Class: " << edx_name(c.code) << '\n';
        out << "No. subclasses :" << count3(static_cast<int>(c.sub_classes.size())) << '\n';
        for (int s : c.sub_classes)
            out << "   " << edx_name(s) << '\n';
        out << "No. attributes :" << count3(static_cast<int>(c.attributes.size())) << '\n';
        for (const auto& [name, value] : c.attributes)
            out << edx_name(name) << " Value: " << edx_name(value) << '\n';
        out << "No. domains    :" << count3(c.domains) << '\n';
        out << "No. components :" << count3(static_cast<int>(c.components.size())) << '\n';
        for (const EdxComponent& comp : c.components) {
            const std::string& name = edx_name(comp.name);
            out << (name.empty() ? std::string("(No component name)") : name) << '\n';
            out << "   EDI type : " << count3(comp.type) << '\n';
            out << "   Dimension: " << count3(comp.dimension) << '\n';
            if (comp.legal_count >= 1)
                out << "   No. legal: " << count3(comp.legal_count) << '\n';
            if (comp.optional)
                out << "(Optional)\n";
        }
        out << "No. references :" << count3(static_cast<int>(c.references.size())) << '\n';
        for (std::size_t r = 0; r < c.references.size(); ++r) {
            out << "To " << edx_name(c.references[r]) << '\n';
            if (c.reference_optional[r])
                out << "(Optional)\n";
        }
        if (!c.fixed_values.empty()) {
            out << "Fixed values :" << count3(static_cast<int>(c.fixed_values.size())) << '\n';
            for (int f : c.fixed_values)
                out << edx_name(f) << '\n';
        }
        out << std::string(41, '=') << '\n';
    }
    return out.str();
}

void EDX_LIST_CLASSES()
{
    // A developer's aid written at most once per run; the run does not depend on it.
    std::string error;
    if (write_file_atomically("EDX_CLASSES.TXT", edx_class_listing(), error) != 0)
        KAV_LSI_MESSAGE("EDX_LIST_CLASSES", "WARNING", error);
}

}  // namespace zoral
