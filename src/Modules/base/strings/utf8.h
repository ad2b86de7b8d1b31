// utf8.h — checking texts from outside (comments of files, channel requests) for valid UTF-8.
#pragma once
#include <cstddef>
#include <string>

namespace zoral {

// Checks the first length bytes of text for valid UTF-8; with replace, each bad byte is
// overwritten by its unaccented Latin-1 letter or '*'.
void TEXT_UTF8_CHECK(std::string& text, std::size_t length, bool replace, bool& valid);

}  // namespace zoral
