// TransformGrammar.h — the grammar of a dependent parameter's transform: whether a text is a
// well-formed transform, which variable names it uses, and whether a text is a well-formed variable
// name. The analysis program evaluates transforms; the GUI only checks and collects, with the same
// matching rules everywhere (see TransformGrammar.cpp for the rules and their backtracking).
#pragma once
#include <QSet>
#include <QString>

namespace zoral::optimisation {

// True when the whole text is an expression.
bool isValidExpression(const QString& text);
// The names matched as variables (lower case) while the text was matched as an expression, whether
// or not the whole text matched; a failed match writes two debug lines.
QSet<QString> namesInExpression(const QString& text);
// True when the whole text is one name.
bool isValidVariableName(const QString& text);

}  // namespace zoral::optimisation
