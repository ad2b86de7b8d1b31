// AnalysisTab.h — the "Analysis" page of the main window: the project's analyses in a table, Add and
// Delete, and the settings of the current analysis. Every edit is one undo command on the project's
// stack; the page redraws itself from the objects when they report a change.
#pragma once
#include "MirrorBase.h"

#include <QMetaObject>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
namespace zoral::widgets {
class FieldGuard;
class TItemLineEdit;
class TUnitLineEdit;
class WholeEntryDoubleSpinBox;
}  // namespace zoral::widgets

namespace zoral::analysis {

class AnalysisProject;
class SegmentationPreviewDialog;
struct SegmentationOutline;

class AnalysisTab : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisTab(QWidget* parent = nullptr);
    ~AnalysisTab() override;

    void setProject(const std::weak_ptr<AnalysisProject>& project);
    link::ClassBasePtr currentAnalysis() const;  // the table's current row; null without one
    // The name and excitation text chosen in the Add dialog; empty name when cancelled. The program
    // shows the dialog, tests answer it.
    using AddQuestion =
        std::function<bool(QWidget* parent, const QStringList& proposals, QString& name, QString& excitation)>;
    void setAddQuestion(AddQuestion question) { m_addQuestion = std::move(question); }
    // Runs the segmentation preview; the program shows it modally, tests look at it.
    using PreviewShow = std::function<void(SegmentationPreviewDialog& dialog, const SegmentationOutline& outline)>;
    void setPreviewShow(PreviewShow show) { m_previewShow = std::move(show); }

    QTableView* table() const { return m_table; }
    QGroupBox* settingsBox() const { return m_settings; }
    QGroupBox* excitationBox() const { return m_excitation; }
    QLabel* frequencyStep() const { return m_step; }

public slots:
    void projectChanged();
    void analysisModelChanged();
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void freqObjectChanged();
    void analysisObjectChanged();
    void on_pushButtonAddAnalysis_clicked();
    void on_pushButtonDeleteAnalysis_clicked();
    void on_spinBoxNoFreqs_valueChanged(int value);
    void on_tUnitLineEditEndFreq_valueChanged(double value);
    void on_tUnitLineEditStartFreq_valueChanged(double value);
    void on_comboBoxPolarisation_valueChanged(const QString& text);
    void on_doubleSpinBoxPolarisationRatioReal_editingFinished();
    void on_doubleSpinBoxPolarisationRatioImaginary_editingFinished();
    void on_comboBoxModes_valueChanged(const QString& text);
    void on_comboBoxRotation_currentIndexChanged(int index);
    void on_checkBoxDetailedAnalysis_stateChanged(int state);
    void on_spinBoxAdditionalModes_editingFinished();
    void on_doubleSpinBoxInteriorSegmentation_editingFinished();
    void on_checkBoxUseExterior_stateChanged(int state);
    void on_checkBoxSub_stateChanged(int state);
    void on_doubleSpinBoxExteriorSegmentation_editingFinished();
    void on_pushButtonPreviewSegmentation_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The form, group by group: the list of analyses with its buttons, then the settings of the
    // selected one (frequency, additional analysis, excitation, accuracy) in a 2 x 2 grid.
    void buildForm();
    QGroupBox* buildAnalysisList();
    QGroupBox* buildFrequencyGroup();
    QGroupBox* buildAdditionalGroup();
    QGroupBox* buildExcitationGroup();
    QGroupBox* buildAccuracyGroup();
    void setFormTabOrder();
    void connectForm();
    void refresh();
    void updateFrequencyStep();
    // Pushes one attribute change of object as an undo step ("Changed " + text).
    void push(const link::ClassBasePtr& object, const QString& path, const QString& text, const QVariant& value);
    void pushItem(const QString& path, const QString& choice, const QString& text);
    // Pushes the value the box holds (WholeEntryDoubleSpinBox::heldValue) when it is not the stored one.
    void pushRealIfChanged(const QString& path, const widgets::WholeEntryDoubleSpinBox* box, const QString& text);
    void fitColumns();

    std::weak_ptr<AnalysisProject> m_project;
    std::vector<QMetaObject::Connection> m_watched;
    AddQuestion m_addQuestion;
    PreviewShow m_previewShow;

    QTableView* m_table;
    QPushButton *m_add, *m_delete;
    QGroupBox *m_settings, *m_frequency, *m_excitation, *m_accuracy;
    widgets::TUnitLineEdit *m_start, *m_end;
    QSpinBox* m_count;
    widgets::FieldGuard* m_countGuard = nullptr;
    QLabel* m_step;
    QCheckBox* m_detailed;
    QStackedWidget* m_pages;
    QWidget *m_fundamentalPage, *m_trackingPage;
    widgets::TItemLineEdit *m_polarisation, *m_modes;
    widgets::WholeEntryDoubleSpinBox *m_ratioReal, *m_ratioImag;
    QComboBox* m_rotation;
    QSpinBox* m_additionalModes;
    QLabel *m_interiorLabel, *m_exteriorLabel;
    widgets::WholeEntryDoubleSpinBox *m_interior, *m_exterior;
    QCheckBox *m_useExterior, *m_sub;
    QPushButton* m_preview;
};

}  // namespace zoral::analysis
