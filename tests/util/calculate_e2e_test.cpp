// calculate_e2e_test.cpp — the "calculate" command of zoral-analysis, run from a command file as a
// user writes it: the value it answers, or the status text of a bad expression, and how the run
// ends. Every line the command shows is compared, not only the one that names the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_run.h"

namespace {

struct CalcCase {
    const char* name;
    const char* text;  // the words after "calculate"
    const char* line;  // the one report line
    int exit_status;   // an error ends the command file and the run fails
};

// What the command showed: the lines between the start-up banner and the total time.
std::vector<std::string> command_lines(const std::string& screen)
{
    const std::vector<std::string> all = zoral_test::lines(screen);
    std::vector<std::string> shown;
    bool started = false;
    for (const std::string& line : all) {
        if (line.rfind(" Total time was", 0) == 0)
            break;
        if (started)
            shown.push_back(line);
        if (line.find("CPU cores") != std::string::npos)
            started = true;
    }
    return shown;
}

class Calculate : public ::testing::TestWithParam<CalcCase> {};

TEST_P(Calculate, AnswersWithTheValueOrTheStatusText)
{
    const CalcCase& c = GetParam();
    const zoral_test::ScratchDir dir("zoral_e2e_calculate_");
    dir.write("t.kmd", std::string("calculate ") + c.text + "\nquit\n");
    const zoral_test::RunResult r = zoral_test::run_program(dir, {"t.kmd", "t.out", "t.log"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out;
    EXPECT_EQ(command_lines(r.out), (std::vector<std::string>{c.line, " "})) << r.out;
}

const CalcCase kCases[] = {
    // Variables named after the expression, then their values.
    {"NamesThenValues", "2*x+y x y 3 4", " MESSAGE: 10", 0},
    // The values may be separated by commas, but names and values are counted by blank-separated
    // words: "3,4" is one word, so only x is named and y is read as its value.
    {"ValuesMayBeSeparatedByCommas", "x-y x y 3,4 0", " MESSAGE: -1", 0},
    {"WordsAreCountedByBlanks", "x-y x y 3,4", " ERROR: Missing or illegal numbers in value sequence!", 1},
    {"WordsBeyondTheValuesAreIgnored", "2*x x 3 99", " MESSAGE: 6", 0},
    {"NameWithoutValue", "2*x x", " ERROR: Missing variables and/or values!", 1},
    {"ValueThatIsNoNumber", "2*x x a", " ERROR: Missing or illegal numbers in value sequence!", 1},
    {"ValuesMissingBehindSeparators", "2*x x ,", " ERROR: Missing  numbers in value sequence!", 1},
    // Priorities: comparisons loosest, then sums, products and powers; all left-associative.
    {"ProductBeforeSum", "2+3*4 d 0", " MESSAGE: 14", 0},
    {"LeftToRight", "8-3-2 d 0", " MESSAGE: 3", 0},
    {"PowerIsLeftAssociative", "2**3**2 d 0", " MESSAGE: 64", 0},
    {"CaretIsPower", "2^3 d 0", " MESSAGE: 8", 0},
    {"LeadingSign", "-3+2 d 0", " MESSAGE: -1", 0},
    {"SignInBrackets", "2*(-3) d 0", " MESSAGE: -6", 0},
    {"SignAfterAnOperator", "2*-3 d 0", " MESSAGE: -6", 0},
    {"SumIsCompared", "1+2<4 d 0", " MESSAGE: 1", 0},
    {"SingleEqualsCompares", "3=3 d 0", " MESSAGE: 1", 0},
    {"NotEqual", "3!=3 d 0", " MESSAGE: 0", 0},
    {"ReversedGreaterOrEqual", "2=>2 d 0", " MESSAGE: 1", 0},
    {"ComparisonsChainLeftToRight", "2<3<1 d 0", " MESSAGE: 0", 0},
    // Functions, names and case.
    {"RoundHalfAwayFromZero", "anint(-2.5) d 0", " MESSAGE: -3", 0},
    {"TruncateTowardZero", "aint(-2.7) d 0", " MESSAGE: -2", 0},
    {"DecimalLogarithm", "log10(100) d 0", " MESSAGE: 2", 0},
    {"CaseDoesNotMatter", "SQRT(X) X 16", " MESSAGE: 4", 0},
    {"LongestNameWins", "xy x xy 1 2", " MESSAGE: 2", 0},
    {"LastOperandOfTwoWins", "x2 x 5", " MESSAGE: 2", 0},
    {"ClosingBracketAtTheEndIsIgnored", "2+3) d 0", " MESSAGE: 5", 0},
    {"NegativeBaseWithWholeExponent", "(-2)**3 d 0", " MESSAGE: -8", 0},
    {"ZeroToANegativePower", "0**(-1) d 0", " MESSAGE: 0", 0},
    // Domain failures: the operation gives 0 and names itself.
    {"DivisionByZero", "10/0 d 0", " ERROR: x/y, y=0", 1},
    {"ZeroToTheZero", "0**0 d 0", " ERROR: Undefined result 0**0", 1},
    {"NegativeBaseWithFractionalExponent", "(-8)**(1/3) d 0", " ERROR: x**y, x<0 and y not integer", 1},
    {"LogarithmOfZero", "log(0) d 0", " ERROR: log(x), x<=0", 1},
    {"DecimalLogarithmOfZero", "log10(0) d 0", " ERROR: log10(x), x<=0", 1},
    {"RootOfANegative", "sqrt(-1) d 0", " ERROR: sqrt(x), x<0", 1},
    {"ArcCosineBeyondOne", "acos(2) d 0", " ERROR: acos(x), |x|>1", 1},
    {"ArcSineBeyondOne", "asin(-2) d 0", " ERROR: asin(x), |x|>1", 1},
    // Syntax failures name the rest of the normalised text from the offending character on.
    {"UnbalancedBrackets", "(2+3 d 0", " ERROR: Unbalanced brackets: (2+3", 1},
    {"EmptyBrackets", "() d 0", " ERROR: Empty brackets encountered: ()", 1},
    {"OperatorAtTheEnd", "3+ d 0", " ERROR: Unknown operator: +", 1},
    {"UnknownName", "2+Y d 0", " ERROR: Unknown command or variable: y", 1},
    {"UnknownCharacter", "2$3 d 0", " ERROR: Unknown input: $3", 1},
    {"TwoDecimalPoints", "1..2 d 0", " ERROR: Illegal number: 1..2", 1},
};

INSTANTIATE_TEST_SUITE_P(CommandFiles, Calculate, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CalcCase>& info) { return std::string(info.param.name); });

}  // namespace
