// AnalysisViewer.h — the window area of the Results tab: a plot window area that also shows horn
// drawings (one drawing, or two drawn over each other in their own colours) and saves its windows
// as "AnalysisWindows".
#pragma once
#include "PlotViewer.h"
#include "SvgWindow.h"

#include <QList>
#include <QPair>

namespace zoral::analysis {

class AnalysisViewer : public PlotViewer {
    Q_OBJECT
public:
    explicit AnalysisViewer(QWidget* parent = nullptr) : PlotViewer(parent) {}
    ~AnalysisViewer() override = default;

    // One window per (file, name): the title, " - " and the name behind the window's number.
    void showSvgFiles(const QList<QPair<QString, QString>>& files, const QString& title);
    // The first drawing red, the second black over it; nothing unless both are given.
    void compareSvgFiles(const QString& first, const QString& second);

protected:
    QString windowListName() const override { return "AnalysisWindows"; }
};

}  // namespace zoral::analysis
