// transform_grammar_test.cpp — the transform grammar over the whole table of telling texts: validity
// as an expression and as a name, and the names collected (also inside failed alternatives).
#include "TransformGrammar.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

using namespace zoral::optimisation;

namespace {

struct GrammarCase {
    const char* text;
    bool expression;
    QSet<QString> names;
};

}  // namespace

TEST(TransformGrammar, ExpressionsAndTheirNames)
{
    const GrammarCase cases[] = {
        {"2*r + offset", true, {"r", "offset"}},
        {"sin(x)^2", true, {"x"}},
        {"f(g(x))", true, {"x"}},
        {"3.5E-2*A", true, {"a"}},
        {"", false, {}},
        // The call fails at the end, but its argument was already collected; then f is a variable.
        {"f(a", false, {"a", "f"}},
        {"f(x,y)", false, {"x", "f"}},
        // No implicit multiplication: x is never reached as a factor.
        {"2 x", false, {}},
        {"2x", false, {}},
        // Trailing white space is not skipped at the end.
        {"x ", false, {"x"}},
        {"--3", true, {}},
        {"+x", true, {"x"}},
        {"-x", true, {"x"}},
        {"1e", false, {}},
        {"1e+", false, {}},
        {"1.e3", true, {}},
        {".5e-1", true, {}},
        {".", false, {}},
        {"1.", true, {}},
        {"1 .5", false, {}},
        {"1e 3", false, {}},
        {"a-b", true, {"a", "b"}},
        {"a b", true, {"a b"}},
        {" ( a + 2 ) * b", true, {"a", "b"}},
        {"a*-b/c^+d", true, {"a", "b", "c", "d"}},
        {"sin", true, {"sin"}},
        {"radius(", false, {"radius"}},
        {"(a", false, {"a"}},
        {"a)", false, {"a"}},
        {"Radius", true, {"radius"}},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidExpression(QString::fromLatin1(c.text)), c.expression);
        EXPECT_EQ(namesInExpression(QString::fromLatin1(c.text)), c.names);
    }
}

TEST(TransformGrammar, VariableNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"_tmp1", true}, {"radius2", true}, {"1abc", false}, {"a-b", false}, {"radius(", false},
        {"a b", true},   {" abc", true},    {"abc ", false}, {"", false},    {"_", true},
        {"2", false},    {"a.b", false},    {"ä", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isValidVariableName(QString::fromUtf8(text)), valid);
    }
}
