// kav_lsi.cpp — message reports: a plain console sink until the full message system lands.
#include "kav_lsi.h"

#include <iostream>

namespace zoral {

void KAV_LSI_MESSAGE(std::string_view routine, std::string_view word, std::string_view text,
                     std::optional<int>)
{
    std::cout << ' ' << word << ": " << routine << ": " << text << '\n';
}

void KAV_LSI_MESSAGE_PART(std::string_view routine, std::string_view word, std::string_view text,
                          std::string_view)
{
    KAV_LSI_MESSAGE(routine, word, text);
}

void KAV_LSI_WRITE_OUT(std::string_view line) { std::cout << line << '\n'; }

}  // namespace zoral
