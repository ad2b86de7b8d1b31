// plot_test_support.cpp — the example run, curve elements and the picture folder.
#include "plot_test_support.h"

#include <QDir>
#include <QErrorMessage>
#include <QTextEdit>

#include "analysis_run.h"
#include "edi_flat.h"

namespace plot_test {

// One list for the whole process, created on first use and handed out by reference. The message
// handler appends to it and nothing empties it by itself, so a test that counts messages has to
// clear it first.
std::vector<Message>& messages()
{
    static std::vector<Message> list;
    return list;
}

Message shownError(const QErrorMessage* box)
{
    if (!box || !box->isVisible())
        return {};
    // The message is read from the text field inside the box; without such a field the title is
    // still returned, with an empty text.
    const auto* text = box->findChild<QTextEdit*>();
    return {box->windowTitle(), text ? text->toPlainText() : QString()};
}

// The analysis runs inside the initialiser of a static, so just the first call pays for it. A
// failed run is remembered too: later calls get the same empty path and do not try again.
const std::filesystem::path& exampleRun()
{
    static const std::filesystem::path dir = [] {
        // The scratch folder is static as well, so it outlives the lambda and stays valid for as
        // long as the returned path is in use.
        static zoral_test::ScratchDir scratch("zoral_plot_example_");
        zoral_test::RunOptions options;
        options.env = {"OMP_WAIT_POLICY=passive"};
        options.feed_stdin = true;
        options.err = zoral_test::Stderr::merge;
        const std::string kmd = std::string(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd";
        const zoral_test::RunResult run = zoral_test::run_in(scratch.path(), {kmd, "e.out", "e.log"}, options);
        return run.exit_status == 0 ? scratch.path() : std::filesystem::path();
    }();
    return dir;
}

// Builds the element in doc but does not append it; the caller decides where it goes. A length of
// -1 marks the domain that is run whole, and a length of 0 a domain held at its position.
QDomElement curveElement(QDomDocument& doc, const CurveSpec& spec)
{
    QDomElement e = doc.createElement("PlotCurve");
    e.setAttribute("type", spec.type);
    QDomElement file = doc.createElement("EDIFile");
    file.setAttribute("name", spec.file);
    file.setAttribute("time", spec.time.toString("yyyy-MM-ddTHH:mm:ss"));
    e.appendChild(file);
    QDomElement legend = doc.createElement("Legend");
    legend.setAttribute("text", spec.title);
    e.appendChild(legend);
    QDomElement axis = doc.createElement("Parameter");
    axis.setAttribute("class", spec.axisClass);
    axis.setAttribute("begin", "0");
    axis.setAttribute("length", "-1");
    e.appendChild(axis);
    for (const auto& [cls, position] : spec.fixed) {
        QDomElement p = doc.createElement("Parameter");
        p.setAttribute("class", cls);
        p.setAttribute("begin", QString::number(position));
        p.setAttribute("length", "0");
        e.appendChild(p);
    }
    QDomElement format = doc.createElement("Format");
    format.setAttribute("to", QString::number(spec.format));
    e.appendChild(format);
    QDomElement full = doc.createElement("FullSerializationParameters");
    full.setAttribute("variableClass", spec.variableClass);
    full.setAttribute("defaultTitle", spec.title);
    e.appendChild(full);
    return e;
}

QString shotPath(const QString& name)
{
    const QString dir = QString(PLOT_SHOTS_DIR);
    // Saving an image does not create missing folders, so the folder is made first; mkpath also
    // succeeds when it already exists.
    QDir().mkpath(dir);
    return dir + "/" + name + ".png";
}

}  // namespace plot_test
