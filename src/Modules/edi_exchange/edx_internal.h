// edx_internal.h — helpers the EDX files share: trimming, fixed-width lists for the flat interface.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

// The text without its trailing blanks.
inline std::string edx_trim(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

// A list of texts packed into slots of one width, with their lengths, for the flat interface.
struct EdxTextList {
    std::vector<char> rows;
    std::vector<int> lengths;
    int width = 1;
    explicit EdxTextList(const std::vector<std::string>& texts, int min_width = 1)
    {
        for (const auto& t : texts) width = std::max<int>(width, static_cast<int>(t.size()));
        width = std::max(width, min_width);
        rows.assign(static_cast<std::size_t>(width) * std::max<std::size_t>(texts.size(), 1), ' ');
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i].copy(rows.data() + i * static_cast<std::size_t>(width), texts[i].size());
            lengths.push_back(static_cast<int>(texts[i].size()));
        }
        if (lengths.empty()) lengths.push_back(0);
    }
};

// The EDI library's text of an error code.
std::string edx_edi_error_text(int handle, int code);

// Empties the name tables (with the registry, for tests).
void edx_tables_clear();

}  // namespace zoral
