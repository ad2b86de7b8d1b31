// SaveBitmap.h — the dialog that saves a plot window as a raster image of a chosen size and
// background, with a zoomable preview of exactly the picture that is saved.
#pragma once
#include "ExportSizeDialog.h"

namespace zoral::plot {

class PrintPreview;

class SaveBitmap : public ExportSizeDialog {
    Q_OBJECT
public:
    SaveBitmap(PlotWidget* plot, int height, int width, const QString& applicationName = "ZORAL");
    PrintPreview* preview() const { return m_preview; }

public slots:
    bool selectAndSaveToFile() override;

protected:
    void updatePreview() override;

private:
    PrintPreview* m_preview = nullptr;
};

}  // namespace zoral::plot
