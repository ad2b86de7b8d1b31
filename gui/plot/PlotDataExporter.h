// PlotDataExporter.h — the "Export plot data" dialog: the samples of chosen curves as a plain text
// file, or the same text in a preview window.
#pragma once
#include <QDialog>
#include <QList>
#include <QLocale>
#include <QString>

#include "PlotExport.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zoral::plot {

class PlotCurve;
class PlotWidget;

class PlotDataExporter : public QDialog {
    Q_OBJECT
public:
    PlotDataExporter(const QList<PlotCurve*>& curves, const QString& name, QWidget* parent);

    QString exportText(const QList<PlotCurve*>& curves, bool formatted, bool header, bool label,
                       const QString& separator, int digits);
    // False (after a warning box naming the file and the reason) when the file could not be written;
    // an earlier file of that name is then left as it was.
    bool writeFile(const QString& fileName, const QList<PlotCurve*>& curves, bool formatted, bool header, bool label,
                   const QString& separator, int digits);
    QList<PlotCurve*> selectedCurves() const;
    QString separator() const;
    QString name() const { return m_name; }

    // The save dialog of the Export button (tests answer it themselves).
    static plotexport::SaveNameAsker& saveNameAsker();
    // Makes plot windows offer their data through this dialog.
    static void installForPlotWindows();

public slots:
    void ButtonClicked_ViewData();
    void ButtonClicked_Export();
    void ButtonClicked_Cancel() { reject(); }

private:
    void fillCurveList();
    QString numberText(double value, int digits) const;

    QList<PlotCurve*> m_curves;
    QString m_name;
    QLocale m_locale;
    QListWidget* m_list;
    QRadioButton* m_formatted;
    QRadioButton* m_raw;
    QRadioButton* m_csv;
    QRadioButton* m_tab;
    QCheckBox* m_header;
    QCheckBox* m_label;
    QSpinBox* m_digits;
};

}  // namespace zoral::plot
