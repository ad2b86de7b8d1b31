// horn_section_message.cpp — HORN_SECTION_MESSAGE: command word -> handler.
#include "class_module.h"
#include "horn_section_internal.h"
#include "vstr.h"

namespace zoral {

// Maps each command word of a horn section to one handler and reports a failed handler once more
// under the router's name. Apart from creation, the handlers work from the object number alone.
// The class name is not checked here; it serves creation, the common commands and the report of an
// illegal word.
void HORN_SECTION_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status)
{
    constexpr std::string_view routine = "HORN_SECTION_MESSAGE";
    status = 0;
    const std::string word = DEFAULT_MESSAGE_FILTER(message);
    if (word == "create") {
        HORN_SECTION_CREATE(name, class_name, number, status);
    } else if (word == "delete") {
        HORN_SECTION_DEL(number, status);
    } else if (word == "set") {
        HORN_SECTION_SET(number, status);
    } else if (word == "default") {
        // Instance 0 means that no section was found, so it is tested before the record is
        // dereferenced.
        const int instance = horn_section_instance(number);
        if (instance == 0)
            status = 1;
        else
            OM_COMMON_MESSAGE(name, class_name, trimmed(message), horn_section_record(instance)->tree, status);
    } else if (word == "get_horn_section_mesh") {
        HORN_SECTION_GET_MESH(number, status);
    } else if (word == "export_step_2d") {
        HORN_SECTION_STEP_EXPORT_2D(number, 1, status);
    } else if (word == "export_step") {
        // The second argument selects the format: 1 for STEP, 2 for IGES.
        HORN_SECTION_EXPORT_STEP(number, 1, status);
    } else if (word == "export_iges") {
        HORN_SECTION_EXPORT_STEP(number, 2, status);
    } else {
        OUT_ILLEGAL_MESSAGE(name, class_name, trimmed(message));  // not a failure of the run
        return;
    }
    if (status != 0)
        section_fail(status, number, routine, "Not able to execute message.");
}

}  // namespace zoral
