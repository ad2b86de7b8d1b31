// EDIDualRange.h — the "Spectrogram selection" dialog: one frequency, one field component and the
// ranges of the two coordinates of a radiation-pattern field (phi and theta of a cut family, or u
// and v of a u-v grid) picked from one EDI result file, turned into spectrogram items for the plot
// handler. The results tree also uses it without showing it, to count a file's items and to make
// spectrograms of chosen rows.
#pragma once
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <memory>

#include "PlotRecords.h"

namespace zoral::widgets {
class TUnitLineEdit;
}  // namespace zoral::widgets

class QComboBox;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace zoral::plot {

class PlotHandler;
class PlotSpectrogram;
struct EDIData;

// The set-up lists of the dialog: P0 frequencies, P1 components, P2 and P3 the two ranges, the
// field variable last. Built once and handed out as copies.
QList<PlotSelectionParameter> fieldSpectrogramSetup();
QList<PlotSelectionParameter> uvGridSpectrogramSetup();

// One range group: its two edits (not owned) and the samples of its axis, in the axis' base unit.
struct RangeControl {
    zoral::widgets::TUnitLineEdit* minimumEdit = nullptr;
    zoral::widgets::TUnitLineEdit* maximumEdit = nullptr;
    double first = 0, minimum = 0, last = 1, maximum = 1, step = 1;

    // First and last sample and the spacing of an evenly spaced axis; shown in the edits.
    void setFromData(const PlotSelectionParameter& parameter, const EDIData& data);
    // The sample indexes nearest to the two edits' values, the lower first.
    QPair<int, int> indexRange() const;
};

class EDIDualRange : public QDialog {
    Q_OBJECT
public:
    EDIDualRange(PlotHandler* handler, const QList<PlotSelectionParameter>& parameters, QWidget* parent = nullptr);
    ~EDIDualRange() override;

    void setParameters(const QList<PlotSelectionParameter>& parameters);
    // Loads and indexes the file through the plot handler and fits the groups to it; an empty
    // titleParts keeps the stored ones. Answers whether the file loaded.
    bool setFile(const QString& fileName, const QStringList& titleParts);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QDateTime fileTime() const { return m_fileTime; }
    void setFileTime(const QDateTime& time) { m_fileTime = time; }
    QStringList titleParts() const { return m_titleParts; }
    void setTitleParts(const QStringList& parts) { m_titleParts = parts; }

    // The number of rows of the list group of that class (letter case ignored) in the file; 0 when
    // the file did not load or no list group has the class.
    int itemCount(const QString& fileName, const QString& className);
    // The components class the file holds (of the alternatives of the set-up list), or "".
    QString componentsClass(const QString& fileName);

    // Spectrogram items of the current choice: one per selected frequency and component.
    QList<std::shared_ptr<PlotSpectrogram>> buildSpectrograms();
    // The first item of the choice given by rows per list class, amplitude or phase, without showing
    // the dialog.
    std::shared_ptr<PlotSpectrogram> createSpectrogram(const QMap<QString, int>& selection,
                                                       const QStringList& titleParts, bool phase);
    void configureSpectrogram(PlotSpectrogram& item, const QStringList& itemParts);
    void setSpectrogramSource(PlotSpectrogram& item) const;

    bool fileLoaded() const { return m_fileLoaded; }
    bool expectedClasses() const { return m_expectedClasses; }
    const QList<PlotSelectionParameter>& resolved() const { return m_resolved; }
    const RangeControl& range(int i) const { return m_ranges[i]; }

public slots:
    // Shows the dialog when the file holds what the set-up list asks for, else says so.
    void show();
    void onOkClicked();
    void onCancelClicked();
    void P2_Minimum_ValueChanged(double value);
    void P2_Maximum_ValueChanged(double value);
    void P3_Minimum_ValueChanged(double value);
    void P3_Maximum_ValueChanged(double value);
    void onSpecialClicked();

signals:
    void specialButtonPressed(bool on);

private:
    void buildWidgets();
    void buildGroups();
    void readFile();
    void fillList(QListWidget* list, const PlotSelectionParameter& parameter, const QStringList& texts);
    void updatePlotTypes(int elementType);
    int plotTypeFormat() const;
    void minimumChanged(RangeControl& range, double value);
    void maximumChanged(RangeControl& range, double value);

    PlotHandler* m_handler;
    QList<QGroupBox*> m_groups;
    QList<QListWidget*> m_lists;
    RangeControl m_ranges[2];
    QFrame* m_framePlot = nullptr;
    QPushButton* m_special = nullptr;
    QComboBox* m_plotType = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    bool m_fileLoaded = false;
    bool m_expectedClasses = false;
    QList<PlotSelectionParameter> m_parameters;
    QList<PlotSelectionParameter> m_resolved;
    QString m_fileName;
    QDateTime m_fileTime = QDateTime::currentDateTime();
    QStringList m_titleParts;
};

}  // namespace zoral::plot
