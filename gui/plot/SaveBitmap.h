// SaveBitmap.h — the dialog that saves a plot window as a raster image of a chosen size and
// background, with a zoomable preview of exactly the picture that is saved.
#pragma once
#include <QColor>
#include <QDialog>

#include "PlotExport.h"

class PlotWidget;
class PrintPreview;
class QCheckBox;
class QLabel;
class QSpinBox;

class SaveBitmap : public QDialog {
    Q_OBJECT
public:
    SaveBitmap(PlotWidget* plot, int height, int width, const QString& applicationName = "ZORAL");

    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    QCheckBox* aspectBox() const { return m_aspect; }
    PrintPreview* preview() const { return m_preview; }
    void setBackground(const QColor& color);

    // Tests answer the save dialog here.
    plotexport::SaveNameAsker askName = plotexport::fileDialogAsker();

public slots:
    bool selectAndSaveToFile();
    void onSelectColor();
    void onWidthChanged(int width);
    void onHeightChanged(int height);
    void onAspectRatioCheckChanged(int state);
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updatePreview();
    PlotWidget* m_plot;
    double m_aspect_ratio;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QCheckBox* m_aspect;
    QLabel* m_color;
    PrintPreview* m_preview;
};
