// OptimSettings.h — the optimiser's settings as undoable changes of the project's optimisation
// manager ("Changed <label>" on the project's undo stack), and the advanced settings dialog that
// makes them for the rarer settings (objective measure, scaling, accuracies, the genetic
// algorithm's population, generations, bits and mutation probability).
#pragma once
#include "KavroValues.h"
#include "MirrorBase.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QUndoCommand;
namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
class TRealLineEdit;
}  // namespace zoral::widgets

namespace zoral::analysis {
class AnalysisProject;
}

namespace zoral::optimisation {

// A tool tip of one paragraph of rich text, as the launcher's forms show them.
QString richToolTip(const QString& sentence);

// The algorithms whose objective measure follows the algorithm's own name.
bool measureFollowsAlgorithm(const QString& algorithm);

// A copy of the manager's choice item at path with text as its current choice.
QVariant itemWithChoice(const link::ClassBasePtr& manager, const QString& path, const QString& text);
// A copy of the manager's integer at path holding value clamped to the integer's own limits.
QVariant integerWithValue(const link::ClassBasePtr& manager, const QString& path, int value);
// One setting: sets path of the manager to value; its text is "Changed " and the label.
QUndoCommand* settingCommand(const QString& path, const QString& label, const link::ClassBasePtr& manager,
                             const QVariant& value, QUndoCommand* parent = nullptr);
// The choice of an algorithm as one undo step "select optimisation algorithm": the algorithm, and
// for "minmax" and "least_squares" the objective measure of the same name.
QUndoCommand* algorithmCommand(const link::ClassBasePtr& manager, const QString& algorithm);

class OptimSettings : public QDialog {
    Q_OBJECT
public:
    OptimSettings(QWidget* parent, const QString& algorithm, link::ClassBasePtr manager,
                  std::shared_ptr<analysis::AnalysisProject> project);

    QComboBox* measureBox() const { return m_measure; }
    QCheckBox* autoScalingBox() const { return m_autoScaling; }
    widgets::TRealLineEdit* accuracyField() const { return m_accuracy; }
    widgets::TRealLineEdit* derivativeAccuracyField() const { return m_derivative; }
    QGroupBox* gaGroup() const { return m_ga; }
    QSpinBox* populationBox() const { return m_population; }
    QSpinBox* generationsBox() const { return m_generations; }
    QSpinBox* bitsBox() const { return m_bits; }
    widgets::TRealLineEdit* mutationField() const { return m_mutation; }
    // Says why the last entry was not taken, with the field's limits; hidden while there is none.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }

public slots:
    void on_comboBox_Measure_currentIndexChanged(QString text);
    void on_checkBox_AutoScaling_stateChanged(int state);
    void on_doubleSpinBox_Accuracy_valueChanged(kavro::Real value);
    void on_doubleSpinBox_DerativeAccuracy_valueChanged(kavro::Real value);
    void on_spinBox_Population_valueChanged(int value);
    void on_spinBox_Generations_valueChanged(int value);
    void on_spinBoxGABits_valueChanged(int value);
    void on_doubleSpinBoxGAMutation_valueChanged(kavro::Real value);
    // Ok, unless an entry was refused as it was pressed: then the dialog stays once, saying why.
    void accept() override;

private:
    void updateEnabled(const QString& algorithm);
    void push(const QString& path, const QString& label, const QVariant& value);
    void pushInteger(const QString& path, const QString& label, int value);

    link::ClassBasePtr m_manager;
    std::shared_ptr<analysis::AnalysisProject> m_project;
    QString m_algorithm;
    QComboBox* m_measure;
    QCheckBox* m_autoScaling;
    widgets::TRealLineEdit *m_accuracy, *m_derivative, *m_mutation;
    QGroupBox* m_ga;
    QSpinBox *m_population, *m_generations, *m_bits;
    QDialogButtonBox* m_buttons;
    widgets::RefusalLine* m_refusal;
    std::vector<widgets::FieldGuard*> m_guards;
};

}  // namespace zoral::optimisation
