// ZoralXml.cpp — copy and paste of mirror objects as XML: members in the attribute codec, Base64.
#include "TError.h"
#include "ZoralProxy.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include <deque>
#include <map>
#include <set>

using namespace zoral::values;

namespace zoral::link {

void ZoralProxy::objectsToXml(QDomElement parent, const QList<ClassBasePtr>& objects)
{
    QDomDocument document = parent.ownerDocument();
    std::deque<ClassBasePtr> work(objects.begin(), objects.end());
    std::set<const ClassBase*> written;
    while (!work.empty()) {
        const ClassBasePtr object = work.front();
        work.pop_front();
        if (!object || !written.insert(object.get()).second)
            continue;
        // What it refers to follows it at once, the last reference first.
        for (const ClassBasePtr& r : object->references())
            if (r)
                work.push_front(r);
        QDomElement element = document.createElement("object");
        element.setAttribute("name", QString::fromStdString(object->name()));
        element.setAttribute("type", QString::fromStdString(object->type()));
        for (int i = 0; i < object->memberCount(); ++i) {
            Buffer bytes;
            object->encodeMember(i, bytes);
            QDomElement attribute = document.createElement("attribute");
            attribute.setAttribute("name", QString::fromStdString(object->memberName(i)));
            attribute.setAttribute(
                "data", QString::fromLatin1(QByteArray(bytes.data(), static_cast<int>(bytes.size())).toBase64()));
            element.appendChild(attribute);
        }
        parent.appendChild(element);
    }
}

QList<ClassBasePtr> ZoralProxy::objectsFromXml(const QDomElement& root)
{
    QList<ClassBasePtr> result;
    // Each pasted object under the name it was copied with: references hold those names, also where
    // the object had to take a new one because the name was in use (a paste into the same project).
    std::map<std::string, ClassBasePtr> byCopiedName;
    PendingReferences pending;
    const QDomNodeList elements = root.elementsByTagName("object");
    for (int e = 0; e < elements.size(); ++e) {
        const QDomElement element = elements.at(e).toElement();
        const std::string copiedName = element.attribute("name").toStdString();
        std::string name = copiedName;
        const std::string type = element.attribute("type").toStdString();
        // Clipboard text is outside input: a name that is no object name must not reach a command;
        // it gets a generated one instead.
        if (!isValidObjectName(name))
            name.clear();
        if (!isValidObjectName(type))
            continue;
        ClassBasePtr object = createAnalysisObject(type, name, 0);
        if (!object)
            continue;
        m_objects[object->name()] = object;
        result.append(object);
        byCopiedName.emplace(copiedName, object);  // the first of equal names wins
        const QDomNodeList attributes = element.elementsByTagName("attribute");
        for (int a = 0; a < attributes.size(); ++a) {
            const QDomElement attribute = attributes.at(a).toElement();
            const QByteArray data = QByteArray::fromBase64(attribute.attribute("data").toLatin1());
            const int index = object->memberIndex(attribute.attribute("name").toStdString());
            if (index < 0)
                continue;
            object->decodeMember(index, data.constData(), data.constData() + data.size(), pending, DecodeContext{});
        }
    }
    for (DecodeContext& ref : pending) {
        if (ref.referencedName.empty() || !ref.owner)
            continue;
        const auto found = byCopiedName.find(ref.referencedName);
        if (found == byCopiedName.end())
            continue;
        ref.target = found->second;
        ref.owner->resolveReference(ref);
        result.removeAll(found->second);
    }
    return result;
}

}  // namespace zoral::link
