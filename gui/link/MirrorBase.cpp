// MirrorBase.cpp — twin life cycle, reference walks, attribute paths and the reference codec.
#include "MirrorBase.h"

#include "LogCategories.h"
#include "TError.h"
#include "ZoralProxy.h"

#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <set>

using namespace zoral::values;

namespace zoral::link {

// Turns the text of a path into names, numbers and flags, throwing for anything the pattern does
// not cover in full. "grid(2,:):x" gives attribute "grid", firstIndex 2, secondIndexAll true and
// member "x".
AttributePath parseAttributePath(const QString& path)
{
    // Anchoring makes the whole text match, so trailing characters, "a()" and dotted names such as
    // "origin_.x" are refused. Captures 2, 4 and 6 are only the optional wrappers, which is why
    // the code reads 1, 3, 5 and 7.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        "([_a-zA-Z]+[_a-zA-Z0-9]*)(\\(([0-9]+|:)(,([0-9]+|:))?\\))?(:([_a-zA-Z]+[_a-zA-Z0-9]*))?"));
    const QRegularExpressionMatch m = re.match(path);
    if (!m.hasMatch())
        throw TError("Could not parse attribute path!");
    AttributePath p;
    p.valid = true;
    p.attribute = m.captured(1);
    p.firstIndexText = m.captured(3);
    p.secondIndexText = m.captured(5);
    p.member = m.captured(7);
    p.hasFirstIndex = !p.firstIndexText.isEmpty();
    p.firstIndexAll = p.firstIndexText == ":";
    // Index 0 also results from ":", from a missing index and from digits too large for an int, so
    // the flags and texts must be consulted along with the number.
    p.firstIndex = p.firstIndexAll ? 0 : p.firstIndexText.toInt();
    p.secondIndexAll = p.secondIndexText == ":";
    p.secondIndex = p.secondIndexAll ? 0 : p.secondIndexText.toInt();
    p.hasMember = !p.member.isEmpty();
    return p;
}

QVariant PropertyObject::itemValue(const PropertyDescriptor&) const
{
    qCDebug(logLink) << "Getting the empty property...!!!  **************";
    return {};
}

QString PropertyObject::itemValueText(const PropertyDescriptor&) const
{
    qCDebug(logLink) << "Getting an empty property string!!!";
    return {};
}

Qt::ItemFlags PropertyObject::itemFlags(const PropertyDescriptor& item) const
{
    if (item.firstLock || item.secondLock)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// The signal follows the write, so directly connected listeners read the new value. It is sent
// even if setItemValue dropped the value, but not if it threw.
void PropertyObject::setItemValueAndNotify(const PropertyDescriptor& item, const QVariant& value)
{
    setItemValue(item, value);
    emit propertyChanged(item.name);
}

// A path that does not parse throws before anything is set or signalled.
void PropertyObject::setValueByPath(const QString& path, const QVariant& value)
{
    setValue(parseAttributePath(path), value);
    emit propertyChanged(path);
}

// A Unit is reduced to a Real with value and both limits expressed in its current unit; a Real
// passes unchanged, and other types give an invalid QVariant.
QVariant PropertyObject::realValue(const QString& path) const
{
    const QVariant v = valueByPath(path);
    if (v.userType() == qMetaTypeId<kavro::Unit>()) {
        const auto u = v.value<kavro::Unit>();
        return QVariant::fromValue(kavro::Real(u.valueInUnit(), u.minimumInUnit(), u.maximumInUnit()));
    }
    if (v.userType() == qMetaTypeId<kavro::Real>())
        return v;
    return {};
}

// Returns a copy of the first match in m_items. For an unknown name the result is a default
// descriptor, recognisable by its empty name and not by its indexPath, which is {0}.
PropertyDescriptor PropertyObject::propertyItemByName(const QString& name) const
{
    for (const PropertyDescriptor& d : m_items)
        if (d.name == name)
            return d;
    return {};
}

ClassBase::ClassBase(std::string name, std::string type, int mode)
    : m_name(std::move(name)), m_type(std::move(type)), m_mode(mode)
{
    // The name may change here, so callers must read name() afterwards. If createObject throws,
    // construction fails and the destructor does not run.
    if (mode == 0) {
        const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
        m_name = proxy->uniqueName(m_name, m_type);
        proxy->createObject(m_name, m_type);
        m_exists = true;
    } else if (mode == 1) {
        m_exists = true;
    }
}

ClassBase::~ClassBase()
{
    // An attached twin (mode 1) is deleted just like a created one. The exists() test comes before
    // instance() because mirrors can outlive the proxy.
    if ((m_mode == 0 || m_mode == 1) && m_exists && ZoralProxy::exists()) {
        try {
            ZoralProxy::instance()->deleteObject(m_name);
        } catch (const TError&) {
            // The analysis program no longer has it (it was restarted or reset): nothing to delete.
            qCDebug(logLink) << "Trying to delete unknown object... reset called???";
        }
    }
}

// The result may carry a different name from wantedName, since uniqueName has the last word.
ClassBasePtr ClassBase::copy(const QString& wantedName)
{
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    const std::string target = proxy->uniqueName(wantedName.toStdString(), "");
    proxy->copyObject(QString::fromStdString(m_name), QString::fromStdString(target));
    return proxy->findObject(target, 1);
}

// The mirror keeps its name and type, so recreateTwin can bring the twin back. Clearing m_exists,
// even after a TError, stops the destructor from deleting a second time.
void ClassBase::deleteTwin()
{
    if (m_exists) {
        try {
            ZoralProxy::instance()->forgetObject(m_name);
        } catch (const TError&) {
            // The analysis program no longer has it (it was restarted or reset): nothing to delete.
            qCDebug(logLink) << "Trying to delete unknown object... reset called???";
        }
    }
    m_exists = false;
}

// Reuses the old name without asking uniqueName, so references by name still fit. Only name and
// type are passed; member values are not sent here.
void ClassBase::recreateTwin()
{
    if (!m_exists) {
        try {
            ZoralProxy::instance()->createObject(m_name, m_type);
        } catch (const TError&) {
            // The analysis program has it already: the twin is there either way.
            qCDebug(logLink) << "Trying to recreate existing object... ";
        }
    }
    m_exists = true;
}

void ClassBase::deleteInBackground()
{
    deleteTwin();
    const QMap<QString, ClassBasePtr> reachable = allReferences();
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    for (auto it = reachable.constBegin(); it != reachable.constEnd(); ++it) {
        QSet<QString> referrers = proxy->browseReferencesTo(it.key());
        // Referrers inside the reachable set do not count: if B and C refer only to each other,
        // both lists become empty and both twins go. A referrer outside the set keeps the twin.
        for (const QString& n : reachable.keys())
            referrers.remove(n);
        if (referrers.isEmpty())
            it.value()->deleteTwin();
    }
}

// Walks through every reachable object, including those whose twin still exists; for these
// recreateTwin creates nothing, but their references are followed.
void ClassBase::recreateInBackground()
{
    recreateTwin();
    std::vector<ClassBasePtr> stack = references();
    std::set<const ClassBase*> visited{this};  // a reference cycle must not loop for ever
    while (!stack.empty()) {
        const ClassBasePtr o = stack.back();
        stack.pop_back();
        if (!o || !visited.insert(o.get()).second)
            continue;
        o->recreateTwin();
        for (const ClassBasePtr& r : o->references())
            stack.push_back(r);
    }
}

// Null references are left out, and several references to one name collapse into a single entry.
QMap<QString, ClassBasePtr> ClassBase::directReferences() const
{
    QMap<QString, ClassBasePtr> out;
    for (const ClassBasePtr& r : references())
        if (r)
            out.insert(QString::fromStdString(r->name()), r);
    return out;
}

// The starting object is not added up front, but a cycle brings it in: with A to B and B to A,
// calling this on A yields both.
QMap<QString, ClassBasePtr> ClassBase::allReferences() const
{
    QMap<QString, ClassBasePtr> result;
    QMap<QString, ClassBasePtr> work = directReferences();
    while (!work.isEmpty()) {
        const auto first = work.begin();
        // Name and pointer are copied out before the erase, which invalidates the iterator.
        const QString name = first.key();
        const ClassBasePtr o = first.value();
        work.erase(first);
        if (result.contains(name))
            continue;  // seen already: the result map is the visited set
        result.insert(name, o);
        const QMap<QString, ClassBasePtr> next = o->directReferences();
        for (auto it = next.constBegin(); it != next.constEnd(); ++it)
            if (!result.contains(it.key()))
                work.insert(it.key(), it.value());
    }
    return result;
}

void rejectItemValue() { qCDebug(logLink) << "Baaaaaaad!!!"; }  // the value is dropped

void encodeReference(const ClassBasePtr& target, Buffer& out)
{
    // A null target passes this test, as the cast of null is null, and is written as an empty
    // name; a Dummy adds no bytes.
    if (dynamic_cast<const Dummy*>(target.get()))
        return;
    encodeText(target ? target->name() : std::string(), out);
}

// The caller fills in owner and attributeName; this adds the name read and the current target, and
// returns the position after the text. A name of blanks only becomes empty.
const char* decodeReference(const ClassBasePtr& current, const char* p, const char* end, PendingReferences& pending,
                            DecodeContext context)
{
    std::string name;
    p = decodeText(name, p, end);
    context.referencedName = QString::fromStdString(name).trimmed().toStdString();
    context.target = current;
    pending.push_back(std::move(context));
    return p;
}

}  // namespace zoral::link
