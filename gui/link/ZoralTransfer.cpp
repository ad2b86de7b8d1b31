// ZoralTransfer.cpp — attribute values between mirror objects and their twins, in data mode.
#include "ChannelCom.h"
#include "LogCategories.h"
#include "TError.h"
#include "ZoralProxy.h"

#include <QtDebug>

#include <exception>
#include <set>

using namespace zoral::values;

namespace zoral::link {
namespace {

// "data_mode" on entry; "cui_mode" on every way out, so a failure never leaves the analysis
// program reading our later commands as data requests. A failure already leaving wins over one
// of the closing request.
class DataModeScope {
public:
    explicit DataModeScope(const std::shared_ptr<ChannelCom>& channel) : m_channel(channel)
    {
        channel->request("data_mode");
    }
    ~DataModeScope() noexcept(false)
    {
        const std::shared_ptr<ChannelCom> channel = m_channel.lock();
        if (!channel)
            return;
        if (std::uncaught_exceptions() > m_exceptions) {
            try {
                channel->request("cui_mode");
            } catch (const TError&) {
            }
        } else {
            channel->request("cui_mode");
        }
    }

private:
    std::weak_ptr<ChannelCom> m_channel;
    int m_exceptions = std::uncaught_exceptions();
};

bool isDummy(const ClassBasePtr& o) { return dynamic_cast<const Dummy*>(o.get()) != nullptr; }

// The records of a member request ("get_object" or "set_object", object, member) in the channel's buffer.
void memberRequest(ChannelCom& channel, const char* verb, const ClassBase& object, int member)
{
    channel.clearBuffer();
    channel.appendRecord(verb);
    channel.appendRecord(QString::fromStdString(object.name()));
    channel.appendRecord(QString::fromStdString(object.memberName(member)));
}

}  // namespace

void ZoralProxy::readMembers(const ClassBasePtr& object, PendingReferences& pending)
{
    DataModeScope scope(m_channel);
    for (int i = 0; i < object->memberCount(); ++i) {
        memberRequest(*m_channel, "get_object", *object, i);
        const std::vector<char> reply = m_channel->sendBuffer();
        // The reply carries an appended zero that is not part of the value.
        const char* begin = reply.data() + std::min<std::size_t>(132, reply.size());
        const char* end = reply.data() + (reply.empty() ? 0 : reply.size() - 1);
        DecodeContext context;
        context.owner = object.get();
        object->decodeMember(i, begin, std::max(begin, end), pending, context);
    }
}

void ZoralProxy::readObjectAttributes(const ClassBasePtr& object, int mode)
{
    if (!m_channel || !object)
        return;
    qCDebug(logLink, "Reading object from background type:<%s> name:<%s> pointer:<%lx>", object->type().c_str(),
            object->name().c_str(), reinterpret_cast<unsigned long>(object.get()));
    PendingReferences pending;
    readMembers(object, pending);
    for (DecodeContext& ref : pending) {
        if (ref.referencedName.empty() || !ref.owner)
            continue;
        ref.target = findObject(ref.referencedName, mode);
        ref.owner->resolveReference(ref);
    }
}

void ZoralProxy::readOneObject(const ClassBasePtr& object)
{
    if (!m_channel || !object)
        return;
    qCDebug(logLink, "Reading object from background  type:<%s>  name:<%s>", object->type().c_str(),
            object->name().c_str());
    PendingReferences dropped;
    readMembers(object, dropped);
}

std::vector<ClassBasePtr> ZoralProxy::reachable(std::vector<ClassBasePtr> objects)
{
    std::set<const ClassBase*> seen;
    for (const ClassBasePtr& o : objects)
        seen.insert(o.get());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i])
            continue;
        for (const ClassBasePtr& r : objects[i]->references())
            if (r && seen.insert(r.get()).second)
                objects.push_back(r);
    }
    std::vector<ClassBasePtr> out;
    std::set<const ClassBase*> once;
    for (const ClassBasePtr& o : objects)
        if (o && !isDummy(o) && once.insert(o.get()).second)
            out.push_back(o);
    return out;
}

void ZoralProxy::readObject(std::vector<ClassBasePtr> objects)
{
    for (const ClassBasePtr& o : reachable(std::move(objects)))
        readOneObject(o);
}

void ZoralProxy::writeOneObject(const ClassBasePtr& object) { writeOneObject(object, false); }

void ZoralProxy::writeOneObject(const ClassBasePtr& object, bool traceMembers)
{
    if (!m_channel || !object || isDummy(object))
        return;
    qCDebug(logLink, "Writing object to background  type:<%s>  name:<%s>   pointer:<%lx>", object->type().c_str(),
            object->name().c_str(), reinterpret_cast<unsigned long>(object.get()));
    const auto listed = m_types.find(object->name());
    bool present = listed != m_types.end();
    if (present && listed->second != object->type()) {
        deleteObject(object->name());
        present = false;
    }
    if (!present)
        createObject(object->name(), object->type());
    DataModeScope scope(m_channel);
    const auto writeMember = [&](int i) {
        memberRequest(*m_channel, "set_object", *object, i);
        std::vector<char> message = m_channel->buffer();
        const std::size_t header = message.size();
        if (traceMembers)
            qCDebug(logLink, "%s",
                    qPrintable(QString("Writing object   name: %1   ptr: %2")
                                   .arg(QString::fromStdString(object->name()))
                                   .arg(reinterpret_cast<quintptr>(object.get()))));
        object->encodeMember(i, message);
        if (message.size() > header)
            m_channel->requestBytes(message);
    };
    // The analysis program checks each member against the others it holds, and those may be the
    // old values of members written after it: a mode converter's number of slots lowered below
    // the converter's old slot count is refused until that count has come down too. A refused
    // member is written once more after all the others; a refusal then is the object's own.
    std::vector<int> refused;
    for (int i = 0; i < object->memberCount(); ++i) {
        try {
            writeMember(i);
        } catch (const TError&) {
            if (!m_channel->isConnected())
                throw;
            refused.push_back(i);
        }
    }
    // The program's reason names the attribute alone; a horn has several sections with the same
    // attributes, so the refusal names the object too.
    for (int i : refused) {
        try {
            writeMember(i);
        } catch (const TError& e) {
            if (!m_channel->isConnected())
                throw;
            throw TError(QString("zoral-analysis refuses the %1 of %2 (%3):\n")
                             .arg(QString::fromStdString(object->memberName(i)), QString::fromStdString(object->name()),
                                  QString::fromStdString(object->type())) +
                         e.message);
        }
    }
    m_channel->clearBuffer();
    m_channel->appendRecord("update_object");
    m_channel->appendRecord(QString::fromStdString(object->name()));
    m_channel->sendBuffer();
}

bool ZoralProxy::writeWithReferences(const ClassBasePtr& object, std::set<const ClassBase*>& written)
{
    if (!m_channel)
        return false;
    if (!object || isDummy(object) || !written.insert(object.get()).second)
        return true;
    writeOneObject(object, true);
    for (const ClassBasePtr& r : object->references())
        if (r)
            writeWithReferences(r, written);
    return true;
}

bool ZoralProxy::writeObjectAttributes(const ClassBasePtr& object)
{
    std::set<const ClassBase*> written;
    return writeWithReferences(object, written);
}

bool ZoralProxy::writeObject(const ClassBasePtr& object)
{
    refreshObjects();
    const bool ok = writeObjectAttributes(object);
    refreshObjects();
    return ok;
}

void ZoralProxy::writeObjects(std::vector<ClassBasePtr> objects)
{
    try {
        refreshObjects();
        for (const ClassBasePtr& o : reachable(std::move(objects)))
            writeOneObject(o);
        refreshObjects();
    } catch (const TError& e) {
        const QString text = "Error when writing objects to analysis module\n" + e.message;
        if (m_failedWritesThrown > 0)
            throw TError(text);
        emit transmitError("ZORAL - Communication error", text);
    }
}

}  // namespace zoral::link
