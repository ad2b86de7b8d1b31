// AnalysisViewer.cpp — horn drawings in the Results tab's window area.
#include "AnalysisViewer.h"

#include <QFileInfo>

namespace zoral::analysis {

void AnalysisViewer::showSvgFiles(const QList<QPair<QString, QString>>& files, const QString& title)
{
    for (const auto& [file, name] : files) {
        auto* window = new SvgWindow(this);
        // Sized before the drawing is fitted into it.
        window->resize(640, 480);
        window->viewer->addFile(file, true, Qt::black, 1.0);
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
