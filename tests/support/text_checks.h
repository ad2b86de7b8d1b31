// text_checks.h — small checks on texts that many tests share.
#pragma once
#include <string>

namespace zoral_test {

// Whether a text (a report, a log, a written file) contains a piece anywhere.
inline bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

}  // namespace zoral_test
