// navigator.h — the project tree for the GUI: categories of classes with their objects, commands
// and files, with the open/closed states the client last reported.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zoral {

// "navigate project|frames|oc_status_set|oc_status_get". word is "project", "frames",
// "oc_status_set" (text: the client's state characters) or "oc_status_get"; any other word is
// taken as "project". The answer goes into the reply of the running command.
void NAVIGATOR_INIT(std::string_view word, const std::optional<std::string>& text = std::nullopt);

// The data-mode request "set_navigator": the whole message (request record included) holds the
// category table the client uses; it is decoded at once unless the table is already loaded.
void NAV_SET_FROM_CHANNEL(std::string_view message);

// Forgets the tree, the stored states and the category table (tests).
void navigator_reset();

}  // namespace zoral
