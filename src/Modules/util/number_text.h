// number_text.h — reading one real number written in free format: an optional sign, digits with
// at most one ".", and an optional exponent introduced by e, E, d or D ("1.5d3", "-.5E-2").
#pragma once
#include <optional>
#include <string_view>

namespace zoral {

// The value of the whole text (surrounding blanks allowed), or nothing when the text is not one
// number: empty, letters, two points, an exponent letter without digits, trailing characters.
std::optional<double> read_real(std::string_view text);

}  // namespace zoral
