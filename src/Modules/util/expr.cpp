// expr.cpp — the expression evaluator: tokens are taken off the front of the text one at a time
// and combined by priority climbing; no syntax tree is built. Errors go to the status text and
// the evaluation goes on.
#include "util/expr.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/strings/vstr.h"

namespace zoral {
namespace {

constexpr std::size_t kStatusLength = 255;

struct Variable {
    std::string name;  // lower case, whole: names are never cut, so long names stay distinct
    double value = 0.0;
};

// Brackets, functions and signs nest by recursion; a limit keeps absurd input from exhausting
// the stack.
constexpr int kMaxDepth = 200;

struct EvaluatorState {
    std::string status = "OK";
    int depth = 0;
    std::vector<Variable> variables;
    std::vector<bool> used;
    // Each name to its first index, and the longest name: a name is found in time that does not
    // grow with the number of variables.
    std::unordered_map<std::string_view, std::size_t> index;
    std::size_t longest = 0;
};

EvaluatorState& state()
{
    static EvaluatorState s;
    return s;
}

// Operators in search order; among equal lengths the first entry wins.
constexpr std::array<std::string_view, 15> kOperators{"**", "!=", "==", ">=", "=>", "<=", "=<", "=",
                                                      ">",  "<",  "^",  "*",  "/",  "+",  "-"};

// Functions in search order, the opening bracket included.
constexpr std::array<std::string_view, 16> kFunctions{"cos(",  "sin(",  "tan(",   "exp(",  "log(",  "abs(",
                                                      "aint(", "sqrt(", "acos(",  "asin(", "atan(", "cosh(",
                                                      "sinh(", "tanh(", "anint(", "log10("};

bool is_operator(std::string_view kind)
{
    for (std::string_view op : kOperators)
        if (kind == op)
            return true;
    return false;
}

int priority(std::string_view kind)
{
    if (kind == "**" || kind == "^")
        return 1000;
    if (kind == "*" || kind == "/")
        return 100;
    if (kind == "+" || kind == "-")
        return 10;
    if (kind == "!=" || kind == "==" || kind == ">=" || kind == "=>" || kind == "<=" || kind == "=<" || kind == "=" ||
        kind == "<" || kind == ">")
        return 1;
    return 0;
}

// The start of the text for a message: no longer than the status keeps.
std::string head(std::string_view text) { return std::string(text.substr(0, kStatusLength)); }

void set_message(std::string text)
{
    if (trimmed(text).empty())
        return;
    const std::size_t end = text.find_last_not_of(' ');
    text.resize(std::min(end + 1, kStatusLength));
    state().status = std::move(text);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text is kept without trailing blanks, so its size is its length "without trailing blanks".
// The text is read from its front: consumed by moving the view, never by moving the characters.
void drop(std::string_view& text, std::size_t count) { text.remove_prefix(std::min(count, text.size())); }

double read_number(std::string_view& text)
{
    bool letter_seen = false, in_exponent = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c)) {
            if (letter_seen)
                in_exponent = true;
        } else if (c == 'd' || c == 'e' || c == 'D' || c == 'E') {
            if (letter_seen || in_exponent)
                break;
            letter_seen = true;
        } else if (c == '.') {
            if (letter_seen || in_exponent)
                break;
        } else if ((c == '+' || c == '-') && letter_seen && !in_exponent &&
                   (text[i - 1] == 'd' || text[i - 1] == 'e')) {
            in_exponent = true;  // the sign directly after the exponent letter
        } else {
            break;
        }
    }
    const std::string number(text.substr(0, i));
    drop(text, i);
    double value = 0.0;
    int status = 0;
    STR_TO_REAL_TEXT(number, value, status);
    if (status != 0) {  // "1..2", "1e": the scan took it, but it is no number
        set_message("Illegal number: " + number);
        return 0.0;
    }
    return value;
}

void read_word(std::string_view& text, double& value, std::string& kind)
{
    kind.clear();
    value = 0.0;
    std::size_t matched = 0;
    for (std::string_view f : kFunctions) {
        if (text.starts_with(f)) {
            kind = std::string(f);
            matched = f.size() - 1;  // the "(" stays for the bracket that follows
            break;
        }
    }
    if (kind.empty()) {
        // The longest name the text starts with.
        EvaluatorState& s = state();
        std::size_t best = 0;
        int best_index = -1;
        for (std::size_t length = std::min(s.longest, text.size()); length > 0 && best_index < 0; --length)
            if (const auto it = s.index.find(text.substr(0, length)); it != s.index.end()) {
                best = length;
                best_index = static_cast<int>(it->second);
            }
        if (best_index >= 0) {
            value = s.variables[static_cast<std::size_t>(best_index)].value;
            kind = "variable";
            s.used[static_cast<std::size_t>(best_index)] = true;
            matched = best;
        } else {
            set_message("Unknown command or variable: " + head(text));
        }
    }
    drop(text, matched == 0 ? 1 : matched);
}

void next_token(std::string_view& text, double& value, std::string& kind)
{
    kind.clear();
    while (kind.empty() || kind == "nop") {
        if (text.empty()) {
            kind = "end";
            return;
        }
        const char c = text.front();
        if (is_digit(c) || c == '.') {
            value = read_number(text);
            kind = "number";
        } else if (std::string_view("+-/*^!<>=").find(c) != std::string_view::npos) {
            // An operator must be followed by at least one more character.
            std::string_view best;
            for (std::string_view op : kOperators)
                if (op.size() < text.size() && op.size() > best.size() && text.starts_with(op))
                    best = op;
            if (best.empty()) {
                set_message("Unknown operator: " + head(text));
                drop(text, 1);
            } else {
                kind = std::string(best);
                drop(text, best.size());
            }
        } else if (is_letter(c)) {
            read_word(text, value, kind);
        } else if (c == '(') {
            kind = "bracket";  // the bracket itself is cut off when it is evaluated
        } else if (text.size() == 1) {
            text = {};  // a single stray last character ends the expression
            kind = "end";
        } else {
            set_message("Unknown input: " + head(text));
            drop(text, 1);
            kind = "nop";
        }
    }
}

// The inner text of the bracket at the front; the text then continues after its ")".
std::string_view bracket(std::string_view& text)
{
    int depth = 0;
    std::size_t p = 0;
    for (; p < text.size(); ++p) {
        if (text[p] == '(')
            ++depth;
        else if (text[p] == ')')
            --depth;
        if (depth == 0)
            break;
    }
    if (p == text.size())
        p = text.size() - 1;
    const std::string_view inner = text.substr(1, p == 0 ? 0 : p - 1);
    if (depth != 0) {
        set_message("Unbalanced brackets: " + head(text));
        text = {};
        return {};
    }
    if (!trimmed(inner).empty()) {
        drop(text, p + 1);
        return inner;
    }
    set_message("Empty brackets encountered: " + head(text));
    text = {};
    return {};
}

double evaluate_text(std::string_view text);
double apply(std::string_view& text, double value, const std::string& kind);

// One level deeper; false (the rest of the text dropped) beyond the limit.
bool enter_nesting(std::string_view& text)
{
    if (state().depth >= kMaxDepth) {
        set_message("Expression nested too deeply: " + head(text));
        text = {};
        return false;
    }
    ++state().depth;
    return true;
}

double right_operand(std::string_view& text, const std::string& op)
{
    double r = 0.0;  // the operand is worth 0 when the text ends right after the operator
    auto peek = [&text](std::string& kind) {
        std::string_view copy = text;
        double v = 0.0;
        next_token(copy, v, kind);
    };
    std::string peeked;
    peek(peeked);
    if (peeked == "end") {
        set_message("Premature end of function");
        return r;
    }
    if (peeked == "+" || peeked == "-") {
        // A sign directly after an operator (2*-3, 2**-1) belongs to the operand that follows it.
        std::string sign;
        double unused = 0.0;
        next_token(text, unused, sign);
        if (!enter_nesting(text))
            return 0.0;
        r = right_operand(text, op);
        --state().depth;
        return sign == "-" ? -r : r;
    }
    while (!(peeked == "end" || (is_operator(peeked) && priority(peeked) <= priority(op)))) {
        std::string kind;
        next_token(text, r, kind);
        r = apply(text, r, kind);
        peek(peeked);
    }
    return r;
}

double round_half_away(double x) { return std::round(x); }

double apply_function(const std::string& f, double x)
{
    if (f == "cos(")
        return std::cos(x);
    if (f == "sin(")
        return std::sin(x);
    if (f == "tan(")
        return std::tan(x);
    if (f == "exp(")
        return std::exp(x);
    if (f == "atan(")
        return std::atan(x);
    if (f == "cosh(")
        return std::cosh(x);
    if (f == "sinh(")
        return std::sinh(x);
    if (f == "tanh(")
        return std::tanh(x);
    if (f == "abs(")
        return std::fabs(x);
    if (f == "aint(")
        return std::trunc(x);
    if (f == "anint(")
        return round_half_away(x);
    if (f == "log(") {
        if (x <= 0.0) {
            set_message("log(x), x<=0");
            return 0.0;
        }
        return std::log(x);
    }
    if (f == "log10(") {
        if (x <= 0.0) {
            set_message("log10(x), x<=0");
            return 0.0;
        }
        return std::log10(x);
    }
    if (f == "sqrt(") {
        if (x < 0.0) {
            set_message("sqrt(x), x<0");
            return 0.0;
        }
        return std::sqrt(x);
    }
    if (f == "acos(") {
        if (std::fabs(x) > 1.0) {
            set_message("acos(x), |x|>1");
            return 0.0;
        }
        return std::acos(x);
    }
    if (f == "asin(") {
        if (std::fabs(x) > 1.0) {
            set_message("asin(x), |x|>1");
            return 0.0;
        }
        return std::asin(x);
    }
    return 0.0;
}

double power(double base, double exponent)
{
    if (base > 0.0)
        return std::pow(base, exponent);
    if (base == 0.0) {
        if (exponent == 0.0)
            set_message("Undefined result 0**0");
        return 0.0;
    }
    if (exponent != std::trunc(exponent)) {
        set_message("x**y, x<0 and y not integer");
        return 0.0;
    }
    return std::pow(base, round_half_away(exponent));
}

double apply(std::string_view& text, double value, const std::string& kind)
{
    if (kind == "number" || kind == "variable" || kind == "nop" || kind == "end")
        return value;
    if (kind == "bracket") {
        const std::string_view inner = bracket(text);
        return trimmed(inner).empty() ? 0.0 : evaluate_text(inner);
    }
    if (is_operator(kind)) {
        const double r = right_operand(text, kind);
        if (kind == "+")
            return value + r;
        if (kind == "-")
            return value - r;
        if (kind == "*")
            return value * r;
        if (kind == "/") {
            if (r == 0.0) {
                set_message("x/y, y=0");
                return 0.0;
            }
            return value / r;
        }
        if (kind == "**" || kind == "^")
            return power(value, r);
        if (kind == "==" || kind == "=")
            return value == r ? 1.0 : 0.0;
        if (kind == "!=")
            return value != r ? 1.0 : 0.0;
        if (kind == ">=" || kind == "=>")
            return value >= r ? 1.0 : 0.0;
        if (kind == "<=" || kind == "=<")
            return value <= r ? 1.0 : 0.0;
        if (kind == "<")
            return value < r ? 1.0 : 0.0;
        if (kind == ">")
            return value > r ? 1.0 : 0.0;
    }
    for (std::string_view f : kFunctions) {
        if (kind == f) {
            double x = 0.0;
            std::string argument_kind;
            next_token(text, x, argument_kind);
            x = apply(text, x, argument_kind);
            return apply_function(kind, x);
        }
    }
    set_message("Unknown input: " + kind);
    return 0.0;
}

double evaluate_text(std::string_view text)
{
    if (!enter_nesting(text))
        return 0.0;
    double value = 0.0;
    std::string kind;
    do {
        next_token(text, value, kind);
        value = apply(text, value, kind);
    } while (kind != "end");
    --state().depth;
    return value;
}

// Blanks deleted, A-Z lowered: expressions ignore case and blanks ("2 3" reads as 23).
std::string normalise(std::string_view expression)
{
    std::string text;
    text.reserve(expression.size());
    for (char c : expression)
        if (c != ' ')
            text += lower(c);
    return text;
}

// Words separated by blanks and commas.
std::vector<std::string> words(std::string_view text, std::string_view separators)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        i = text.find_first_not_of(separators, i);
        if (i == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(separators, i), text.size());
        out.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

}  // namespace

void EXPR_SET_MESSAGE(std::string_view text) { set_message(std::string(text)); }

const std::string& EXPR_STATUS() { return state().status; }

const std::vector<bool>& EXPR_USED_FLAGS() { return state().used; }

void EXPR_SET_VARIABLES(std::string_view names, const std::vector<double>& values)
{
    EvaluatorState& s = state();
    s.index.clear();  // it views the names: cleared before they go
    s.longest = 0;
    s.variables.clear();
    s.used.clear();
    if (trimmed(names).empty() || trimmed(names).find_first_not_of(' ') == std::string_view::npos)
        return;
    const std::vector<std::string> listed = words(names, " ,\t");
    s.variables.resize(values.size());
    s.used.assign(values.size(), false);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A value without a name stays unreachable: an empty name never matches.
        if (i < listed.size())
            for (char c : listed[i])
                s.variables[i].name += lower(c);
        s.variables[i].value = values[i];
    }
    for (std::size_t i = 0; i < s.variables.size(); ++i) {
        const std::string& name = s.variables[i].name;
        if (!name.empty() && s.index.emplace(name, i).second)
            s.longest = std::max(s.longest, name.size());
    }
}

void EXPR_RELEASE()
{
    state().index.clear();
    state().longest = 0;
    state().variables.clear();
}

std::string EXPR_OPERATOR(std::string& text)
{
    const std::string_view t = trimmed(text);
    std::string_view best;
    for (std::string_view op : kOperators)
        if (op.size() < t.size() && op.size() > best.size() && t.starts_with(op))
            best = op;
    if (best.empty()) {
        set_message("Unknown operator: " + std::string(t));
        return {};
    }
    text.erase(0, best.size());
    return std::string(best);
}

void EXPR_PEEK_TOKEN(const std::string& text, double& value, std::string& kind)
{
    const std::string copy(trimmed(text));
    std::string_view view = copy;
    next_token(view, value, kind);
}

double EXPR_EVALUATE_VARS(std::string_view expression, std::string_view names, const std::vector<double>& values,
                          std::string* status)
{
    state().status = "OK";
    state().depth = 0;
    EXPR_SET_VARIABLES(names, values);
    const double result = evaluate_text(normalise(expression));
    if (status != nullptr)
        *status = state().status;
    EXPR_RELEASE();
    return result;
}

double EXPR_EVALUATE(std::string_view expression, std::string& status)
{
    return EXPR_EVALUATE_VARS(expression, {}, {}, &status);
}

double EXPR_CALCULATE(std::string_view text, std::string& status)
{
    const std::vector<std::string> all = words(text, " \t");
    if (all.empty()) {
        status = "Missing expression!";
        return 0.0;
    }
    // An expression alone ("calculate 2*3") has nothing to bind; a name without its value is an error.
    if (all.size() == 1)
        return EXPR_EVALUATE(all[0], status);
    const std::size_t n = (all.size() - 1) / 2;
    if (n == 0) {
        status = "Missing variables and/or values!";
        return 0.0;
    }
    std::string names;
    for (std::size_t i = 1; i <= n; ++i)
        names += (i > 1 ? " " : "") + all[i];
    std::string rest;
    for (std::size_t i = n + 1; i < all.size(); ++i)
        rest += all[i] + " ";
    const std::vector<std::string> value_words = words(rest, " ,\t");
    if (value_words.size() < n) {
        status = "Missing  numbers in value sequence!";
        return 0.0;
    }
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        int read_status = 0;
        STR_TO_REAL_TEXT(value_words[i], values[i], read_status);
        if (read_status != 0) {
            status = "Missing or illegal numbers in value sequence!";
            return 0.0;
        }
    }
    return EXPR_EVALUATE_VARS(all[0], names, values, &status);
}

}  // namespace zoral
