// io_format.cpp — the registry of storage formats and the two registered prototypes.
#include "io_format.h"

#include <map>

#include "io_xml.h"

namespace {

std::map<std::string, EDI::IOGeneric*>& registry()
{
    static std::map<std::string, EDI::IOGeneric*> formats;
    return formats;
}

}  // namespace

EDI::IOGeneric::IOGeneric(const std::string& name) { registry()[name] = this; }

int EDI::IOGeneric::open(File& f)
{
    m_file = &f;
    return 0;
}

int EDI::IOGeneric::close() { return 0; }

EDI::IOGeneric* EDI::findFormat(const std::string& name)
{
    auto& formats = registry();
    auto it = formats.find(name);
    return it == formats.end() ? nullptr : it->second;
}

const std::string& EDI::IOHDF::errorText(int)
{
    static const std::string text = "unknown error";
    return text;
}

namespace {
// The prototypes live for the whole process; files use clones of them.
EDI::IOXML g_xml_prototype("XML");
EDI::IOHDF g_hdf_prototype("HDF");
}  // namespace
