// ZoralProxy.h — the GUI's one gateway for object work in zoral-analysis: object and file
// commands, the tables of listed objects and of registered mirror objects, data-mode transfer.
#pragma once
#include "MirrorBase.h"

#include "base/strings/prefixed_name.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QDomElement;

namespace zoral::link {

class ChannelCom;

// Makes the mirror object of a type by name; null for a type it does not know.
using ObjectFactory = std::function<ClassBasePtr(const std::string& type, const std::string& name, int mode)>;

// The analysis program's own rule for object names: a letter, then letters, digits, "." or "_",
// at most 132 characters. Every name and prefix is checked before a command text is built.
bool isValidObjectName(const std::string& name);
inline constexpr std::size_t kMaxObjectName = zoral::kMaxObjectNameLength;

// A file path or name put into a command text: refused (TError naming it) when it holds a double
// quote, a control character or a closing bracket, any of which would end the argument early and
// let the rest of the path become more command.
void requireCommandPath(const std::string& path);

class ZoralProxy : public QObject {
    Q_OBJECT
public:
    static void create(std::shared_ptr<ChannelCom> channel);
    static std::shared_ptr<ZoralProxy> instance();  // fatal before create()
    static bool exists();
    static void destroy();  // ends the process-wide proxy (program end, tests)
    static void setObjectFactory(ObjectFactory factory);
    static ClassBasePtr createAnalysisObject(const std::string& type, const std::string& name, int mode);

    explicit ZoralProxy(std::shared_ptr<ChannelCom> channel);
    ~ZoralProxy() override;
    const std::shared_ptr<ChannelCom>& channel() const { return m_channel; }
    // A new analysis program in place of one that ended: its channel, and nothing listed yet.
    void replaceChannel(std::shared_ptr<ChannelCom> channel);
    // The mirror objects still alive, in name order.
    std::vector<ClassBasePtr> liveObjects() const;

    // Tables and names.
    void refreshObjects();
    bool objectExists(const std::string& name);
    std::set<std::string> objectsOfType(const std::string& type) const;
    std::set<std::string> objectsOfTypeWithPrefix(const std::string& type, const std::string& prefix) const;
    void registerObject(const std::string& name, const ClassBasePtr& object);
    void unregisterObject(const std::string& name);
    std::string uniqueName(const std::string& name, const std::string& type);
    QString uniqueName(const QString& name, const QString& type);
    // base, a counter from 1 and "_": the first such prefix that begins no object's name (in any
    // letter case, as names are found).
    QString uniquePrefix(const QString& base);
    // Whether no name of names begins with prefix, in any letter case.
    static bool prefixFree(const QSet<QString>& names, const QString& prefix);
    // The prefix under which the objects of the object file are read beside the project's (the one
    // helper of every such read): preferred (the caller's own form) where every name of the file
    // still fits the names the analysis program takes with it in front; else the longest shorter
    // form that does and begins no object's name, a letter with a counter and "_", with a counter,
    // or alone. Where a name of the file leaves no room for any of them (it has 132 characters), or
    // no form of that room is free, preferred again: the read gives each name the prefix pushes
    // past the limit a shortened form of its own (prefixedName).
    QString prefixFitting(const QString& preferred, const std::string& file);
    // The names of the objects of an object file, as the file writes them, in its order.
    QStringList fileObjectNames(const std::string& file);
    // The name the object `name` of a file is read as under prefix (base/strings/prefixed_name.h).
    static QString prefixedName(const QString& prefix, const QString& name);
    static std::string prefixedName(const std::string& prefix, const std::string& name);
    const std::map<std::string, std::string>& listedObjects() const { return m_types; }
    // The objects deleted in the analysis program since the project was opened or made, a name
    // created again taken off: a new program that reads the last saved object file must lose them
    // again.
    const std::set<std::string>& deletedObjects() const { return m_deleted; }

    // Object commands.
    void createObject(const std::string& name, const std::string& type);
    void deleteObject(const std::string& name);
    void forgetObject(const std::string& name);
    bool createAndRegister(const std::string& type, const std::string& name, const ClassBasePtr& object);
    ClassBasePtr createMirrorObject(const std::string& type, const std::string& name);
    ClassBasePtr findObject(const std::string& name, int mode);
    void copyObject(const QString& source, const QString& target);
    // The object `name` named `newName`, every reference to it with it.
    void renameObject(const std::string& name, const std::string& newName);
    void deleteAllObjects();
    void deleteObjectsWithPrefix(const std::string& prefix);
    void customizeDirectory(const std::string& directory);

    // Browsing.
    QSet<QString> browseIncomplete(const QString& prefix);
    // The objects an analysis would refuse as incomplete (ghosts left out), one line each, "\t",
    // name and type in brackets, in name order; empty when there are none.
    QString incompleteObjectLines();
    QSet<QString> browseGhosts(const QString& prefix);
    QSet<QString> browseRealObjects(const QString& type, const QString& prefix);
    QString objectType(const QString& name);
    QSet<QString> browseReferencesTo(const QString& name);
    QSet<QString> browseReferencesFrom(const QString& name);
    // The names the object refers to, in the order of its members and of their sequences (a horn's
    // sections from its throat), read without a mirror of it or of them being made.
    QStringList referencedNames(const std::string& name);
    QSet<QString> referencesFromRecursive(const QString& name);
    bool sharesReferences(const QString& first, const QString& second);
    static QMap<QString, QStringList> typeHierarchy();
    static QSet<QString> subTypes(const QString& type);

    // Object files.
    bool listFile(const std::string& file);
    void readAllFiles(const std::string& file);
    void readFilesWithPrefix(const std::string& file, const std::string& prefix);
    void writeFilesWithPrefix(const std::string& file, const std::string& prefix);
    void writeAllFiles(const std::string& file);
    void writeKmdFile(const std::string& file);

    // Function instances.
    std::string createFunction(const std::string& target, const std::string& function, const std::string& arguments);
    void deleteFunctions();

    // Copy and paste: the objects and everything they refer to as "object" elements below parent;
    // pasting makes new objects (and twins) and returns those no pasted object refers to.
    void objectsToXml(QDomElement parent, const QList<ClassBasePtr>& objects);
    QList<ClassBasePtr> objectsFromXml(const QDomElement& root);

    // Data-mode transfer.
    void readObjectAttributes(const ClassBasePtr& object, int mode);
    void readObject(std::vector<ClassBasePtr> objects);
    void readOneObject(const ClassBasePtr& object);
    bool writeObject(const ClassBasePtr& object);
    bool writeObjectAttributes(const ClassBasePtr& object);
    void writeObjects(std::vector<ClassBasePtr> objects);
    void writeOneObject(const ClassBasePtr& object);
    // The same, with a debug line per member when traceMembers (the walk over references).
    void writeOneObject(const ClassBasePtr& object, bool traceMembers);
    // While one lives, writeObjects throws its failure as a TError instead of signalling it: for a
    // caller that must not go on with objects the analysis program refused.
    class FailedWritesThrown {
    public:
        explicit FailedWritesThrown(ZoralProxy& proxy) : m_proxy(proxy) { ++m_proxy.m_failedWritesThrown; }
        ~FailedWritesThrown() { --m_proxy.m_failedWritesThrown; }
        FailedWritesThrown(const FailedWritesThrown&) = delete;
        FailedWritesThrown& operator=(const FailedWritesThrown&) = delete;

    private:
        ZoralProxy& m_proxy;
    };

signals:
    void transmitError(QString title, QString message);

private:
    std::vector<char> command(const std::string& text);
    void readMembers(const ClassBasePtr& object, PendingReferences& pending);
    bool writeWithReferences(const ClassBasePtr& object, std::set<const ClassBase*>& written);
    static std::vector<ClassBasePtr> reachable(std::vector<ClassBasePtr> objects);

    std::shared_ptr<ChannelCom> m_channel;
    std::map<std::string, std::string> m_types;  // name -> type, as last listed
    std::map<std::string, std::weak_ptr<ClassBase>> m_objects;
    std::set<std::string> m_deleted;
    int m_failedWritesThrown = 0;
};

}  // namespace zoral::link
