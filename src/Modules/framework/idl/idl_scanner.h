// idl_scanner.h — the column-oriented scanner of the class-definition file and its token state.
#pragma once
#include <string>
#include <string_view>

#include "base/platform/text_input.h"

namespace zoral {

// What IDL_NEXT_TOKEN leaves for the reader.
struct IdlTokenState {
    std::string kind;  // a keyword, "number_int", "number_int_nonneg", "number_dp", "string_name",
                       // "string_name_unitid", "string_unitid", "string_any"; blank at end of file
    std::string text;  // the token, left-adjusted, no trailing blanks
    double real_value = 0.0;
    int int_value = 0;
    int end_of_file = 0;
    int status = 0;  // 1 after a scanner failure or any reported error of the load
};

IdlTokenState& idl_token();

void IDL_SET_FILE(std::string_view file_name);
// The same for a file the caller has opened already (and looked at): it is read from its start, and
// its name is not opened again.
void IDL_SET_FILE(std::string_view file_name, TextInputFile&& opened);
// The next token of the file (trailing blanks kept as the column layout gives them).
void SIMPLE_SCAN(std::string& token, int& end_of_file, int& status);
void IDL_NEXT_TOKEN();
void IDL_LINE_NUMBER(int& number);
// Reports "IDL File -" + message (+ " in or before line" + I4 when line_flag is "Y"); status 1.
void IDLPARSER(std::string_view message, std::string_view line_flag);
bool IDL_IS_NAME(std::string_view text);
bool IDL_IS_KEYWORD(std::string_view text);  // one of the first 17 keywords

// Reads the first 32 characters of a text as a Fortran-style real field (blanks ignored, E or D
// exponent); nullopt when they do not read as a number. Shared with the attribute checks.
bool read_real_field(std::string_view text, double& value);

void idl_scanner_reset();  // closes the file and forgets the state (start of a load; tests)

}  // namespace zoral
