// GeometryImporter.cpp — the object file of a project, the prefixed load and its check, the pick.
#include "GeometryImporter.h"

#include "EditingDialogs.h"
#include "MirrorAccess.h"
#include "RegularFile.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("ImportGeometry", text); }

void warn(const QString& text) { zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", text); }

}  // namespace

QString ZoralGeometryImporter::readProjectFile(const QString& fileName)
{
    // A fifo or a device is refused unread; a file that is there but cannot be read is named with
    // its kind or the reason on the line below.
    QFile file;
    if (const zoral::FileFault fault = zoral::values::openRegularFile(file, fileName, QIODevice::Text);
        fault.error != 0)
        throw TError(
            translated("Failed to open the selected file (%1) for reading.").arg(fileName) +
            (fault.error == ENOENT ? QString() : "\n" + zoral::values::fileFaultText("project file", fileName, fault)));
    QTextStream in(&file);
    while (!in.atEnd())
        if (in.readLine().contains("[KOB file]")) {
            const QString line = in.atEnd() ? QString() : in.readLine().simplified();
            // The line names a file in the project's data folder: a path that leaves the folder
            // (a separator or "..") would let the project file choose any file to load.
            const bool plain =
                QFileInfo(line).fileName() == line && !line.contains('\\') && line != "." && line != "..";
            if (line.contains(".kob") && plain)
                return fileName + "_data/" + line;
            break;
        }
    throw TError(translated("Failed to read the selected file (%1), might be corrupted.").arg(fileName));
}

ZoralGeometryImporter::ZoralGeometryImporter(const QString& fileName, InsertGeometry insertGeometry,
                                             std::shared_ptr<zoral::link::ZoralProxy> proxy, QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_insertGeometry(std::move(insertGeometry)), m_proxy(std::move(proxy))
{
    setObjectName("ImportGeometry");
    resize(400, 294);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("vboxLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    auto* label = new QLabel(translated("Select the horn or the horn section to import"), this);
    label->setObjectName("label");
    layout->addWidget(label);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("treeWidget");
    m_tree->setColumnCount(1);
    m_tree->headerItem()->setText(0, "1");
    m_tree->header()->setVisible(false);
    layout->addWidget(m_tree);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(translated("Select Horn Geometry"));

    if (!m_proxy)
        throw TError("No analysis program to load the geometry into.");
    if (fileName.right(6).compare(".zoral", Qt::CaseInsensitive) == 0) {
        m_objectFilePath = readProjectFile(fileName);
    } else if (fileName.right(4).compare(".kob", Qt::CaseInsensitive) == 0) {
        m_objectFilePath = fileName;
    } else {
        warn(translated("The import failed, unknown filetype.\n"));
        return;
    }
    loadObjects();
    const QSet<QString> ghosts = m_proxy->browseGhosts(m_prefix);
    const QSet<QString> incomplete = m_proxy->browseIncomplete(m_prefix) - ghosts;
    if (!incomplete.isEmpty() || !ghosts.isEmpty()) {
        m_proxy->deleteObjectsWithPrefix(m_prefix.toStdString());
        QString report =
            translated("The import failed, the project contains undefined references or incomplete objects\n");
        auto list = [&](const QString& title, const QSet<QString>& names) {
            if (names.isEmpty())
                return;
            report += title;
            QStringList sorted(names.begin(), names.end());
            sorted.sort();
            for (const QString& n : sorted)
                report += "\n\t" + n.mid(m_prefix.size());
        };
        list("\nIncomplete Objects:", incomplete);
        list("\nUndefined Objects (ghosts):", ghosts);
        warn(report);
        return;
    }
    chooseAndInsert();
}

ZoralGeometryImporter::~ZoralGeometryImporter()
{
    // Items never shown in the tree have no owner but this list.
    for (QTreeWidgetItem* i : m_topItems)
        if (!i->treeWidget())
            delete i;
}

QTreeWidgetItem* ZoralGeometryImporter::item(const QString& name, const QString& type) const
{
    auto* i = new QTreeWidgetItem(QStringList{name.mid(m_prefix.size())});
    i->setData(0, Qt::UserRole, type);
    return i;
}

void ZoralGeometryImporter::loadObjects()
{
    const std::string file = m_objectFilePath.toLocal8Bit().toStdString();
    m_prefix = m_proxy->prefixFitting(m_proxy->uniquePrefix("imported"), file);
    m_proxy->readFilesWithPrefix(file, m_prefix.toStdString());
    const QSet<QString> horns = m_proxy->browseRealObjects("combined_horn_section", m_prefix);
    QSet<QString> sections;
    QSet<QString> types = zoral::link::ZoralProxy::subTypes("circular_symmetric_horn_section");
    types.insert("circular_symmetric_horn_section");
    for (const QString& t : types)
        sections.unite(m_proxy->browseRealObjects(t, m_prefix));
    for (const QString& h : horns) {
        QTreeWidgetItem* top = item(h, "combined_horn_section");
        for (const QString& r : m_proxy->browseReferencesFrom(h))
            if (sections.remove(r))
                top->addChild(item(r, m_proxy->objectType(r)));
        m_topItems.append(top);
    }
    for (const QString& s : sections)
        m_topItems.append(item(s, m_proxy->objectType(s)));
}

void ZoralGeometryImporter::chooseAndInsert()
{
    m_tree->addTopLevelItems(m_topItems);
    m_tree->expandAll();
    const int result = runEditingDialog(*this);
    const QList<QTreeWidgetItem*> chosen = m_tree->selectedItems();
    if (result != QDialog::Accepted || chosen.size() != 1) {
        // Nothing is taken: nothing of the file stays behind in the analysis program either.
        m_proxy->deleteObjectsWithPrefix(m_prefix.toStdString());
        return;
    }
    const QString name = m_prefix + chosen.front()->text(0);
    QSet<QString> keep = m_proxy->referencesFromRecursive(name);
    keep.insert(name);
    for (const QString& n : m_proxy->browseRealObjects("", m_prefix))
        if (!keep.contains(n))
            m_proxy->deleteObject(n.toStdString());
    m_proxy->refreshObjects();
    const QString type = m_proxy->objectType(name);
    const zoral::link::ClassBasePtr object = m_proxy->findObject(name.toStdString(), 1);
    zoral::link::ClassBasePtr horn;
    if (type == "combined_horn_section") {
        horn = object;
    } else if (object) {
        horn = m_proxy->createMirrorObject("combined_horn_section", m_prefix.toStdString());
        if (horn) {
            zoral::geometry::members::member(horn, "horn_sections").references->push_back(object);
            m_proxy->writeObject(horn);
        }
    }
    if (horn && m_insertGeometry)
        m_insertGeometry(horn, false);
    else
        warn(translated("The import failed."));
}

}  // namespace zoral::editing
