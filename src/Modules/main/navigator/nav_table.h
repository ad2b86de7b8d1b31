// nav_table.h — the navigator's category table: rows of category and class names in pre-order,
// read from NAV_CLS_TAB.DAT (console) or decoded from the GUI's "set_navigator" data.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

constexpr int kNavMaxRows = 500;

// Loads the table once (GUI mode: the kept message; console: NAV_CLS_TAB.DAT in the working
// directory) and puts the row cursor before the first row.
void NAV_LOAD_TABLE();
void NAV_READ_TABLE_FILE();
void NAV_DECODE_TABLE();
void NAV_ADD_COMMAND_ROWS();

bool nav_table_loaded();
int nav_table_top_count();
int nav_table_row_count();
// The next row (advancing the cursor); false when every row is consumed.
bool nav_table_next_row(std::string& text, int& children);
void nav_table_keep_message(std::string_view message);
std::vector<std::string> nav_table_texts();  // every row's text, in order

void nav_table_reset();  // forgets the table and the kept message (tests)

}  // namespace zoral
