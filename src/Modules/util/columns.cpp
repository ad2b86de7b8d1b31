// columns.cpp — numbers and texts of chosen columns of a free-format data line.
#include "util/columns.h"

#include <algorithm>
#include <new>

#include "base/strings/vstr.h"
#include "util/file_units.h"

namespace zoral {
namespace {

// Because a run of separators counts as one, "1,,3" has two tokens and "3" is column 2; an empty
// field can't hold a column's place.
constexpr std::string_view kSeparators = " ,\t";  // any mix and number of them is one separator

// The next token from pos on; false when the line holds no further token.
bool next_token(std::string_view line, std::size_t& pos, std::string_view& token)
{
    const std::size_t first = line.find_first_not_of(kSeparators, pos);
    if (first == std::string_view::npos) {
        pos = line.size();
        return false;
    }
    // find_first_of gives npos for a token that reaches the end of the line; min turns that into
    // the line's length, so pos stays a valid offset.
    const std::size_t end = std::min(line.find_first_of(kSeparators, first), line.size());
    token = line.substr(first, end - first);
    pos = end;
    return true;
}

// The shared walk of both column readers: store(j, token) takes token i for request j and
// returns false when the token cannot be taken.
template <class Store>
int pick_columns(std::string_view line, int n, std::span<const int> columns, std::span<int> found, Store store)
{
    // The iterators below run to columns.begin() + n and found.begin() + n, so the callers first
    // cut n to the shortest span. They also preset found to -1, which the completeness test relies
    // on.
    if (n <= 0)
        return 1;
    const int top = *std::max_element(columns.begin(), columns.begin() + n);
    if (top <= 0)
        return 1;
    std::size_t pos = 0;
    for (int i = 1; i <= top; ++i) {
        std::string_view token;
        if (!next_token(line, pos, token))
            return i;
        // find returns the first match only. With columns {2, 2}, token 2 fills request 0,
        // found[1] stays -1, the loop ends at top = 2 and the result is 3.
        const auto hit = std::find(columns.begin(), columns.begin() + n, i);
        if (hit == columns.begin() + n)
            continue;  // not requested: skipped unread, it need not be a number
        const auto j = static_cast<std::size_t>(hit - columns.begin());
        if (!store(j, token))
            return i;
        // Marked only after store succeeded, so a token that can't be taken leaves its request at
        // -1 while earlier ones keep their 0.
        found[j] = 0;
        if (std::all_of(found.begin(), found.begin() + n, [](int f) { return f == 0; }))
            return 0;
    }
    return top + 1;  // a column asked for twice is never read the second time
}

}  // namespace

void LINE_COLUMN_VALUES(std::string_view line, int n, std::span<const int> columns, std::span<double> values,
                        std::span<int> found, int& status)
{
    // Both fills cover the whole spans and come before n is cut, so elements past n are reset too.
    std::fill(found.begin(), found.end(), -1);
    std::fill(values.begin(), values.end(), 0.0);
    n = std::min(
        {n, static_cast<int>(columns.size()), static_cast<int>(values.size()), static_cast<int>(found.size())});
    status = pick_columns(line, n, columns, found, [&](std::size_t j, std::string_view token) {
        // The number goes into a local first, so a failed conversion leaves values[j] at the 0.0
        // set above.
        double v = 0.0;
        int read_status = 0;
        STR_TO_REAL_TEXT(token, v, read_status);
        if (read_status != 0)
            return false;
        values[j] = v;
        return true;
    });
}

void LINE_COLUMN_TEXTS(std::string_view line, int n, std::span<const int> columns, std::span<std::string> texts,
                       std::span<int> found, int& status, std::size_t text_length)
{
    std::fill(found.begin(), found.end(), -1);
    n = std::min({n, static_cast<int>(columns.size()), static_cast<int>(texts.size()), static_cast<int>(found.size())});
    status = pick_columns(line, n, columns, found, [&](std::size_t j, std::string_view token) {
        texts[j] = text_length > 0 ? fixed_text(token, text_length) : std::string(token);
        return true;
    });
}

void READ_LINE_VALUES(int unit, int& count, std::vector<double>& values, std::vector<int>& statuses,
                      std::vector<std::string>& texts, int& status)
{
    status = 0;
    count = 0;
    std::string line;
    if (!unit_read_line(unit, line) || line.empty()) {  // end of file, read error or empty line
        status = -1;
        return;
    }
    // The tokens are views into line, which must stay unchanged until the last one has been
    // converted.
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    std::string_view token;
    while (next_token(line, pos, token))
        tokens.push_back(token);
    count = static_cast<int>(tokens.size());
    if (count == 0)
        return;
    // count is already set here, so after status 1 it need not match the array sizes; test status
    // before indexing by it.
    try {
        values.assign(tokens.size(), 0.0);
        statuses.assign(tokens.size(), 0);
        texts.assign(tokens.size(), std::string());
    } catch (const std::bad_alloc&) {
        status = 1;
        return;
    }
    for (std::size_t h = 0; h < tokens.size(); ++h) {
        texts[h] = fixed_text(tokens[h], 80);
        STR_TO_REAL_TEXT(tokens[h], values[h], statuses[h]);
        if (statuses[h] != 0)
            values[h] = 0.0;
    }
}

void NUMBER_TOKEN_SCAN(std::string_view text, std::size_t& pos, double& value, int& status)
{
    value = 0.0;
    // Failure is the preset result: both early returns leave status at 1, and only the last line
    // clears it.
    status = 1;
    // Unlike kSeparators, this set has no tab, so a tab stays inside the token.
    constexpr std::string_view separators = " ,";
    auto take = [&](std::string_view& token) {
        const std::size_t first = text.find_first_not_of(separators, std::min(pos, text.size()));
        if (first == std::string_view::npos)
            return false;
        const std::size_t end = std::min(text.find_first_of(separators, first), text.size());
        token = text.substr(first, end - first);
        // pos moves on as soon as a token is taken, before it is known to be a number; with no
        // token left it keeps its value.
        pos = end;
        return true;
    };
    std::string_view token;
    if (!take(token))
        return;
    std::string number(token);
    const char last = number.back();
    // "1.5E +3" is joined to "1.5E+3" and pos ends after the "3". If nothing follows, the bare
    // "1.5E" goes to the conversion as it is.
    if (last == 'e' || last == 'E' || last == 'd' || last == 'D') {
        std::string_view exponent;
        if (take(exponent))
            number += exponent;
    }
    int read_status = 0;
    STR_TO_REAL_TEXT(number, value, read_status);
    if (read_status != 0) {
        value = 0.0;
        return;
    }
    status = 0;
}

void NUMBER_LIST_READ(std::string_view text, int n, std::span<double> values, std::span<std::size_t> positions,
                      int& status)
{
    status = 0;
    n = std::min({n, static_cast<int>(values.size()), static_cast<int>(positions.size())});
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        int read_status = 0;
        NUMBER_TOKEN_SCAN(text, pos, values[k], read_status);
        // Stored before the status test, so the failing entry gets a position as well; later
        // positions are not written.
        positions[k] = pos;
        if (read_status != 0) {
            // For "4 x 6" with n = 3, status is 2, values are 4, 0, 0, and positions[0] = 1,
            // positions[1] = 3; the "6" is not read.
            status = i + 1;
            std::fill(values.begin() + i, values.begin() + n, 0.0);
            return;
        }
    }
}

}  // namespace zoral
