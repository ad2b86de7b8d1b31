// expr.h — the expression evaluator behind "calculate" and the transformations of optimisation
// variables. It interprets the text directly (recursive descent with priority climbing); a bad
// expression never stops the program: the status text says what went wrong and the value is 0 in
// most error cases.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zoral {

// Evaluates an expression over named variables (names separated by blanks or commas, the i-th
// name belonging to values[i-1]). status, when given, receives "OK" or the last error text.
// Variable names are kept whole (any length) and matched longest first, without regard to case.
double EXPR_EVALUATE_VARS(std::string_view expression, std::string_view names, const std::vector<double>& values,
                          std::string* status = nullptr);

// The "calculate" command: text is "<expression> <name1> ... <nameN> <v1> ... <vN>", the words
// after the command word. status receives "OK" or the error text; the value is 0 on error.
double EXPR_CALCULATE(std::string_view text, std::string& status);

// An expression without variables; status receives "OK" or the error text.
double EXPR_EVALUATE(std::string_view expression, std::string& status);

// The variable table of the last evaluation: its used flags stay until the next set-up, so the
// caller learns which variables an expression named (index from 0, in the order of the names).
const std::vector<bool>& EXPR_USED_FLAGS();

// Building blocks of EXPR_EVALUATE_VARS, for callers that set the variables once.
void EXPR_SET_VARIABLES(std::string_view names, const std::vector<double>& values);
void EXPR_RELEASE();                           // frees names and values; keeps the used flags
void EXPR_SET_MESSAGE(std::string_view text);  // a blank text is ignored
const std::string& EXPR_STATUS();              // "OK" or the last error text

// The operator at the front of a normalised text, taken off it ("**" before "*"); an operator must
// be followed by at least one more character. Without one: an empty kind, the status
// "Unknown operator: " + text, and the text unchanged.
std::string EXPR_OPERATOR(std::string& text);
// The next token of a normalised text (its kind: "number", "variable", "bracket", "end", an
// operator or a function word such as "sin(") and its value, leaving the text as it was.
void EXPR_PEEK_TOKEN(const std::string& text, double& value, std::string& kind);

}  // namespace zoral
