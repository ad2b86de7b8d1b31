// VariableGuard.cpp — the optimisation-variable question of geometry edits.
#include "VariableGuard.h"

#include <QMessageBox>

using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

namespace {

// Asks the user before an edit removes optimisation variables, and adds the removals to the edit's
// composite command. Both guards return true at once when no variable is concerned, and false only
// on refusal, with the composite untouched. The question goes through a replaceable handler, which
// is this message box until another is set.
bool askWithBox(const QString& text)
{
    // No parent and no default button: the user has to choose.
    QMessageBox box(QMessageBox::Question, "ZORAL", text, QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

GuardQuestion& questionHandler()
{
    // Made on first use, and returned by reference so that the setter can replace it in place.
    static GuardQuestion handler = askWithBox;
    return handler;
}

bool ask(const QString& text)
{
    const GuardQuestion& handler = questionHandler();
    // An empty handler counts as a refusal, so no variable is removed without an answer.
    return handler ? handler(text) : false;
}

}  // namespace

GuardQuestion setGuardQuestionHandler(GuardQuestion handler)
{
    GuardQuestion previous = std::move(questionHandler());
    questionHandler() = std::move(handler);
    return previous;
}

QString guardQuestionText()
{
    return QStringLiteral("This operation will possibly delete the following optimisation variables, continue? \n");
}

QUndoCommand* newCompositeCommand(const QString& text) { return new QUndoCommand(text); }

bool guardObject(EditingProject* project, QUndoCommand* composite, const ClassBasePtr& object)
{
    OptimisationVariables* variables = project ? project->optimisationVariables() : nullptr;
    if (!variables || !object)
        return true;
    const QStringList texts = variables->variablesReferringTo(object);
    if (texts.isEmpty())
        return true;
    QString listing;
    // One indented line for each variable: texts "a" and "b" give "\ta\n\tb\n" below the question.
    for (const QString& t : texts)
        listing += '\t' + t + '\n';
    if (!ask(guardQuestionText() + listing))
        return false;
    variables->removeVariablesReferringTo(composite, object);
    return true;
}

bool guardAttribute(EditingProject* project, QUndoCommand* composite, const AttributeReference& reference)
{
    OptimisationVariables* variables = project ? project->optimisationVariables() : nullptr;
    if (!variables || !reference.object || !variables->hasVariable(reference))
        return true;
    // Concerns just the one variable on this attribute, so its text follows without a list.
    if (!ask(guardQuestionText() + variables->variableText(reference)))
        return false;
    variables->removeVariable(reference.attribute, composite, reference.object);
    return true;
}

}  // namespace zoral::editing
