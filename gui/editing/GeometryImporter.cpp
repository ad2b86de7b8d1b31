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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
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
                report += "\n\t" + nameInFile(n);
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

QString ZoralGeometryImporter::nameInFile(const QString& loaded) const
{
    return m_shortened.value(loaded, loaded.mid(m_prefix.size()));
}

QTreeWidgetItem* ZoralGeometryImporter::item(const QString& name, const QString& type) const
{
    auto* i = new QTreeWidgetItem(QStringList{nameInFile(name)});
    i->setData(0, Qt::UserRole, type);
    i->setData(0, kLoadedName, name);
    return i;
}

void ZoralGeometryImporter::loadObjects()
{
    const std::string file = m_objectFilePath.toLocal8Bit().toStdString();
    m_prefix = m_proxy->prefixFitting(m_proxy->uniquePrefix("imported"), file);
    for (const QString& name : m_proxy->fileObjectNames(file))
        if (const QString loaded = ZoralProxy::prefixedName(m_prefix, name); loaded != m_prefix + name)
            m_shortened.insert(loaded, name);
    m_proxy->readFilesWithPrefix(file, m_prefix.toStdString());
    const QSet<QString> horns = m_proxy->browseRealObjects("combined_horn_section", m_prefix);
    QSet<QString> sections;
    QSet<QString> types = zoral::link::ZoralProxy::subTypes("circular_symmetric_horn_section");
    types.insert("circular_symmetric_horn_section");
    for (const QString& t : types)
        sections.unite(m_proxy->browseRealObjects(t, m_prefix));
    // The horns by name, each with its sections in the order the horn puts them, from its throat;
    // then the sections of no horn, by name.
    QStringList hornNames(horns.begin(), horns.end());
    hornNames.sort(Qt::CaseInsensitive);
    for (const QString& h : hornNames) {
        QTreeWidgetItem* top = item(h, "combined_horn_section");
        for (const QString& r : m_proxy->referencedNames(h.toStdString()))
            if (sections.remove(r))
                top->addChild(item(r, m_proxy->objectType(r)));
        m_topItems.append(top);
    }
    QStringList loose(sections.begin(), sections.end());
    loose.sort(Qt::CaseInsensitive);
    for (const QString& s : loose)
        m_topItems.append(item(s, m_proxy->objectType(s)));
}

void ZoralGeometryImporter::chooseAndInsert()
{
    m_tree->addTopLevelItems(m_topItems);
    m_tree->expandAll();
    // Every name shown whole, however long: names alike in their first characters must be told
    // apart. The dialog widens to them as far as the screen lets it; the tree scrolls for the rest.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setTextElideMode(Qt::ElideNone);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->resizeColumnToContents(0);
    const int wanted = m_tree->header()->sectionSize(0) + 2 * m_tree->frameWidth() +
                       m_tree->verticalScrollBar()->sizeHint().width() + layout()->contentsMargins().left() +
                       layout()->contentsMargins().right();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    resize(std::max(width(), std::min(wanted, room)), height());
    const int result = runEditingDialog(*this);
    const QList<QTreeWidgetItem*> chosen = m_tree->selectedItems();
    if (result != QDialog::Accepted || chosen.size() != 1) {
        // Nothing is taken: nothing of the file stays behind in the analysis program either.
        m_proxy->deleteObjectsWithPrefix(m_prefix.toStdString());
        return;
    }
    QString name = chosen.front()->data(0, kLoadedName).toString();
    QSet<QString> keep = m_proxy->referencesFromRecursive(name);
    keep.insert(name);
    for (const QString& n : m_proxy->browseRealObjects("", m_prefix))
        if (!keep.contains(n))
            m_proxy->deleteObject(n.toStdString());
    if (!takeNamesOfFile(keep, name))
        return;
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

bool ZoralGeometryImporter::takeNamesOfFile(const QSet<QString>& kept, QString& picked)
{
    // A name the prefix shortened is no name of the user's: the object goes into the project under
    // the name its file gives it, which no object of the project may hold already (names are the
    // same whatever their case), since no prefix is left to tell the two apart.
    QSet<QString> taken;
    for (const QSet<QString>& names : {m_proxy->browseRealObjects("", ""), m_proxy->browseGhosts("")})
        for (const QString& n : names)
            taken.insert(n.toLower());
    QList<std::pair<QString, QString>> renames;
    for (const QString& loaded : kept) {
        const auto written = m_shortened.constFind(loaded);
        if (written == m_shortened.constEnd())
            continue;
        if (taken.contains(written->toLower())) {
            m_proxy->deleteObjectsWithPrefix(m_prefix.toStdString());
            warn(translated("The import failed: the project holds an object named %1 already, and the name of that "
                            "object of %2 has no room left for a prefix that would tell the two apart.\nRename one "
                            "of them.")
                     .arg(*written, QDir::toNativeSeparators(m_objectFilePath)));
            return false;
        }
        renames.append({loaded, *written});
    }
    for (const auto& [loaded, written] : renames) {
        m_proxy->renameObject(loaded.toStdString(), written.toStdString());
        if (loaded == picked)
            picked = written;
    }
    return true;
}

}  // namespace zoral::editing
