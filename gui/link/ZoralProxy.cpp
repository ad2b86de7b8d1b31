// ZoralProxy.cpp — object and file commands, the two tables, unique names and the type hierarchy.
#include "ZoralProxy.h"

#include "ChannelCom.h"
#include "LogCategories.h"
#include "TError.h"

#include <QtDebug>

#include <algorithm>
#include <cctype>

using namespace zoral::values;

namespace zoral::link {
namespace {

// The static is built at the first call, so the holder is ready whenever it is asked for. It is
// null before create() and again after destroy(), which is what exists() tests.
std::shared_ptr<ZoralProxy>& theProxy()
{
    static std::shared_ptr<ZoralProxy> p;
    return p;
}

// Holds an empty function until setObjectFactory() is called; createAnalysisObject() tests for
// that before calling it.
ObjectFactory& theFactory()
{
    static ObjectFactory f;
    return f;
}

// Refuses a name before it can become part of a command text, where a blank would change the command.
void requireName(const std::string& name)
{
    // Object names and type names both pass through here, since both end up as blank-separated
    // words of a command.
    if (!isValidObjectName(name))
        throw TError(QString("Invalid object name \"%1\": a name starts with a letter and holds only "
                             "letters, digits, \".\" and \"_\".")
                         .arg(QString::fromStdString(name)));
}

// A prefix is the start of a name: the same characters, possibly empty.
void requirePrefix(const std::string& prefix)
{
    if (!prefix.empty() && !isValidObjectName(prefix))
        throw TError(QString("Invalid object name prefix \"%1\".").arg(QString::fromStdString(prefix)));
}

// Fills "%1%", "%2%", ... in one pass, so an argument that itself holds "%2%" stays as it is.
QString fmt(const QString& text, const std::vector<std::string>& args)
{
    // With the arguments h1 and source, "command object %1% create %2%" becomes "command object h1
    // create source". The output is built separately and inserted text is not scanned again. A
    // marker is a single digit, so at most nine arguments can be addressed, and the same marker
    // may occur more than once.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1].isDigit() && text[i + 2] == '%') {
            const int k = text[i + 1].digitValue() - 1;
            // "%0%" gives k = -1, and a number beyond the arguments gives a k that is too large;
            // both are copied to the output as ordinary text.
            if (k >= 0 && static_cast<std::size_t>(k) < args.size()) {
                out += QString::fromStdString(args[static_cast<std::size_t>(k)]);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

bool isValidObjectName(const std::string& name)
{
    // The empty test has to come first because name[0] is read further on in the same condition.
    // The casts keep negative char values away from isalpha and isalnum, which do not accept them,
    // and the limit of 127 rejects letters that a locale may add.
    if (name.empty() || name.size() > kMaxObjectName || !std::isalpha(static_cast<unsigned char>(name[0])) ||
        static_cast<unsigned char>(name[0]) > 127)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 128 && (std::isalnum(u) || c == '.' || c == '_');
    });
}

void requireCommandPath(const std::string& path)
{
    // Bytes from 128 upwards pass, so UTF-8 file names are accepted. Blanks and an empty path pass
    // as well; this check is about the characters that it lists, not about whether the file
    // exists.
    const bool bad = std::any_of(path.begin(), path.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127 || c == '"' || c == ')' || c == ']';
    });
    if (bad)
        throw TError(QString("The file name \"%1\" cannot be passed to the analysis program: it holds a double "
                             "quote, a closing bracket or a control character.")
                         .arg(QString::fromStdString(path)));
}

// A second call changes nothing: the existing proxy stays and the channel passed in is dropped. To
// give a living proxy a new channel, use replaceChannel().
void ZoralProxy::create(std::shared_ptr<ChannelCom> channel)
{
    if (!theProxy())
        theProxy() = std::make_shared<ZoralProxy>(std::move(channel));
}

std::shared_ptr<ZoralProxy> ZoralProxy::instance()
{
    // qFatal ends the program, so callers that may run before create() or after destroy() have to
    // ask exists() first.
    if (!theProxy())
        qFatal("Calling ZoralProxy::instance() before ZoralProxy::create(...)!");
    return theProxy();
}

bool ZoralProxy::exists() { return static_cast<bool>(theProxy()); }
// Drops the holder's share only. A caller that still keeps the pointer from instance() keeps that
// proxy alive, while a later create() builds a new one.
void ZoralProxy::destroy() { theProxy().reset(); }
void ZoralProxy::setObjectFactory(ObjectFactory factory) { theFactory() = std::move(factory); }

// Returns null when no factory is set, and passes on whatever the factory returns, so callers
// check the result for null.
ClassBasePtr ZoralProxy::createAnalysisObject(const std::string& type, const std::string& name, int mode)
{
    return theFactory() ? theFactory()(type, name, mode) : nullptr;
}

ZoralProxy::ZoralProxy(std::shared_ptr<ChannelCom> channel) : QObject(nullptr), m_channel(std::move(channel)) {}
ZoralProxy::~ZoralProxy() = default;

void ZoralProxy::replaceChannel(std::shared_ptr<ChannelCom> channel)
{
    // The type table describes the objects of the program behind the old channel, so it is emptied
    // until the next refreshObjects(). The mirror table m_objects is left as it is.
    m_channel = std::move(channel);
    m_types.clear();
}

// The table holds weak references, so an entry can outlast its object. lock() skips those entries
// and the returned pointers keep the others alive while the caller works with them. Placeholders
// of type Dummy are left out.
std::vector<ClassBasePtr> ZoralProxy::liveObjects() const
{
    std::vector<ClassBasePtr> out;
    for (const auto& [name, weak] : m_objects)
        if (ClassBasePtr object = weak.lock(); object && !dynamic_cast<const Dummy*>(object.get()))
            out.push_back(object);
    return out;
}

// Without a channel the reply is empty instead of an error, so a caller cannot tell from the
// result alone that nothing was sent.
std::vector<char> ZoralProxy::command(const std::string& text)
{
    return m_channel ? m_channel->request(text) : std::vector<char>{};
}

// Replaces the type table with the analysis program's current list. Methods that read m_types
// without calling this first, such as objectsOfType(), findObject() and createMirrorObject(), see
// the state of the last refresh. The table is cleared before the request, so it stays empty if the
// request throws.
void ZoralProxy::refreshObjects()
{
    m_types.clear();
    const QStringList items = ChannelCom::parseItemList(command("browse real objects"), 2);
    // Item 0 is not part of a pair; names stand at 1, 3, 5 and their types right after them. The
    // bound i + 1 ignores a name at the end that has no type.
    for (int i = 1; i + 1 < items.size(); i += 2)
        m_types.emplace(items[i].toStdString(), items[i + 1].toStdString());  // a repeat keeps its first type
}

bool ZoralProxy::objectExists(const std::string& name)
{
    refreshObjects();
    return m_types.count(name) > 0;
}

std::set<std::string> ZoralProxy::objectsOfType(const std::string& type) const
{
    std::set<std::string> out;
    for (const auto& [name, t] : m_types)
        if (t == type)
            out.insert(name);
    return out;
}

// The comparison respects letter case, unlike prefixFree(). An empty prefix matches each name of
// the type.
std::set<std::string> ZoralProxy::objectsOfTypeWithPrefix(const std::string& type, const std::string& prefix) const
{
    std::set<std::string> out;
    for (const auto& [name, t] : m_types)
        if (t == type && name.compare(0, prefix.size(), prefix) == 0)
            out.insert(name);
    return out;
}

// The object is entered only if the analysis program lists the name, so the twin has to be created
// before this call. For a name that is not listed, nothing is stored and no error is raised. An
// earlier entry under the same name is replaced.
void ZoralProxy::registerObject(const std::string& name, const ClassBasePtr& object)
{
    refreshObjects();
    if (m_types.count(name))
        m_objects[name] = object;
}

// Removes the mirror entry and leaves the twin in the analysis program alone. The refresh costs a
// request, so it is skipped when there was no entry.
void ZoralProxy::unregisterObject(const std::string& name)
{
    if (m_objects.erase(name))
        refreshObjects();
}

// Returns the wanted name if it is free, otherwise a numbered one. If "horn" is taken the search
// starts at "horn_0001"; if "horn_0007" is taken it goes on from 7 and gives "horn_0008" when that
// is free. With no wanted name and the type "source" it starts from "my_source_0001". The name is
// not reserved, so create the object before asking for another name.
std::string ZoralProxy::uniqueName(const std::string& wanted, const std::string& type)
{
    refreshObjects();
    std::string name = wanted.empty() ? "my_" + type + "_0001" : wanted;
    if (!m_types.count(name))
        return name;
    long counter = 1;
    std::string base = name + "_";
    // Looks for an underscore followed by exactly four characters at the end. The size test keeps
    // the index valid and demands at least one character before the underscore.
    if (name.size() > 5 && name[name.size() - 5] == '_') {
        const std::string digits = name.substr(name.size() - 4);
        if (std::all_of(digits.begin(), digits.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            // Four digits always fit in a long, so stol cannot overflow here. The base keeps its
            // underscore, and the counter is appended to it directly.
            counter = std::stol(digits);
            base = name.substr(0, name.size() - 4);
        }
    }
    // The counter is padded to at least four digits; after 9999 the names simply get longer.
    auto candidate = [&] { return base + QString::asprintf("%04ld", counter).toStdString(); };
    while (m_types.count(candidate()))
        ++counter;
    return candidate();
}

QString ZoralProxy::uniqueName(const QString& name, const QString& type)
{
    return QString::fromStdString(uniqueName(name.toStdString(), type.toStdString()));
}

QString ZoralProxy::uniquePrefix(const QString& base)
{
    // A prefix is free only when no object's name begins with it, in any letter case (names are
    // found without regard to case): a loaded set under it would otherwise meet, and later be
    // deleted with, objects of an earlier load.
    const QSet<QString> names = browseRealObjects("", "");
    // For the base "set" and an existing object "Set1_horn", "set1_" is refused and "set2_" is
    // returned. The names are fetched once before the loop, so the attempts cost no further
    // requests.
    for (int n = 1;; ++n) {
        const QString candidate = base + QString("%1_").arg(n);
        if (prefixFree(names, candidate))
            return candidate;
    }
}

bool ZoralProxy::prefixFree(const QSet<QString>& names, const QString& prefix)
{
    return std::none_of(names.begin(), names.end(),
                        [&](const QString& name) { return name.startsWith(prefix, Qt::CaseInsensitive); });
}

QStringList ZoralProxy::fileObjectNames(const std::string& file)
{
    requireCommandPath(file);
    // The list is read as two fields per record after a leading item, with the object's name in
    // the first field, hence the start at 1 and the step of 2.
    const QStringList listed =
        ChannelCom::parseCountedRecordList(command(fmt("files listall \"%1%\"", {file}).toStdString()), 2);
    QStringList names;
    for (int i = 1; i < listed.size(); i += 2)
        names << listed[i].trimmed();
    return names;
}

QString ZoralProxy::prefixedName(const QString& prefix, const QString& name)
{
    return QString::fromStdString(prefixedName(prefix.toStdString(), name.toStdString()));
}

std::string ZoralProxy::prefixedName(const std::string& prefix, const std::string& name)
{
    return zoral::prefixed_name(prefix, name);
}

// Picks a prefix that leaves space for the longest object name in the file within kMaxObjectName.
// A preferred prefix that fits is returned without asking whether it is free.
QString ZoralProxy::prefixFitting(const QString& preferred, const std::string& file)
{
    QString longest;  // the file's longest object name
    for (const QString& name : fileObjectNames(file))
        if (name.size() > longest.size())
            longest = name;
    // With no room at all, no prefix could fit, so the preferred one is returned unshortened and
    // the caller has to be ready for names that are too long.
    const int room = static_cast<int>(kMaxObjectName) - static_cast<int>(longest.size());
    if (preferred.size() <= room || room <= 0)
        return preferred;
    // A shorter form that begins no object's name, so that the set read under it is told apart from
    // every other object and deleted alone: the preferred form's first letter (then any other) with
    // a counter and "_", with a counter alone, or alone, the first that fits the room.
    const QSet<QString> names = browseRealObjects("", "");
    const auto free = [&](const QString& candidate) { return prefixFree(names, candidate); };
    QString letters = preferred.left(1);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QString(QChar(c)) + QChar(c).toUpper();
    for (const QChar letter : letters) {
        if (!letter.isLetter() || letter.unicode() > 127)
            continue;
        // With a room of 3 and the preferred prefix "set1_", the order is "s1_", "s1", "s2_", "s2"
        // and so on. From "s10" on the form with "_" has four characters and is passed over, and
        // at n = 100 even the bare form is too long, which ends the loop.
        for (int n = 1; n < 1000 && QString::number(n).size() + 1 <= room; ++n)
            for (const QString& candidate : {QString("%1%2_").arg(letter).arg(n), QString("%1%2").arg(letter).arg(n)})
                if (candidate.size() <= room && free(candidate))
                    return candidate;
        if (free(letter))
            return QString(letter);
    }
    // Reached when each short form is already the start of some object's name; the result is then
    // longer than the room.
    return preferred;
}

void ZoralProxy::createObject(const std::string& name, const std::string& type)
{
    requireName(name);
    requireName(type);
    qCDebug(logLink, "Creating object of type:<%s> with name:<%s>", type.c_str(), name.c_str());
    // Both names have been checked by now, so the command holds exactly the intended words. The
    // type table is not refreshed here; createAndRegister() gets that through registerObject().
    command(fmt("command object %1% create %2%", {name, type}).toStdString());
    // A name that is created again no longer counts as deleted. This comes after the command, so a
    // request that throws leaves the record unchanged.
    m_deleted.erase(name);
}

void ZoralProxy::deleteObject(const std::string& name)
{
    // Deleting a name that the analysis program does not list does nothing, so a repeated call is
    // harmless. The check refreshes the type table before the command goes out, so the table still
    // holds the name until the next refresh.
    if (!objectExists(name))
        return;
    requireName(name);
    qCDebug(logLink, "Deleting object with name:<%s>", name.c_str());
    command(fmt("command object %1% delete", {name}).toStdString());
    m_deleted.insert(name);
}

void ZoralProxy::forgetObject(const std::string& name)
{
    refreshObjects();
    if (m_types.count(name)) {
        // The mirror entry goes first, then the twin. When the name is not listed, neither step
        // runs and an existing mirror entry stays.
        unregisterObject(name);
        deleteObject(name);
    }
}

// False means the name was already taken and nothing was changed. The order matters:
// registerObject() accepts only names the analysis program lists, so the twin must exist by then.
bool ZoralProxy::createAndRegister(const std::string& type, const std::string& name, const ClassBasePtr& object)
{
    refreshObjects();
    if (m_types.count(name))
        return false;
    createObject(name, type);
    registerObject(name, object);
    return true;
}

// Builds the mirror side alone and sends no command to create a twin. It returns null for an empty
// type or name, or for a name in the type table as last refreshed.
ClassBasePtr ZoralProxy::createMirrorObject(const std::string& type, const std::string& name)
{
    if (m_types.count(name) || type.empty() || name.empty())
        return nullptr;
    ClassBasePtr object = createAnalysisObject(type, name, 0);
    // The key is the name the object reports, which need not be the one passed in. The entry is
    // weak, so the caller must keep the returned pointer or the object is gone.
    if (object)
        m_objects[object->name()] = object;
    return object;
}

// Looks in the type table first, then for a living mirror, and builds a new mirror only when
// neither step settles it. The type table is not refreshed here, so a name created since the last
// refresh gives null.
ClassBasePtr ZoralProxy::findObject(const std::string& name, int mode)
{
    const auto listed = m_types.find(name);
    if (listed == m_types.end())
        return nullptr;
    if (const auto local = m_objects.find(name); local != m_objects.end())
        if (ClassBasePtr o = local->second.lock()) {
            qCDebug(logLink, "Found object locally:  %s", name.c_str());
            return o;
        }
    const std::string type = listed->second;
    if (type.empty() || name.empty()) {
        qCDebug(logLink, "Failed to find the object type (or name)");
        return nullptr;
    }
    ClassBasePtr object = createAnalysisObject(type, name, mode);
    if (!object)
        return nullptr;
    // Entered before the attributes are read, so that a lookup of the same name during the reading
    // finds this object instead of building a second one.
    m_objects[name] = object;
    readObjectAttributes(object, mode);
    return object;
}

void ZoralProxy::copyObject(const QString& source, const QString& target)
{
    requireName(source.toStdString());
    requireName(target.toStdString());
    command(fmt("copy %1% %2%", {source.toStdString(), target.toStdString()}).toStdString());
    refreshObjects();
}

void ZoralProxy::renameObject(const std::string& name, const std::string& newName)
{
    requireName(name);
    requireName(newName);
    command(fmt("command object %1% rename %2%", {name, newName}).toStdString());
    // The new name is in use again, so it must not stay recorded as deleted.
    m_deleted.erase(newName);
    refreshObjects();
}

void ZoralProxy::deleteAllObjects()
{
    command("command deleteall");
    // Cleared after the command, so the tables keep their content if the request throws.
    m_types.clear();
    m_objects.clear();
    m_deleted.clear();
}

void ZoralProxy::deleteObjectsWithPrefix(const std::string& prefix)
{
    requirePrefix(prefix);
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            unregisterObject(it->first);
            // unregisterObject() has erased the element that the iterator pointed to, so the
            // iterator cannot be advanced. The walk starts again from the beginning and ends once
            // no entry with the prefix is left.
            it = m_objects.begin();
        } else {
            ++it;
        }
    }
    command(fmt("command prefixdelete %1%", {prefix}).toStdString());
    refreshObjects();
}

void ZoralProxy::customizeDirectory(const std::string& directory)
{
    requireCommandPath(directory);
    qCDebug(logLink, "Setting working directory to:<%s>", directory.c_str());
    command(fmt("customize directory %1%", {directory}).toStdString());
}

namespace {
// Works on a flat list with a leading item followed by records of fieldsPerItem fields, and takes
// the first field of each record. An empty prefix accepts each name. The set drops repeated names.
QSet<QString> namesWithPrefix(const QStringList& list, int fieldsPerItem, const QString& prefix)
{
    QSet<QString> out;
    for (int i = 1; i < list.size(); i += fieldsPerItem)
        if (list[i].startsWith(prefix))
            out.insert(list[i]);
    return out;
}
}  // namespace

QSet<QString> ZoralProxy::browseIncomplete(const QString& prefix)
{
    return namesWithPrefix(ChannelCom::parseCountedRecordList(command("browse incomplete"), 1), 1, prefix);
}

QString ZoralProxy::incompleteObjectLines()
{
    // Ghosts are taken out of the incomplete names, and the rest is sorted because a set has no
    // fixed order. A listed object gives a line such as a tab and "h1 (source)"; a name without a
    // known type stands alone.
    QStringList names = (browseIncomplete({}) - browseGhosts({})).values();
    if (names.isEmpty())
        return {};
    names.sort();
    QMap<QString, QString> types;
    const QStringList items = ChannelCom::parseItemList(command("browse real objects"), 2);
    for (int i = 1; i + 1 < items.size(); i += 2)
        types.insert(items[i], items[i + 1]);
    QStringList lines;
    for (const QString& name : names)
        lines.append("\t" + name + (types.contains(name) ? " (" + types.value(name) + ")" : QString()));
    return lines.join('\n');
}

QSet<QString> ZoralProxy::browseGhosts(const QString& prefix)
{
    return namesWithPrefix(ChannelCom::parseCountedRecordList(command("browse ghosts"), 1), 1, prefix);
}

// Asks the analysis program anew on each call and leaves the type table untouched. An empty type
// or prefix means no restriction, and the prefix respects letter case.
QSet<QString> ZoralProxy::browseRealObjects(const QString& type, const QString& prefix)
{
    const QStringList items = ChannelCom::parseItemList(command("browse real objects"), 2);
    QSet<QString> out;
    for (int i = 1; i + 1 < items.size(); i += 2)
        if ((type.isEmpty() || items[i + 1] == type) && items[i].startsWith(prefix))
            out.insert(items[i]);
    return out;
}

QString ZoralProxy::objectType(const QString& name)
{
    const QStringList items = ChannelCom::parseItemList(command("browse real objects"), 2);
    for (int i = 1; i + 1 < items.size(); i += 2)
        if (items[i] == name)
            return items[i + 1];
    return QString();
}

QSet<QString> ZoralProxy::browseReferencesTo(const QString& name)
{
    requireName(name.toStdString());
    return namesWithPrefix(
        ChannelCom::parseCountedRecordList(command(QString("BROWSE REFERENCES TO %1").arg(name).toStdString()), 2), 2,
        "");
}

QSet<QString> ZoralProxy::browseReferencesFrom(const QString& name)
{
    requireName(name.toStdString());
    return namesWithPrefix(
        ChannelCom::parseCountedRecordList(command(QString("BROWSE REFERENCES FROM %1").arg(name).toStdString()), 2), 2,
        "");
}

QStringList ZoralProxy::referencedNames(const std::string& name)
{
    refreshObjects();
    const auto listed = m_types.find(name);
    if (listed == m_types.end())
        return {};
    // A detached mirror reads the members and goes without deleting its twin.
    const ClassBasePtr reader = createAnalysisObject(listed->second, name, 2);
    if (!reader)
        return {};
    PendingReferences pending;
    // Reading the members collects the references as pending entries, and the names are taken from
    // there without resolving them. An object referenced twice is therefore named twice, and empty
    // references are skipped.
    readMembers(reader, pending);
    QStringList names;
    for (const DecodeContext& ref : pending)
        if (!ref.referencedName.empty())
            names << QString::fromStdString(ref.referencedName);
    return names;
}

// Follows references until no new name turns up. The result includes the starting name itself.
QSet<QString> ZoralProxy::referencesFromRecursive(const QString& name)
{
    QSet<QString> work{name}, result;
    while (!work.isEmpty()) {
        const QString e = *work.begin();
        work.erase(work.begin());
        // A name can be queued again after it was handled, and objects may refer to each other in
        // a circle. Without this test such a circle would never end.
        if (result.contains(e))
            continue;
        result.insert(e);
        work.unite(browseReferencesFrom(e));
    }
    return result;
}

bool ZoralProxy::sharesReferences(const QString& first, const QString& second)
{
    // Since each set contains its own starting name, this is also true when one object refers to
    // the other, directly or through others, and when both names are the same.
    return referencesFromRecursive(first).intersects(referencesFromRecursive(second));
}

// Maps a type to its direct subtypes. A type without subtypes has no entry of its own, and looking
// it up with value() gives an empty list. subTypes() walks this table without a check for circles,
// so a type must never become its own descendant.
QMap<QString, QStringList> ZoralProxy::typeHierarchy()
{
    QMap<QString, QStringList> h;
    h["root"] = QStringList{"horn_profile",
                            "horn_section",
                            "source",
                            "obj_plot",
                            "field_storage",
                            "optimisation_goals",
                            "optimisation_template",
                            "coor_sys",
                            "wavelength",
                            "plot_settings",
                            "plot_window",
                            "swe",
                            "optimisation_manager",
                            "optimisation_variables",
                            "horn_tolerance"};
    h["horn_profile"] = QStringList{"linear_profile",
                                    "exponential_profile",
                                    "hyperbolic_profile",
                                    "sinusoidal_profile",
                                    "tangential_profile",
                                    "polynomial_profile",
                                    "asymmetric_sine_squared_profile",
                                    "simple_polynomial_profile",
                                    "spline_profile"};
    h["horn_section"] = QStringList{"circular_symmetric_horn_section", "circular_symmetric_reflector",
                                    "combined_horn_section", "piecewise_linear_exterior"};
    h["circular_symmetric_horn_section"] = QStringList{"corrugated_circ_sym_section",
                                                       "circular_waveguide_section",
                                                       "smooth_walled_section",
                                                       "corrugation_list",
                                                       "section_step",
                                                       "simple_axial_corrugated_section"};
    h["corrugated_circ_sym_section"] =
        QStringList{"single_depth_corrugated_section", "single_depth_mode_converter", "dual_depth_corrugated_section"};
    h["circular_symmetric_reflector"] =
        QStringList{"piecewise_linear_reflector", "spline_circ_sym_reflector", "tabulated_circ_sym_reflector"};
    h["source"] = QStringList{"mode_matching"};
    h["mode_matching"] = QStringList{"corrugated_horn_mode_matching"};
    h["obj_plot"] = QStringList{"gaussian_beam_tube",       "currents_colour_plot",
                                "mode_matching_field_plot", "corrugated_horn_mode_matching_plot",
                                "radiation_pattern_3d",     "horn_section_plot"};
    h["field_storage"] = QStringList{"cut", "grid"};
    h["cut"] = QStringList{"spherical_cut", "planar_cut"};
    h["grid"] = QStringList{"spherical_grid"};
    h["wavelength"] = QStringList{"wavelength_range", "frequency", "frequency_range"};
    h["optimisation_goals"] = QStringList{"goals_2_beams",
                                          "goals_2_sources",
                                          "optimisation_goals_radiation_pattern",
                                          "optimisation_goals_tracking_pattern",
                                          "optimisation_goals_reflection_coefficient",
                                          "optimisation_goals_horn_parameters"};
    h["goals_2_beams"] =
        QStringList{"goals_beam_directivity",      "goals_beam_dir_on_axis",       "goals_beam_efficiency",
                    "goals_beam_cx_max",           "goals_beam_xpd_min",           "goals_beam_phase_centre",
                    "goals_beam_phase_centre_var", "goals_beam_tracking_lobe_dir", "goals_beam_tracking_lobe_max"};
    h["goals_2_sources"] = QStringList{"goals_source_return_loss"};
    h["optimisation_template"] = QStringList{"pattern_template"};
    return h;
}

// Collects direct and indirect subtypes, level by level, without the type itself. For
// "field_storage" the queue starts with "cut" and "grid", and then yields "spherical_cut",
// "planar_cut" and "spherical_grid". An unknown type gives an empty set.
QSet<QString> ZoralProxy::subTypes(const QString& type)
{
    const QMap<QString, QStringList> h = typeHierarchy();
    QStringList queue = h.value(type);
    QSet<QString> result;
    while (!queue.isEmpty()) {
        const QString t = queue.takeFirst();
        result.insert(t);
        queue += h.value(t);
    }
    return result;
}

bool ZoralProxy::listFile(const std::string& file)
{
    requireCommandPath(file);
    try {
        command(fmt("files listall %1%", {file}).toStdString());
    } catch (const TError&) {
        // A TError already carries its message and goes on unchanged; other exceptions are turned
        // into a TError that names the file, so callers need to catch one type.
        throw;
    } catch (...) {
        throw TError(
            QString("Failed to open the file (%1), it appears to be corrupted").arg(QString::fromStdString(file)));
    }
    return true;
}

void ZoralProxy::readAllFiles(const std::string& file)
{
    // Listing comes first because it throws when the file cannot be listed, and then nothing is
    // read. The refresh afterwards makes the objects that were read visible to findObject().
    if (listFile(file))
        command(fmt("files read all \"%1%\"", {file}).toStdString());
    refreshObjects();
}

void ZoralProxy::readFilesWithPrefix(const std::string& file, const std::string& prefix)
{
    requirePrefix(prefix);
    requireCommandPath(file);
    command(fmt("files read prefixall %1% \"%2%\"", {prefix, file}).toStdString());
    refreshObjects();
}

void ZoralProxy::writeFilesWithPrefix(const std::string& file, const std::string& prefix)
{
    requirePrefix(prefix);
    requireCommandPath(file);
    command(fmt("files write prefixall %1% %2%", {prefix, file}).toStdString());
}

void ZoralProxy::writeAllFiles(const std::string& file)
{
    requireCommandPath(file);
    command(fmt("files write all %1%", {file}).toStdString());
}

void ZoralProxy::writeKmdFile(const std::string& file)
{
    requireCommandPath(file);
    qCDebug(logLink, "Writing KMD...");
    // The function names are joined with blanks into the last part of the command; without a
    // channel or functions that part is empty. The file name is inserted twice, through the
    // repeated marker.
    std::string names;
    if (m_channel)
        for (const std::string& n : m_channel->browseFunctions())
            names += n + " ";
    command(fmt("files write kmd \"%1%\" \"%1%\" %2%", {file, names}).toStdString());
}

std::string ZoralProxy::createFunction(const std::string& target, const std::string& function,
                                       const std::string& arguments)
{
    requireName(target);
    return m_channel ? m_channel->createFunction(target, function, arguments) : std::string();
}

// Asks the channel for the function names and sends one delete command for each, so an exception
// on the way leaves the remaining functions in place.
void ZoralProxy::deleteFunctions()
{
    if (!m_channel)
        return;
    for (const std::string& n : m_channel->browseFunctions())
        command(fmt("command function %1% delete", {n}).toStdString());
}

}  // namespace zoral::link
