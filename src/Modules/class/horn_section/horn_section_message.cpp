// horn_section_message.cpp — HORN_SECTION_MESSAGE: command word -> handler.
#include "class/horn_section/horn_section_internal.h"
#include "class/skeleton/class_module.h"

namespace zoral {

namespace {

constexpr MessageRoute kRoutes[] = {
    {"create", [](ClassMessage& m) { HORN_SECTION_CREATE(m.name, m.class_name, m.number, m.status); }},
    {"delete", [](ClassMessage& m) { HORN_SECTION_DEL(m.number, m.status); }},
    {"set", [](ClassMessage& m) { HORN_SECTION_SET(m.number, m.status); }},
    {"get_horn_section_mesh", [](ClassMessage& m) { HORN_SECTION_GET_MESH(m.number, m.status); }},
    {"export_step_2d", [](ClassMessage& m) { HORN_SECTION_STEP_EXPORT_2D(m.number, 1, m.status); }},
    {"export_step", [](ClassMessage& m) { HORN_SECTION_EXPORT_STEP(m.number, 1, m.status); }},
    {"export_iges", [](ClassMessage& m) { HORN_SECTION_EXPORT_STEP(m.number, 2, m.status); }},
};

ATTRIBUTE_TREE* tree_of(int number)
{
    const int instance = horn_section_instance(number);
    return instance == 0 ? nullptr : &horn_section_record(instance)->tree;
}

}  // namespace

void HORN_SECTION_MESSAGE(int number, std::string_view name, std::string_view class_name, std::string_view message,
                          int& status)
{
    static constexpr ClassRouter router{
        .routine = "HORN_SECTION_MESSAGE",
        .routes = kRoutes,
        .tree_of = tree_of,
        // A word the sections, the combined horn and the outer walls do not answer (a message of the
        // analysis such as get_modes, a mistyped export_stp) is refused, not passed over.
        .illegal_text = "Illegal message",
        .failed_text = "Not able to execute message.",
    };
    CLASS_MESSAGE_ROUTE(router, number, name, class_name, message, status);
}

}  // namespace zoral
