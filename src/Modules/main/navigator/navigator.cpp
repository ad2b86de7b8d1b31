// navigator.cpp — the project tree for the GUI (being filled in).
#include "navigator.h"

namespace zoral {

void NAVIGATOR_INIT(std::string_view, const std::optional<std::string>&) {}

void NAV_SET_FROM_CHANNEL(std::string_view) {}

}  // namespace zoral
