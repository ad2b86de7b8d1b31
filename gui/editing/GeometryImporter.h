// GeometryImporter.h — a horn, or one section of a horn, taken from another project or object file:
// its objects loaded under a fresh name prefix, checked for completeness, one of them picked from a
// tree, the rest deleted, and the pick handed on as a combined horn section.
#pragma once
#include "MirrorBase.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::editing {

class ZoralGeometryImporter : public QDialog {
    Q_OBJECT
public:
    // Receives the combined horn section to insert and whether insert mode asks for a place.
    using InsertGeometry = std::function<void(const zoral::link::ClassBasePtr& horn, bool insertFlag)>;

    // Runs the whole import of fileName (a ".zoral" project or a ".kob" object file). Throws TError
    // for a project file that cannot be read and for failures of the analysis program.
    ZoralGeometryImporter(const QString& fileName, InsertGeometry insertGeometry,
                          std::shared_ptr<zoral::link::ZoralProxy> proxy, QWidget* parent = nullptr);
    ~ZoralGeometryImporter() override;

    QString objectFilePath() const { return m_objectFilePath; }
    QString prefix() const { return m_prefix; }
    QTreeWidget* treeWidget() const { return m_tree; }

    // The object file a project file names: the project's data folder and the file name that follows
    // the "[KOB file]" line. Throws TError when the file cannot be opened, when no object file is
    // named, or when the named one is not a plain file name in that folder.
    static QString readProjectFile(const QString& fileName);

private:
    void loadObjects();
    void chooseAndInsert();
    // The item of the tree of the loaded object name: the name its file gives it shown, the loaded
    // name kept (kLoadedName).
    QTreeWidgetItem* item(const QString& name, const QString& type) const;
    // The name the file gives the object loaded as `loaded`.
    QString nameInFile(const QString& loaded) const;
    // The kept objects whose names the prefix shortened renamed to the names of the file, picked
    // with them; false (the loaded objects deleted, the user told) when such a name is the
    // project's.
    bool takeNamesOfFile(const QSet<QString>& kept, QString& picked);

    static constexpr int kLoadedName = Qt::UserRole + 1;

    QTreeWidget* m_tree = nullptr;
    QString m_fileName, m_objectFilePath, m_prefix;
    InsertGeometry m_insertGeometry;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    QList<QTreeWidgetItem*> m_topItems;
    // Loaded name -> the name of the file, for each name the prefix shortened.
    QHash<QString, QString> m_shortened;
};

}  // namespace zoral::editing
