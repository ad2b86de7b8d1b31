// number_text.cpp — the free-format real reader shared by the evaluator and the column readers.
#include "number_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace zoral {

std::optional<double> read_real(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const std::string_view t = text.substr(first, last - first + 1);

    // Check the shape ourselves: strtod would also take "inf", "nan", hex and a bare "1e".
    std::string s;
    s.reserve(t.size());
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        s += t[i++];
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        s += c;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        s += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            s += t[i++];
        int exponent_digits = 0;
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++exponent_digits)
            s += t[i];
        if (exponent_digits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    errno = 0;
    const double value = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE && (value > 1.0 || value < -1.0))
        return std::nullopt;  // overflow: not a representable number
    return value;
}

}  // namespace zoral
