// Tests of the expression evaluator: values, priorities, functions, comparisons and error texts.
#include <gtest/gtest.h>

#include <cmath>

#include "util/expr.h"

namespace zoral {
namespace {

struct CalcCase {
    const char* text;  // the words after "calculate"
    double value;
    const char* status;  // nullptr: any status other than "OK"
};

constexpr CalcCase kCalculate[] = {
    // values and variables
    {"2*x+y x y 3 4", 10, "OK"},
    {"2*(3+4)**2 dummy 0", 98, "OK"},
    {"SIN(X)+log10(100) X 0", 2, "OK"},
    // priorities: comparisons loosest, then + -, then * /, then ** ^; all left-associative
    {"2+3*4 dummy 0", 14, "OK"},
    {"2*3+4 dummy 0", 10, "OK"},
    {"8-3-2 dummy 0", 3, "OK"},
    {"16/4/2 dummy 0", 2, "OK"},
    {"2**3**2 dummy 0", 64, "OK"},
    {"2^3 dummy 0", 8, "OK"},
    {"-3+2 dummy 0", -1, "OK"},
    {"2*(-3) dummy 0", -6, "OK"},
    // a sign straight after an operator belongs to the next operand
    {"2*-3 dummy 0", -6, "OK"},
    {"2+-3 dummy 0", -1, "OK"},
    {"2**-1*4 dummy 0", 2, "OK"},
    {"2*-3*4 dummy 0", -24, "OK"},
    // comparisons give 1 or 0
    {"1+2<4 dummy 0", 1, "OK"},
    {"3==3 dummy 0", 1, "OK"},
    {"3=3 dummy 0", 1, "OK"},
    {"3!=3 dummy 0", 0, "OK"},
    {"2=>2 dummy 0", 1, "OK"},
    {"2>=2 dummy 0", 1, "OK"},
    {"2<=1 dummy 0", 0, "OK"},
    {"2=<2 dummy 0", 1, "OK"},
    {"2<3<1 dummy 0", 0, "OK"},
    {"3>2 dummy 0", 1, "OK"},
    // functions
    {"anint(2.5) dummy 0", 3, "OK"},
    {"anint(-2.5) dummy 0", -3, "OK"},
    {"aint(-2.7) dummy 0", -2, "OK"},
    {"log10(100) dummy 0", 2, "OK"},
    {"sqrt(16)+abs(-2) dummy 0", 6, "OK"},
    {"exp(0)+cos(0)+cosh(0) dummy 0", 3, "OK"},
    {"log(exp(2)) dummy 0", 2, "OK"},
    {"acos(1)+asin(0)+atan(0)+sinh(0)+tanh(0)+tan(0) dummy 0", 0, "OK"},
    {"1.5d1+2.5e-1 dummy 0", 15.25, "OK"},
    // powers of zero and negative bases
    {"0**(-1) dummy 0", 0, "OK"},
    {"(-2)**3 dummy 0", -8, "OK"},
    // a single stray last character ends the expression silently
    {"2+3) dummy 0", 5, "OK"},
    // domain errors: that operation gives 0
    {"10/0 dummy 0", 0, "x/y, y=0"},
    {"0**0 dummy 0", 0, "Undefined result 0**0"},
    {"(-8)**(1/3) dummy 0", 0, "x**y, x<0 and y not integer"},
    {"sqrt(-1) dummy 0", 0, "sqrt(x), x<0"},
    {"log(0) dummy 0", 0, "log(x), x<=0"},
    {"log10(-1) dummy 0", 0, "log10(x), x<=0"},
    {"acos(2) dummy 0", 0, "acos(x), |x|>1"},
    {"asin(-2) dummy 0", 0, "asin(x), |x|>1"},
    // syntax errors
    {"(2+3 dummy 0", 0, "Unbalanced brackets: (2+3"},
    {"() dummy 0", 0, "Empty brackets encountered: ()"},
    {"3+ dummy 0", 3, "Unknown operator: +"},
    {"2+y dummy 0", 0, nullptr},  // the unknown word resets the running value
    {"2+$3 dummy 0", 5, "Unknown input: $3"},
    // the command form
    {"2+3", 5, "OK"},  // an expression alone needs no names or values
    {"2*x x", 0, "Missing variables and/or values!"},
    {"2*x x a", 0, "Missing or illegal numbers in value sequence!"},
    {"", 0, "Missing expression!"},
    {"2*x x 3 9", 6, "OK"},  // k = 3 words give N = 1: the 9 is ignored
};

TEST(ExprCalculate, ValuesAndStatusTexts)
{
    for (const CalcCase& c : kCalculate) {
        SCOPED_TRACE(c.text);
        std::string status;
        const double value = EXPR_CALCULATE(c.text, status);
        EXPECT_NEAR(value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
        if (c.status != nullptr)
            EXPECT_EQ(status, c.status);
        else
            EXPECT_NE(status, "OK");
    }
}

TEST(ExprCalculate, UnknownVariableNamesTheRestOfTheText)
{
    std::string status;
    EXPR_CALCULATE("2+yy dummy 0", status);
    EXPECT_EQ(status.rfind("Unknown command or variable: ", 0), 0u) << status;
}

TEST(ExprEvaluate, LongestVariableNameWins)
{
    std::string status;
    EXPECT_EQ(EXPR_EVALUATE_VARS("xy", "x xy", {1.0, 5.0}, &status), 5.0);
    EXPECT_EQ(status, "OK");
    // Two operands without an operator between them: the later one wins (x2 is x, then 2).
    EXPECT_EQ(EXPR_EVALUATE_VARS("x2", "x", {7.0}, &status), 2.0);
}

TEST(ExprEvaluate, LongNamesAreKeptWhole)
{
    // Names that share their first ten characters stay two variables.
    std::string status;
    const double v =
        EXPR_EVALUATE_VARS("temperature_a-temperature_b", "temperature_a temperature_b", {10.0, 4.0}, &status);
    EXPECT_EQ(status, "OK");
    EXPECT_EQ(v, 6.0);
    EXPECT_EQ(EXPR_USED_FLAGS(), (std::vector<bool>{true, true}));
    EXPECT_EQ(EXPR_EVALUATE_VARS("Temperature_B", "temperature_a,temperature_b", {10.0, 4.0}, &status), 4.0);
    EXPECT_EQ(EXPR_USED_FLAGS(), (std::vector<bool>{false, true}));
}

TEST(ExprEvaluate, UsedFlagsMarkExactlyTheNamedVariables)
{
    std::string status;
    EXPECT_EQ(EXPR_EVALUATE_VARS("a*c+1", "a b c d", {2, 3, 4, 5}, &status), 9.0);
    EXPECT_EQ(EXPR_USED_FLAGS(), (std::vector<bool>{true, false, true, false}));
}

TEST(ExprEvaluate, WithoutVariables)
{
    std::string status;
    EXPECT_EQ(EXPR_EVALUATE("2*3", status), 6.0);
    EXPECT_EQ(status, "OK");
    EXPECT_EQ(EXPR_EVALUATE(" 2 3 ", status), 23.0);  // blanks are deleted before reading
    EXPECT_EQ(EXPR_EVALUATE("2*q", status), 0.0);
    EXPECT_NE(status, "OK");
}

TEST(ExprEvaluate, StatusIsCutTo255Characters)
{
    std::string status;
    EXPR_EVALUATE("(" + std::string(400, '1'), status);
    EXPECT_EQ(status.size(), 255u);
    EXPECT_EQ(status.rfind("Unbalanced brackets: (111", 0), 0u);
}

TEST(ExprTokens, OperatorAndPeek)
{
    std::string text = "**2";
    EXPECT_EQ(EXPR_OPERATOR(text), "**");
    EXPECT_EQ(text, "2");
    text = "<=3";
    EXPECT_EQ(EXPR_OPERATOR(text), "<=");
    text = "+";  // nothing follows: no operator
    EXPECT_EQ(EXPR_OPERATOR(text), "");
    EXPECT_EQ(text, "+");
    EXPECT_EQ(EXPR_STATUS(), "Unknown operator: +");

    double value = 0;
    std::string kind;
    const std::string peeked = "2.5e1+x";
    EXPR_PEEK_TOKEN(peeked, value, kind);
    EXPECT_EQ(kind, "number");
    EXPECT_EQ(value, 25.0);
    EXPR_PEEK_TOKEN("sqrt(4)", value, kind);
    EXPECT_EQ(kind, "sqrt(");
    EXPR_PEEK_TOKEN("", value, kind);
    EXPECT_EQ(kind, "end");
}

TEST(ExprEvaluate, DeepNestingIsRefusedNotACrash)
{
    std::string status;
    EXPECT_EQ(EXPR_EVALUATE(std::string(150, '(') + "2" + std::string(150, ')'), status), 2.0);
    EXPECT_EQ(status, "OK");
    for (const std::string& deep :
         {std::string(100000, '(') + "1" + std::string(100000, ')'), "2*" + std::string(100000, '-') + "3", [] {
              std::string s;
              for (int i = 0; i < 50000; ++i)
                  s += "sin(";
              return s + "0" + std::string(50000, ')');
          }()}) {
        EXPR_EVALUATE(deep, status);
        EXPECT_EQ(status.rfind("Expression nested too deeply: ", 0), 0u) << status.substr(0, 60);
    }
}

}  // namespace
}  // namespace zoral
