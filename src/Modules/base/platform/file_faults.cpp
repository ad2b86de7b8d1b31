// file_faults.cpp — see file_faults.h.
#include "base/platform/file_faults.h"

#include "base/platform/text_input.h"
#include "base/strings/control_characters.h"

namespace zoral {

FileFault text_file_fault(const std::string& path)
{
    TextInputFile file;
    const FileFault fault = file.open(path);
    return fault.error != 0 ? fault : binary_content_fault(file);
}

std::string file_fault_text(std::string_view what, const std::string& path, const FileFault& fault)
{
    return "Cannot read " + std::string(what) + " (" + fault.reason + "): " + shown_with_escapes(path);
}

}  // namespace zoral
