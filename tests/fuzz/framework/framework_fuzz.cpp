// framework_fuzz.cpp — fuzz targets of the class framework: the class-definition reader, and the
// object text parser with everything that reads its items (checker, object input, writer) and the
// binary attribute reader. An object written into memory must read back as it was: written again,
// it is the same text.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/object_input.h"
#include "framework/attributes/object_writer.h"
#include "framework/idl/idl.h"
#include "framework/oscheck/oscheck.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"

namespace {

std::string temp_path(const char* name) { return "/tmp/zoral_fuzz_" + std::to_string(::getpid()) + "_" + name; }

void write_file(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

#ifndef ZORAL_FUZZ_IDL
// A small class tree for the object-text target: every attribute kind once.
const char* kClasses =
    "class c root _ cc\n8\n"
    "n                               _ generic\ninteger                         _ 7\n"
    "len                             _ generic\nunit                            _ 0.5\nlength                          "
    "_ mm\n"
    "s                               _ struct\n2\nx                               _ generic\nreal\n"
    "y                               _ generic\nstring                          _ a\n"
    "q                               _ sequence\nstruct\n1\nv                               _ generic\ninteger\n"
    "t                               _ table\n2\n*\nstring\nreal\n"
    "m                               _ generic\nitem                            _ on off\n"
    "r                               _ generic\nreference                       _ c all\n"
    "o                               _ sequence _ 0\ngeneric\nreal\n";
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);  // reports are not what is looked at here
    return 0;
}

#ifdef ZORAL_FUZZ_IDL
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file of more than 500 classes stops the program by design; keep inputs below that.
    if (size > 4000)
        return 0;
    const std::string path = temp_path("in.idl");
    write_file(path, data, size);
    int status = 0;
    zoral::IDL_LOAD(path, status);
    if (status == 0) {
        zoral::IDL_XML_ALL_CLASSES(temp_path("all"));
    }
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool loaded = [] {
        const std::string path = temp_path("classes.idl");
        std::ofstream(path) << kClasses;
        int status = 0;
        zoral::IDL_LOAD(path, status);
        return status == 0;
    }();
    if (!loaded || size < 1)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    int flag = 1;
    switch (data[0] % 3) {
    case 0:
        zoral::PARSER("", body, "string", flag);
        break;
    case 1: {
        const std::string path = temp_path("in.kob");
        write_file(path, data + 1, size - 1);
        zoral::PARSER(path, std::nullopt, "file", flag);
        break;
    }
    default: {
        // The binary reader: a write request for one attribute of the class.
        zoral::ATTRIBUTE_TREE tree;
        int status = 0;
        zoral::OBJECT_STRUCTURE("c", zoral::att::tree_message, tree, status);
        zoral::OBJECT_STRUCTURE("c", zoral::att::tree_class, tree, status);
        tree.kind = zoral::att::tree_message;
        static const char* names[] = {"n", "len", "s", "q", "t", "m", "r", "o"};
        const std::string request = zoral::codec_record("set_object") + zoral::codec_record("obj") +
                                    zoral::codec_record(names[(size > 1 ? data[1] : 0) % 8]) + body;
        zoral::CHAN_VIEW_SET(request, 1);
        zoral::OBJECT_CHAN_INPUT("obj", tree, status);
        zoral::CHAN_VIEW_SET("", 0);  // the payload is used up: the next input is text again
        std::optional<std::string> text;
        zoral::OBJECT_TO_TEXT("obj", "c", tree, text);
        return 0;
    }
    }
    if (flag != 0)
        return 0;
    // Every object the text holds: checked, read into a tree and written back.
    std::string name;
    int status = 0;
    std::vector<std::string> written;
    for (int guard = 0; guard < 64; ++guard) {
        zoral::PARSER_NEXT_OBJECT_NAME(name, status);
        if (status != 0)  // the end of the list, told by the status: "end_of_storage" may be a name
            break;
        std::string class_name;
        zoral::PARSER_NEXT_WORD(class_name, status);
        int check = 0;
        zoral::OSCHECK_CONTEXT(name, class_name, true, 'O', check);
        zoral::PARSER_STEP_BACK();
        zoral::ATTRIBUTE_TREE tree;
        zoral::OBJECT_STRUCTURE("c", zoral::att::tree_class, tree, status);
        tree.kind = zoral::att::tree_message;
        zoral::OBJECT_INPUT(name, tree, status);
        std::optional<std::string> text;
        if (zoral::OBJECT_TO_TEXT(name, "c", tree, text) == 0)  // else refused, with the reason
            written.push_back(text.value_or(""));
        bool found = false;
        zoral::PARSER_FIND_OBJECT(name, found);
    }
    // What was written in memory reads back as it was: the same text when written again.
    for (const std::string& text : written) {
        zoral::PARSER("", text, "string", flag);
        std::string again_name;
        zoral::PARSER_NEXT_OBJECT_NAME(again_name, status);
        zoral::ATTRIBUTE_TREE tree;
        zoral::OBJECT_STRUCTURE("c", zoral::att::tree_class, tree, status);
        tree.kind = zoral::att::tree_message;
        if (flag == 0 && status == 0) {
            zoral::PARSER_STEP_BACK();
            zoral::OBJECT_INPUT(again_name, tree, status);
        }
        std::optional<std::string> again;
        if (flag != 0 || status != 0 || zoral::OBJECT_TO_TEXT(again_name, "c", tree, again) != 0 || again != text) {
            std::fprintf(stderr, "The object text written does not read back as it was:\n%s\n---- written again:\n%s\n",
                         text.c_str(), again.value_or("(refused)").c_str());
            __builtin_trap();
        }
    }
    return 0;
}
#endif
