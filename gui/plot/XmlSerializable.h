// XmlSerializable.h — a window that can write itself into the project's window list and be
// rebuilt from that element.
#pragma once
#include <QDomElement>

namespace zoral::plot {

class XmlSerializable {
public:
    virtual ~XmlSerializable() = default;
    virtual QDomElement toXml() = 0;
    virtual bool fromXml(const QDomElement& element) = 0;
};

}  // namespace zoral::plot
