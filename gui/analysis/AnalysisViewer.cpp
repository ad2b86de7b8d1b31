// AnalysisViewer.cpp — horn drawings in the Results tab's window area.
#include "AnalysisViewer.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace zoral::analysis {

void SvgWindow::compareFiles(const QList<SVGFileSettings>& files)
{
    m_files = files;
    update();
}

void SvgWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (const SVGFileSettings& s : m_files) {
        QSvgRenderer renderer(s.file);
        if (!renderer.isValid())
            continue;
        // The drawing fitted to the window with its aspect kept, then recoloured: the drawing's
        // own strokes are taken as a mask and filled with the window's colour for it.
        QSizeF size = renderer.defaultSize();
        size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
        QImage layer(this->size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            renderer.render(&p, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size));
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(layer.rect(), s.colour);
        }
        painter.drawImage(0, 0, layer);
    }
}

void AnalysisViewer::showSvgFiles(const QList<QPair<QString, QString>>& files, const QString& title)
{
    for (const auto& [file, name] : files) {
        auto* window = new SvgWindow(this);
        window->resize(640, 480);
        window->compareFiles({{file, Qt::black, 1.0}});
        window->setWindowTitle(title + " - " + name);
        addPlotWindow(window, SvgViewer);
    }
}

void AnalysisViewer::compareSvgFiles(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return;
    auto* window = new SvgWindow(this);
    window->resize(640, 480);
    window->setWindowTitle("Comparison of: " + QFileInfo(first).fileName() + " (red) " + " and " +
                           QFileInfo(second).fileName() + " (black)");
    window->compareFiles({{first, Qt::red, 1.0}, {second, Qt::black, 0.5}});
    addPlotWindow(window, SvgViewer);
}

}  // namespace zoral::analysis
