// edx_internal.h — helpers the EDX files share: trimming, fixed-width lists for the flat interface.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings/vstr.h"

namespace zoral {

// A list of texts packed into slots of one width, with their lengths, for the flat interface.
struct EdxTextList {
    std::vector<char> rows;
    std::vector<int> lengths;
    int width = 1;
    explicit EdxTextList(const std::vector<std::string>& texts, int min_width = 1)
    {
        for (const auto& t : texts)
            width = std::max<int>(width, static_cast<int>(t.size()));
        width = std::max(width, min_width);
        rows.assign(static_cast<std::size_t>(width) * std::max<std::size_t>(texts.size(), 1), ' ');
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i].copy(rows.data() + i * static_cast<std::size_t>(width), texts[i].size());
            lengths.push_back(static_cast<int>(texts[i].size()));
        }
        if (lengths.empty())
            lengths.push_back(0);
    }
};

// The EDI library's text of an error code.
std::string edx_edi_error_text(int handle, int code);

// Empties the name tables (with the registry, for tests).
void edx_tables_clear();

}  // namespace zoral
