// class_router.cpp — the part of every class router that does not depend on the class: the word
// filter, the route table walk and the router's own reports.
#include "base/report/kav_lsi.h"
#include "base/strings/vstr.h"
#include "class/skeleton/class_module.h"
#include "framework/object_manager/object_manager.h"

namespace zoral {

std::string DEFAULT_MESSAGE_FILTER(std::string_view word)
{
    static constexpr std::string_view shared[] = {"write",       "get_channel", "set_channel",
                                                  "set_comment", "get_comment", "get_object_data"};
    const std::string_view w = trimmed(word);
    for (std::string_view s : shared)
        if (w == s)
            return "default";
    return std::string(w);
}

namespace {

const MessageRoute* route_of(std::span<const MessageRoute> routes, std::string_view word)
{
    for (const MessageRoute& r : routes)
        if (r.word == word)
            return &r;
    return nullptr;
}

// The level of the family below which the object's class lies and whose words it takes, if any.
const KindRouter* kind_of(const ClassRouter& router, std::string_view class_name)
{
    for (const KindRouter& k : router.kinds) {
        std::string at_level;
        int st = 0;
        CLASS_LEVEL_NAME(class_name, k.level, at_level, st);
        if (st == 0 && trimmed(at_level) == k.kind)
            return &k;
    }
    return nullptr;
}

}  // namespace

void CLASS_MESSAGE_ROUTE(const ClassRouter& router, int number, std::string_view name, std::string_view class_name,
                         std::string_view message, int& status)
{
    status = 0;
    if (!router.family.empty()) {
        std::string family;
        int st = 0;
        CLASS_LEVEL_NAME(trimmed(class_name), 1, family, st);
        if (st != 0 || trimmed(family) != router.family) {
            return fail_object(status, number, router.routine, "Illegal class name", router.class_error_internal);
        }
    }
    ClassMessage call{number, name, class_name, message, status};
    const std::string word = DEFAULT_MESSAGE_FILTER(message);
    if (const MessageRoute* route = route_of(router.routes, word)) {
        route->run(call);
    } else if (word == "default") {
        ATTRIBUTE_TREE* tree = router.tree_of ? router.tree_of(number) : nullptr;
        if (!tree)
            status = 1;
        else
            OM_COMMON_MESSAGE(name, class_name, trimmed(message), *tree, status);
    } else if (const KindRouter* kind = kind_of(router, trimmed(class_name))) {
        if (const MessageRoute* kind_route = route_of(kind->routes, word))
            kind_route->run(call);
        else  // the level's refusal, which the family's failure below follows
            OM_REFUSE_ILLEGAL_MESSAGE(status, number, kind->routine, name, class_name, trimmed(message),
                                      kind->illegal_text);
    } else {
        // A word the class does not answer did not do what was asked: the command fails.
        return OM_REFUSE_ILLEGAL_MESSAGE(status, number, router.routine, name, class_name, trimmed(message),
                                         router.illegal_text);
    }
    if (status != 0) {
        // The message's own failure follows the cause its routine reported: both are shown.
        lsi().fatal_state = false;
        fail_object(status, number, router.routine, router.failed_text);
    }
}

void set_failed(int& status, int number, std::string_view routine, std::string_view text, bool internal)
{
    fail_object(status, number, routine, text, internal);
    int st = 0;
    OM_SET_COMPLETE(number, false, st);
}

}  // namespace zoral
