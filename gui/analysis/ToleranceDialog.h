// ToleranceDialog.h — the set-up of a tolerance study of one of the project's analyses: the
// longitudinal and radial tolerances of the horn mesh, the number of perturbed samples and the name
// of the run. Ok registers the run, hands the study to the analysis program as the function
// "get_influence" of a horn_tolerance object and computes it under the progress dialog.
#pragma once
#include "AnalysisStart.h"
#include "MirrorBase.h"
#include "SubAnalysisPreparation.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
class TIntegerLineEdit;
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::mirrors {
class GeneratedObject;
}  // namespace zoral::mirrors

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {

class AnalysisManager;
class AnalysisProject;
class AnalysisSelector;
class ProgressReport;

class ToleranceDialog : public QDialog {
    Q_OBJECT
public:
    // An Ok-or-other question; the program shows a box, tests answer it.
    using Question = AnalysisStart::NameQuestion;
    using Computation = AnalysisStart::Computation;

    ToleranceDialog(AnalysisManager* tree, QWidget* mainWindow, QWidget* parent,
                    std::shared_ptr<AnalysisProject> project, std::shared_ptr<link::ZoralProxy> proxy);
    ~ToleranceDialog() override;

    void setNameQuestion(Question question) { m_nameQuestion = std::move(question); }
    // Asked (Ok or Cancel) before a project with unsaved changes is saved for the run.
    void setSaveQuestion(Question question) { m_saveQuestion = std::move(question); }
    // Saves the project; false when it was not saved.
    void setProjectSaver(std::function<bool()> save) { m_save = std::move(save); }
    void setComputation(Computation computation) { m_compute = std::move(computation); }

    // The study's object in the analysis program; null without a project analysis to name it after.
    std::shared_ptr<mirrors::GeneratedObject> toleranceObject() const { return m_tolerance; }
    QLineEdit* nameEdit() const { return m_name; }
    widgets::TUnitLineEdit* longitudinalEdit() const { return m_longitudinal; }
    widgets::TUnitLineEdit* radialEdit() const { return m_radial; }
    widgets::TIntegerLineEdit* samplesEdit() const { return m_samples; }
    AnalysisSelector* selector() const { return m_selector; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    // Says why an entry of a tolerance or of the number of samples was not taken, a line for each
    // field whose last entry was refused, in the fields' order; a field's line goes once an entry
    // of that field is taken. Hidden while no field's last entry was refused.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }
    const QStringList& namesInUse() const { return m_used; }

public slots:
    void toleranceLongChanged();
    void toleranceRadChanged();
    void noSamplesChanged();
    void toleranceNameEditingFinished();
    void accept() override;

private:
    // Registers the run, computes it, and keeps it (saving the project) or removes it again. The
    // objects go to zoral-analysis before the computation; one it refuses ends the run with its
    // reason (TError), and the run is removed again without a save.
    // userNames: the analysis's result files before the study blanked them, given back before the
    // project is saved with the run.
    void run(const QString& name, const link::ClassBasePtr& analysis, const QVariant& exterior,
             const RunOutputNames& userNames);
    // The refusal of the field the guard watches ("" once it took an entry), shown with the others'.
    void showRefusal(const widgets::FieldGuard* guard, const QString& text);

    AnalysisManager* m_tree;
    QWidget* m_mainWindow;
    std::shared_ptr<AnalysisProject> m_project;
    std::shared_ptr<link::ZoralProxy> m_proxy;
    std::shared_ptr<mirrors::GeneratedObject> m_tolerance;
    QStringList m_used;
    QLineEdit* m_name;
    widgets::TUnitLineEdit* m_longitudinal;
    widgets::TUnitLineEdit* m_radial;
    widgets::TIntegerLineEdit* m_samples;
    AnalysisSelector* m_selector;
    QDialogButtonBox* m_buttons;
    widgets::RefusalLine* m_refusal;
    std::vector<widgets::FieldGuard*> m_guards;
    std::vector<QString> m_refusals;  // one a guard, in m_guards' order
    Question m_nameQuestion;
    Question m_saveQuestion;
    std::function<bool()> m_save;
    Computation m_compute;
};

}  // namespace zoral::analysis
