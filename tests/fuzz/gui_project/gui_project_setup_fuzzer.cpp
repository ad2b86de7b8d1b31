// Any bytes as a project file, read as the main window reads one it opens: split into sections, the
// set-up document parsed by the bounded reader, its header and design frequency read, and the
// results tree built on it with every row looked at. A document that was read is written back as
// the project file a save writes, and that must read again: what the program opens it can save and
// open once more. Nothing may crash, and no document deeper than the reader's bound reaches the DOM.
#include "AnalysisManager.h"
#include "BoundedXml.h"
#include "ProjectFile.h"
#include "ProjectSetup.h"
#include "UserMessage.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zoral;

namespace {

// Every row below parent, read as the results tree reads it.
void walk(analysis::DomModel* model, const QModelIndex& parent, int depth)
{
    if (depth > values::kXmlMaxDepth + 1) {
        std::fprintf(stderr, "results tree deeper than the reader's bound\n");
        std::abort();
    }
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        (void)model->data(index, Qt::DisplayRole);
        (void)analysis::ProjectSetup::row(index);
        walk(model, index, depth + 1);
    }
}

int deepest(const QDomNode& node)
{
    int deepest = 0;
    // Within the bound the recursion is shallow.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        deepest = std::max(deepest, 1 + ::deepest(child));
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The design frequency's fallback reads the settings: a private store, never the user's.
    static QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    static QCoreApplication app(*argc, *argv);
    QCoreApplication::setOrganizationName("KAVRO");
    QCoreApplication::setApplicationName("ZORAL-fuzz");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    values::setUserMessageHandler([](values::MessageKind, const QString&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QMap<QString, QString> sections = app::splitProjectSections(bytes);
    QString error;
    QDomDocument setup = app::readSetupDocument(sections.value("project setup"), &error);
    if (!error.isEmpty())
        return 0;
    if (deepest(setup) > values::kXmlMaxDepth + 1) {  // elements, and a text or comment inside the last
        std::fprintf(stderr, "a document deeper than the reader's bound was read\n");
        std::abort();
    }
    QString application, version;
    app::readProjectHeader(setup, application, version);
    (void)app::projectVersionQuestion(application, version);
    (void)app::readDesignFrequency(setup);

    {
        analysis::ProjectSetup tree;
        tree.setDocument(setup);
        walk(tree.domModel(), {}, 0);
        for (const QString& run : tree.analysisNames())
            (void)tree.subAnalysisNames(run);
        (void)tree.analysisAndOptimisationNames();
        QStringList used;
        (void)tree.makeUniqueName("Analysis_0001", &used);
    }

    // Written back as a save writes it, the project reads again.
    const QByteArray saved = app::projectFileBytes("geometry.kob", setup);
    if (saved.size() <= app::kProjectFileMaxBytes) {
        QString again;
        (void)app::readSetupDocument(app::splitProjectSections(saved).value("project setup"), &again);
        if (!again.isEmpty()) {
            std::fprintf(stderr, "a saved project does not read again: %s\n", again.toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}
