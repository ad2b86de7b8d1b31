// idl.h — the class-definition file: loading it at start-up and exporting classes as XML.
#pragma once
#include <string>

#include "base/platform/text_input.h"

namespace zoral {

// Reads the class-definition file into the class tree. status 0: loaded without any error;
// 1: an error was reported (the tree must not be used). Reports its own errors.
void IDL_LOAD(const std::string& path, int& status);
// The same for the file the caller has open under path: read from its start, not opened again.
void IDL_LOAD(const std::string& path, TextInputFile&& opened, int& status);

// The path of the class-definition file that IDL_LOAD read ("prg_config show idl_file").
const std::string& idl_file_path();

// "idl class_structure NAME": one class or pseudo class as XML, into "<name>.XML" in the working
// directory (name as typed, lower-cased) or, in GUI mode, into the reply. Reports "Class not found!".
void IDL_XML_MODULE(const std::string& name);

// "idl all_classes": the whole class tree into "<base>.xml" or, in GUI mode, into the reply.
void IDL_XML_ALL_CLASSES(const std::string& base);

// Forgets the export's indentation state (tests).
void idl_xml_reset();

}  // namespace zoral
