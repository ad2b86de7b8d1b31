// ExportSizeDialog.h — what the SVG and bitmap export dialogs share: the picture size with its
// aspect-ratio coupling, the background colour label, the Save/Cancel box and the accept rule.
#pragma once
#include <QColor>
#include <QDialog>

#include "PlotExport.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QSpinBox;

namespace zoral::plot {

class PlotWidget;

class ExportSizeDialog : public QDialog {
    Q_OBJECT
public:
    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    QSpinBox* resolutionBox() const { return m_resolution; }  // none for bitmaps
    QCheckBox* aspectBox() const { return m_aspect; }
    QColor background() const;
    void setBackground(const QColor& color);

    // Tests answer the save dialog here.
    plotexport::SaveNameAsker askName = plotexport::fileDialogAsker();

public slots:
    virtual bool selectAndSaveToFile() = 0;
    void onSelectColor();
    void onWidthChanged(int width);
    void onHeightChanged(int height);
    void onAspectRatioCheckChanged(int state);
    void accept() override;

protected:
    // The form with the plot's size; the subclass puts its preview at row 0, column 0 of grid()
    // and renders it once it is built.
    ExportSizeDialog(PlotWidget* plot, int height, int width, bool withResolution, const QString& objectName);
    void finish(const QString& title);  // icon, size, window buttons and title
    virtual void updatePreview() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QGridLayout* grid() const { return m_grid; }
    QLabel* colorLabel() const { return m_color; }
    PlotWidget* m_plot;

private:
    double m_aspectRatio;
    QGridLayout* m_grid;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QSpinBox* m_resolution = nullptr;
    QCheckBox* m_aspect;
    QLabel* m_color;
};

}  // namespace zoral::plot
