// AnalysisSetupCommands.h — the undo commands of the analysis set-up: adding or removing an
// analysis of the project, and changing the comments of runs in the results tree.
#pragma once
#include "KavroValues.h"
#include "MirrorBase.h"

#include <QList>
#include <QPair>
#include <QUndoCommand>

#include <memory>

namespace zoral::analysis {

class AnalysisManager;
class AnalysisProject;

// The end of a new analysis's range: f0 + 2·10^(floor(log10 f0) - 1) for f0 > 1 Hz, else f0 + 2.
double defaultEndFrequency(double startHz);

class CommandAddRemoveAnalysis : public QUndoCommand {
public:
    // Adding creates the analysis (named name, made unique by the analysis program) and its
    // frequency object "<name>_freq" from designFrequency at once; removing looks name up. Errors
    // of the analysis program (TError) pass to the caller.
    CommandAddRemoveAnalysis(bool adding, const QString& name, const QString& excitation, int row, QUndoCommand* parent,
                             const std::shared_ptr<AnalysisProject>& project, const kavro::Unit& designFrequency);
    // The horn wizard's form: always adds, over the given range.
    CommandAddRemoveAnalysis(const QString& name, const QString& excitation, QUndoCommand* parent,
                             const std::shared_ptr<AnalysisProject>& project, const kavro::Unit& start,
                             const kavro::Unit& end);
    void redo() override;
    void undo() override;

    link::ClassBasePtr analysis() const { return m_analysis; }
    link::ClassBasePtr frequencyObject() const { return m_frequency; }
    int row() const { return m_row; }

private:
    void create(const QString& name, const std::shared_ptr<AnalysisProject>& project);
    void setExcitation(const QString& excitation);
    void send(const std::shared_ptr<AnalysisProject>& project);
    void insert();
    void remove();

    std::weak_ptr<AnalysisProject> m_project;
    link::ClassBasePtr m_analysis, m_frequency;
    bool m_adding;
    int m_row;
};

class CommandChangeComments : public QUndoCommand {
public:
    using Comments = QList<QPair<QString, QString>>;  // (run name, comment)
    CommandChangeComments(AnalysisManager* target, Comments comments, QUndoCommand* parent = nullptr);
    void redo() override;
    void undo() override;

private:
    void apply(const Comments& comments);
    AnalysisManager* m_target;
    Comments m_new, m_old;
};

}  // namespace zoral::analysis
