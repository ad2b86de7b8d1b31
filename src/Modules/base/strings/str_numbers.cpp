// str_numbers.cpp — integer-to-text and free-format text-to-real conversion.
#include "base/strings/vstr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace zoral {

void STR_REVERSE(std::string& text, int n)
{
    n = std::min(n, static_cast<int>(text.size()));
    for (int i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(text[static_cast<std::size_t>(i)], text[static_cast<std::size_t>(j)]);
}

int INTOCH(long long value, std::string& text)
{
    const int length = static_cast<int>(text.size());
    text.assign(text.size(), ' ');
    if (value == 0 && length > 0) {
        text[0] = '0';
        return 1;
    }
    const bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const int room = length - (negative ? 1 : 0);
    int written = 0;
    while (magnitude > 0 && written < room) {
        text[static_cast<std::size_t>(written++)] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (magnitude > 0 || (value == 0)) {
        // A number that does not fit must never pass for a shorter one.
        char line[64];
        std::cout << "\n ***  FUNCTION INTOCH. Warning\n\n";
        std::cout << "      Length of STRING too short to hold INTNUM\n";
        std::snprintf(line, sizeof line, "      INTEGER number   :%12lld\n", value);
        std::cout << line;
        std::snprintf(line, sizeof line, "      Length of STRING :%12d\n", length);
        std::cout << line << "\n      INTNUM was NOT converted\n" << std::flush;
        text.assign(text.size(), '-');
        return -1;
    }
    if (negative)
        text[static_cast<std::size_t>(written++)] = '-';
    STR_REVERSE(text, written);
    return written;
}

std::string int_text(long long value) { return std::to_string(value); }

namespace {

// Converts one free-format item: optional sign, digits with an optional decimal point, an
// optional exponent with E or D. Never "nan" or "inf": names such as "info" are not numbers.
bool convert_item(std::string item, double& value)
{
    std::size_t i = 0;
    const std::size_t n = item.size();
    if (i < n && (item[i] == '+' || item[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && CHAR_IS_DIGIT(item[i])) {
        ++i;
        ++digits;
    }
    if (i < n && item[i] == '.') {
        ++i;
        while (i < n && CHAR_IS_DIGIT(item[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (item[i] == 'e' || item[i] == 'E' || item[i] == 'd' || item[i] == 'D')) {
        item[i] = 'e';
        ++i;
        if (i < n && (item[i] == '+' || item[i] == '-'))
            ++i;
        std::size_t exp_digits = 0;
        while (i < n && CHAR_IS_DIGIT(item[i])) {
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0)
            return false;
    }
    if (i != n)
        return false;
    // Too large a number overflows to infinity and is none; one below the smallest normal double
    // is taken as the nearest subnormal or 0 (ERANGE says only that digits were lost), as the
    // writers of numbers write them.
    value = std::strtod(item.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace

void STR_TO_REAL_TEXT(std::string_view text, double& value, int& status)
{
    value = 0.0;
    status = -1;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return;
    text.remove_prefix(first);
    if (std::string_view("+-.1234567890").find(text.front()) == std::string_view::npos)
        return;
    const std::size_t end = text.find_first_of(" ,/\t");
    const std::string item(text.substr(0, end));
    double v = 0.0;
    if (!convert_item(item, v)) {
        status = 1;  // begins like a number but does not convert
        return;
    }
    value = v;
    status = 0;
}

void STR_TO_REAL(const VString& s, double& value, int& status)
{
    // The working field is 132 characters wide.
    const std::string_view text = s ? std::string_view(*s) : std::string_view();
    STR_TO_REAL_TEXT(text.substr(0, std::min<std::size_t>(text.size(), 132)), value, status);
}

}  // namespace zoral
