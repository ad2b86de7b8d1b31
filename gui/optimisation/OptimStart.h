// OptimStart.h — the optimisation launcher: the user names the run, sees the project's analyses
// with their frequency steps, chooses the algorithm and the maximum number of iterations (every
// choice an undoable change of the project's optimisation manager), opens the advanced settings
// and writes a comment; Ok launches the run in zoral-analysis under the optimisation progress
// dialog and takes the optimised horn over when the run ends well.
#pragma once
#include "MirrorBase.h"

#include <QByteArray>
#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

namespace zoral::link {
class ChannelCom;
class ZoralProxy;
}  // namespace zoral::link

class QComboBox;
class QLabel;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
}  // namespace zoral::widgets

namespace zoral::analysis {
class AnalysisManager;
class AnalysisProject;
class AnalysisStartModel;
class ProgressOptimisation;
}  // namespace zoral::analysis

namespace zoral::optimisation {

class OptimAnalysisModel;

// The command file of a run, made to repeat it alone: the line that reads the horn as it was
// before the run first, and the line that writes the result before the first "QUIT" (or at the end).
QByteArray patchedCommandFile(const QByteArray& commands);

// The progress range of a run: population times generations for the genetic algorithm, else the
// maximum number of iterations; -1 when the count does not fit the progress bar.
long long progressCount(const link::ClassBasePtr& manager, const QString& algorithm);

class OptimStart : public QDialog {
    Q_OBJECT
public:
    // A question box; the program shows one, tests answer it.
    using Question = std::function<QMessageBox::StandardButton(
        QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton)>;

    OptimStart(QWidget* parent, analysis::AnalysisManager* tree, std::weak_ptr<analysis::AnalysisProject> project);
    ~OptimStart() override;

    void setQuestion(Question question) { m_question = std::move(question); }
    // Saves the project (true when saved); without it an unsaved project cannot be launched.
    void setSaveProject(std::function<bool()> save) { m_save = std::move(save); }
    // Holds the variable table's requests to zoral-analysis while the run owns the channel.
    void setEvaluationLock(std::function<void(bool)> lock) { m_lock = std::move(lock); }

    QLineEdit* nameEdit() const { return m_name; }
    QTableView* analysesTable() const { return m_table; }
    QComboBox* algorithmBox() const { return m_algorithm; }
    QSpinBox* iterationsBox() const { return m_iterations; }
    QPushButton* moreButton() const { return m_more; }
    QPlainTextEdit* commentEdit() const { return m_comment; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    analysis::AnalysisStartModel* analysesModel() const { return m_model; }
    // Says why the last entry of the iterations was not taken; hidden while there is none.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }

signals:
    void exportSvg(QString file);

public slots:
    void accept() override;
    void algorithmChanged(QString text);
    void optimisationNameChanged(QString text);
    void nameEditingFinished();
    void maxIterationsChanged();
    void on_pushButton_clicked();

private:
    void updateIterationsEnabled();
    // The name check: true when the field's name can be used, after the user's answers.
    bool checkName();
    void launch(const std::shared_ptr<analysis::AnalysisProject>& project, const QString& name);
    // A launch that did not run leaves nothing: the run's element and folder go, and the analysis
    // program works in the data folder again. A failure on the way is not told over the first.
    void discardRun(const QString& name);
    QMessageBox::StandardButton ask(const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton);

    analysis::AnalysisManager* m_tree;
    std::weak_ptr<analysis::AnalysisProject> m_project;
    analysis::AnalysisStartModel* m_model;
    OptimAnalysisModel* m_filter;
    link::ClassBasePtr m_manager;
    bool m_nameEdited = false;

    QLineEdit* m_name;
    QTableView* m_table;
    QComboBox* m_algorithm;
    QPushButton* m_more;
    QSpinBox* m_iterations;
    QPlainTextEdit* m_comment;
    QDialogButtonBox* m_buttons;
    widgets::RefusalLine* m_refusal;
    widgets::FieldGuard* m_iterationsGuard;

    Question m_question;
    std::function<bool()> m_save;
    std::function<void(bool)> m_lock;
};

}  // namespace zoral::optimisation
