// AnalysisStart.h — the analysis launcher: the user names the run, chooses the analyses and their
// numbers of frequency steps and writes a comment; Ok prepares the run folder, the command and
// object files and the geometry drawing, and computes under the progress dialog.
#pragma once
#include "MirrorBase.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
namespace zoral::widgets {
class RefusalLine;
}  // namespace zoral::widgets

namespace zoral::analysis {

class AnalysisManager;
class AnalysisProject;
class AnalysisStartModel;
class ProgressReport;

class AnalysisStart : public QDialog {
    Q_OBJECT
public:
    // Ok or No to a question of the name check; the program shows a box, tests answer it.
    using NameQuestion = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    // Runs the progress dialog of the computation; true when it ended without error or cancel.
    using Computation = std::function<bool(ProgressReport& progress)>;

    AnalysisStart(AnalysisManager* tree, QWidget* parent, std::shared_ptr<AnalysisProject> project);
    ~AnalysisStart() override;

    void setNameQuestion(NameQuestion question) { m_question = std::move(question); }
    void setComputation(Computation computation) { m_compute = std::move(computation); }

    AnalysisStartModel* model() const { return m_model; }
    QLineEdit* nameEdit() const { return m_name; }
    QTableView* table() const { return m_table; }
    QPlainTextEdit* commentEdit() const { return m_comment; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    // Says why Ok is disabled while a row's steps are more than a run takes; hidden otherwise.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }
    const QStringList& namesInUse() const { return m_used; }

public slots:
    void accept() override;
    void analysisNameEditingFinished();

private:
    bool run(const QString& name, std::vector<link::ClassBasePtr>& created);
    // Ok is enabled while the name check passed and the table's steps are within the bound.
    void updateOk();
    // The dialog as wide as its table, as far as the screen allows: the analyses' names in the rows'
    // header never push the columns out of view (a name too long for the room is shown with its
    // middle left out, and whole in its tool tip).
    void fitTable();
    void undoRun(const QString& name);

    AnalysisManager* m_tree;
    std::shared_ptr<AnalysisProject> m_project;
    AnalysisStartModel* m_model;
    QStringList m_used;
    QLineEdit* m_name;
    QTableView* m_table;
    QPlainTextEdit* m_comment;
    QDialogButtonBox* m_buttons;
    widgets::RefusalLine* m_refusal;
    bool m_nameValid = true;
    NameQuestion m_question;
    Computation m_compute;
};

// A question box with Ok and No (Ok the default); true for Ok.
bool askOkOrNo(QWidget* parent, const QString& title, const QString& text);

// The check of a run name when its field loses the focus: a name must be fit for the run's folder
// (runNameRefusal, whose reason the question gives) and not yet in used (letter case aside).
// Otherwise question offers the first free name for it (or for firstName) under title; Ok takes
// it, No returns the focus to the field. Ok of
// buttons is enabled exactly when the name ends valid. Leaving the field for Cancel just cancels.
// kind names the run in the texts ("analysis", "tolerance").
void checkRunNameField(QLineEdit* name, QDialogButtonBox* buttons, const AnalysisManager* tree, const QStringList& used,
                       const QString& firstName, const QString& kind, const QString& title,
                       const AnalysisStart::NameQuestion& question);

// Puts the line that reads the run's object file in front of the command file the analysis program
// wrote, so that running it alone repeats the run. Written whole or not at all; the reason of a
// failure goes to the user.
void prependObjectFileLine(const QString& kmd);

}  // namespace zoral::analysis
