// ExportSVG.h — the dialog that exports a plot window as an SVG drawing of a chosen size, with a
// live preview rendered the way the file is.
#pragma once
#include <QBuffer>

#include "ExportSizeDialog.h"

class QFrame;
class QSvgWidget;

namespace zoral::plot {

class ExportSVG : public ExportSizeDialog {
    Q_OBJECT
public:
    ExportSVG(PlotWidget* plot, int height, int width, const QString& applicationName = "ZORAL");
    ~ExportSVG() override;
    QByteArray previewSvg() const { return m_buffer.data(); }

public slots:
    bool selectAndSaveToFile() override;

protected:
    void updatePreview() override;

private:
    QBuffer m_buffer;
    QFrame* m_frame = nullptr;
    QSvgWidget* m_view = nullptr;
};

}  // namespace zoral::plot
