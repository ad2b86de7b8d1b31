// MirrorFactory.h — mirror objects by analysis type name, and its registration with the proxy.
#pragma once
#include "GeneratedObject.h"

namespace zoral::mirrors {

// Null (and no exception) for a type that has no mirror class.
link::ClassBasePtr createMirror(const std::string& type, const std::string& name, int mode);
// Makes createMirror the proxy's object factory.
void installMirrorFactory();

}  // namespace zoral::mirrors
