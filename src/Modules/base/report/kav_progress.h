// kav_progress.h — screen lines, progress lines rewritten in place, and the channel sync that
// sends progress to the GUI at once and picks up a "break".
#pragma once
#include <string_view>

namespace zoral {

void KAV_LSI_PROGRESS_LINE(std::string_view text);
void KAV_LSI_PROGRESS(std::string_view text, bool final = false);
void KAV_LSI_PROGRESS_END();
void KAV_LSI_PROGRESS_TEXT(std::string_view text);
void CHAN_SYNC();

}  // namespace zoral
