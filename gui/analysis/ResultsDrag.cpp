// ResultsDrag.cpp — results dragged from the tree into plot windows: the drag document that names
// the selected result files, and what a plot window does with it when it is dropped there.
#include "AnalysisManager.h"
#include "BoundedXml.h"
#include "PlotHandler.h"
#include "ResultsPlots.h"

#include <QAction>
#include <QDomDocument>
#include <QFileInfo>

using namespace zoral::plot;

namespace zoral::analysis {

namespace {

// The largest drag document read back: a selection of a few thousand rows stays far below it.
constexpr qint64 kDragDocumentMaxBytes = qint64(1) << 20;

// QDomNode is a handle to shared data, so passing parent by value still appends to the caller's
// tree. The document itself can be the parent, which is how the root element is made.
QDomElement appendElement(QDomDocument& document, QDomNode parent, const QString& name)
{
    return parent.appendChild(document.createElement(name)).toElement();
}

// The indices 3, 5 and 8 become "3, 5, 8", and an empty list gives an empty text. dropDocument()
// splits this text at the commas again, so the separator must stay the same in both.
QString valueList(const QList<int>& indices)
{
    QString text;
    for (int k = 0; k < indices.size(); ++k)
        text += (k == 0 ? QString("%1") : QString(", %1")).arg(indices[k]);
    return text;
}

}  // namespace

// A key without an action counts as unchecked.
bool ResultsPlots::checkedEntry(const QString& key) const
{
    const QAction* action = m_tree->findAction(key);
    return action && action->isChecked();
}

// The result is a ZORALDATA root with one PlotWidget, whose type tells dropDocument() how to read
// the EDIFile elements below it. It is empty when nothing is selected, when m_uniform is false or
// when the row kind has no plot type here.
QByteArray ResultsPlots::dragDocument(const QModelIndexList& selected) const
{
    const QString kind = m_tree->m_kind;
    if (selected.isEmpty() || !m_tree->m_uniform)
        return {};
    QString type;
    // Both peak kinds share the type PeakPlot; the peakType of each file tells them apart later.
    if (kind == "ReflectionCoefficients")
        type = "ReflectionCoefficient";
    else if (kind == "frequency")
        type = "FieldCut";
    else if (kind == "Peak_Direction" || kind == "Peak_Directivity")
        type = "PeakPlot";
    else
        return {};
    QDomDocument document("ZORAL");
    const QDomElement root = appendElement(document, document, "ZORALDATA");
    QDomElement plot = appendElement(document, root, "PlotWidget");
    plot.setAttribute("type", type);
    if (type == "ReflectionCoefficient") {
        // One file per row, in the order the rows were selected.
        for (const QModelIndex& index : selected) {
            // Rows are not merged here: two rows with the same file give two elements, and so two
            // plotFile() calls on the drop.
            const SetupRow row = ProjectSetup::row(index);
            const QString run = row.runOr("Analysis");
            QDomElement file = appendElement(document, plot, "EDIFile");
            file.setAttribute("name", dataFile(run, row.inheritedPath));
            file.setAttribute("analysis", run);
        }
    } else if (type == "FieldCut") {
        const QMap<QString, FrequencySelection> files = selectedFrequencyFiles();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {  // in the order of the paths
            QDomElement file = appendElement(document, plot, "EDIFile");
            file.setAttribute("name", it.key());
            file.setAttribute("time", it->modified.toString(Qt::ISODate));
            // value(0) gives an empty run name when the list has no names, where an index operator
            // would need at least one.
            file.setAttribute("analysis", it->names.value(0));
            file.setAttribute("valueList", valueList(it->indices));
        }
    } else {
        QMap<QString, QString> files;  // file -> run, in the order of the paths
        for (const QModelIndex& index : selected) {
            const SetupRow row = ProjectSetup::row(index);
            const QString run = row.runOr("Analysis");
            // Rows that lead to the same file collapse into one entry, and the run of the last
            // such row replaces the earlier ones.
            files.insert(dataFile(run, row.inheritedPath), run);
        }
        const QString peakType = kind == "Peak_Directivity" ? "PeakDirectivity" : "PeakDirection";
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QDomElement file = appendElement(document, plot, "EDIFile");
            file.setAttribute("name", it.key());
            file.setAttribute("peakType", peakType);
            file.setAttribute("analysis", it.value());
        }
    }
    return document.toByteArray(1);
}

void ResultsPlots::dropDocument(const QByteArray& bytes, PlotWidget* window)
{
    // The data may come from any program that offers "Text/xml": only the tree's document is read.
    QDomDocument document;
    // The window is tested first, so nothing is parsed without a target. The limit is 1 << 20 =
    // 1048576 bytes.
    if (!window || !values::readBoundedXml(document, bytes, kDragDocumentMaxBytes))
        return;
    const QDomElement root = document.documentElement();
    const QDomElement plot = root.firstChildElement("PlotWidget");
    if (root.tagName() != "ZORALDATA" || plot.isNull())
        return;
    // A missing or unknown type matches no branch of the loop, so nothing is plotted.
    const QString type = plot.attribute("type");
    // Field cuts are only collected in the loop and plotted together by one call after it; the
    // other types are plotted file by file.
    QMap<QString, FrequencySelection> cuts;
    for (QDomElement file = plot.firstChildElement("EDIFile"); !file.isNull();
         file = file.nextSiblingElement("EDIFile")) {
        const QString name = file.attribute("name"), run = file.attribute("analysis");
        if (name.isEmpty())
            continue;
        // Amplitude and phase are not part of the document: the toggles as they stand at the time
        // of the drop decide.
        if (type == "ReflectionCoefficient") {
            plotFile(reflectionCoefficientPlotSetup(), {QMap<QString, int>()},
                     checkedEntry("toggleReflectionCoefficientAmplitude"),
                     checkedEntry("toggleReflectionCoefficientPhase"), window, run, QString(), name);
        } else if (type == "PeakPlot") {
            // Without this test any other peakType would be plotted as a peak direction by the
            // choice below.
            const QString peak = file.attribute("peakType");
            if (peak != "PeakDirectivity" && peak != "PeakDirection")
                continue;
            plotFile(peak == "PeakDirectivity" ? peakDirectivityPlotSetup() : peakDirectionPlotSetup(),
                     {QMap<QString, int>()}, false, false, window, run, QString(), name);
        } else if (type == "FieldCut") {
            // The index operator creates the entry if the name is new. A name that occurs twice
            // keeps one entry: its indices add up, while the run is that of the last element.
            FrequencySelection& selection = cuts[name];
            selection.names = QStringList{run, QString()};
            // Parts that are no number or are negative are dropped one by one, so "3, 5,,x,-1"
            // gives the indices 3 and 5.
            for (const QString& value : file.attribute("valueList").split(',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int i = value.trimmed().toInt(&ok);
                if (ok && i >= 0)
                    selection.indices << i;
            }
            // Takes back the entry created above when no usable index was found, so that
            // plotFrequencyFiles() gets no file without indices.
            if (selection.indices.isEmpty())
                cuts.remove(name);
        }
    }
    if (!cuts.isEmpty())
        plotFrequencyFiles(fieldCutPlotSetup(), QStringList(), checkedEntry("toggleRadiationPatternAmplitude"),
                           checkedEntry("toggleRadiationPatternPhase"), window, cuts);
}

}  // namespace zoral::analysis
