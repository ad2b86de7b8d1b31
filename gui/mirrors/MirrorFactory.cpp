// MirrorFactory.cpp — the object factory over the class tables.
#include "MirrorFactory.h"

#include "ZoralProxy.h"

using namespace zoral::link;

namespace zoral::mirrors {

ClassBasePtr createMirror(const std::string& type, const std::string& name, int mode)
{
    const ClassSpec* spec = findClassSpec(type);
    if (!spec)
        return nullptr;
    return std::make_shared<GeneratedObject>(*spec, mode, name, type);
}

void installMirrorFactory() { ZoralProxy::setObjectFactory(&createMirror); }

}  // namespace zoral::mirrors
