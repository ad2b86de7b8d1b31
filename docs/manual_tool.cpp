// manual_tool.cpp — builds the class and function chapters of the user manual and pulls its
// command-file examples out for the test suite.
//
//   zoral-manual-tool --idl zoral.idl --classes classes.ms --functions functions.ms --examples DIR
//                     [--text manual.ms ...] [--manual X.manual ...]
//
// The class-definition file is read with the program's own reader, so the manual lists exactly the
// classes, functions, attributes and defaults that zoral-analysis loads. Each class and function
// must have a hand-written block in one of the .manual files (a line ".CL name" or ".FN name" and
// the text up to the next such line); a class or function without one, a block for a name that is
// not defined and a name given two blocks fail the build with the file and line.
//
// Every code block ".Cs" ... ".Ce" of the manual is a command-file example, unless its first
// argument is "text". ".Cs NAME" continues the example NAME (the tutorial's steps make one run);
// without a name the block is an example of its own. Each example is written, with the manual's
// escapes undone, to DIR/NAME.kmd so that the tests can run it through zoral-analysis.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"

namespace fs = std::filesystem;
using namespace zoral;

namespace {

struct Block {
    std::string file;
    int line = 0;
    std::vector<std::string> text;  // the lines after the ".CL"/".FN" line
};

struct Texts {
    std::map<std::string, Block> classes, functions;
    std::vector<std::string> errors;
};

bool read_lines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// The first word after a request (".CL name" -> "name"), or empty.
std::string request_argument(const std::string& line, std::string_view request)
{
    if (line.compare(0, request.size(), request) != 0 || line.size() == request.size() ||
        (line[request.size()] != ' ' && line[request.size()] != '\t'))
        return {};
    std::istringstream words(line.substr(request.size()));
    std::string word;
    words >> word;
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    return word;
}

void read_manual_file(const std::string& path, Texts& texts)
{
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) {
        texts.errors.push_back(path + ": cannot be read (each .idl fragment has its .manual text beside it)");
        return;
    }
    Block* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = path + ":" + std::to_string(i + 1);
        const bool is_class = line.rfind(".CL", 0) == 0;
        const bool is_function = line.rfind(".FN", 0) == 0;
        if (is_class || is_function) {
            const std::string name = request_argument(line, is_class ? ".CL" : ".FN");
            if (name.empty()) {
                texts.errors.push_back(where + ": " + line.substr(0, 3) + " without a name");
                current = nullptr;
                continue;
            }
            auto& table = is_class ? texts.classes : texts.functions;
            if (const auto seen = table.find(name); seen != table.end()) {
                texts.errors.push_back(where + ": " + name + " already has its text at " + seen->second.file + ":" +
                                       std::to_string(seen->second.line));
                current = nullptr;
                continue;
            }
            current = &table[name];
            current->file = path;
            current->line = static_cast<int>(i + 1);
            continue;
        }
        if (current)
            current->text.push_back(line);
        else if (!line.empty() && line.rfind(".\\\"", 0) != 0)
            texts.errors.push_back(where + ": text before the first .CL or .FN line");
    }
}

// Text from the class-definition file, made safe for a troff line and a tbl cell.
std::string troff_text(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '@')
            out += "\\[at]";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string number_text(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

const char* unit_series(int kind)
{
    switch (kind) {
    case idl_kind::length:
        return "length";
    case idl_kind::frequency:
        return "frequency";
    case idl_kind::conductivity:
        return "conductivity";
    case idl_kind::voltage:
        return "voltage";
    default:
        return "";
    }
}

const CLASS_NODE& node(int number)
{
    static const CLASS_NODE none;
    const CLASS_NODE* n = idl_node(number);
    return n ? *n : none;
}

std::vector<int> members(int owner)
{
    std::vector<int> list;
    for (int m = node(owner).first_member; m != 0; m = node(m).sister)
        list.push_back(m);
    return list;
}

bool has_default(double value) { return value != kUnsetDefault && value != kLeafMarker; }

// One row of an attribute table: what the attribute is, its unit and its default.
struct Row {
    std::string name, type, unit, fallback;
    int depth = 0;
    bool composite = false;  // a structure: its members carry the defaults
    bool required = false;   // no default: the object is incomplete until it is given
};

void describe(int number, int depth, const std::string& name, std::vector<Row>& rows);

// The type, unit and default of a generic attribute (or of a sequence element).
void describe_value(int number, Row& row, std::vector<Row>& rows)
{
    const CLASS_NODE& n = node(number);
    const std::vector<int> below = members(number);
    // The class-definition reader leaves the default unset exactly where a value must be given;
    // item lists, tables and structures always have one (their size).
    row.required = n.default_value == kUnsetDefault;
    switch (n.kind) {
    case idl_kind::integer:
    case idl_kind::real:
        row.type = n.kind == idl_kind::integer ? "integer" : "real";
        if (has_default(n.default_value))
            row.fallback = number_text(n.default_value);
        break;
    case idl_kind::real_unit: {
        row.type = "real with unit";
        if (!below.empty()) {
            const CLASS_NODE& unit = node(below.front());
            row.unit = unit_series(unit.kind);
            if (has_default(n.default_value))
                row.fallback = number_text(n.default_value) + (unit.name.empty() ? "" : " " + unit.name);
            else if (!unit.name.empty())
                row.unit += " (" + unit.name + ")";
        }
        break;
    }
    case idl_kind::string:
        row.type = "text";
        if (!below.empty()) {
            const CLASS_NODE& value = node(below.front());
            if (value.kind == idl_kind::file_name)
                row.type = "file name";
            else if (value.kind == idl_kind::optional_file_name)
                row.type = "file name (optional)";
            // The default is the text itself (the class-definition reader refuses one in quotes).
            const std::string& text = value.name;
            row.fallback = text.find_first_not_of(' ') == std::string::npos ? "blank" : "\"" + text + "\"";
        }
        break;
    case idl_kind::reference:
        if (!below.empty()) {
            const CLASS_NODE& target = node(below.front());
            row.type = "reference to a " + target.name;
            if (target.kind == idl_kind::target_blank)
                row.type += ", may be blank";
            else if (target.kind == idl_kind::target_all)
                row.type += ", or all";
        } else {
            row.type = "reference";
        }
        break;
    case idl_kind::item: {
        row.type = "one of:";
        for (int item : below)
            row.type += " " + node(item).name;
        break;
    }
    case idl_kind::structure:
        row.type = "structure";
        row.composite = true;
        rows.push_back(row);
        for (int member : below)
            describe(member, row.depth + 1, node(member).name, rows);
        return;
    case idl_kind::table: {
        const int columns = static_cast<int>(below.size()) - 1;
        std::string rows_spec = below.empty() ? "*" : node(below.front()).name;
        while (!rows_spec.empty() && rows_spec.front() == ' ')
            rows_spec.erase(0, 1);
        row.type = "table of " + (rows_spec == "*" ? std::string("any number of") : rows_spec) + " rows, " +
                   std::to_string(columns) + (columns == 1 ? " column:" : " columns:");
        for (std::size_t c = 1; c < below.size(); ++c)
            row.type += " " + node(below[c]).name;
        break;
    }
    case idl_kind::sequence: {
        Row element{row.name, "", "", "", row.depth};
        std::vector<Row> inner;
        if (!below.empty())
            describe_value(below.front(), element, inner);
        if (!below.empty() && node(below.front()).kind == idl_kind::structure) {
            // A sequence of structures: the members follow, as below a structure.
            row.type = "sequence of structures";
            row.composite = true;
            rows.push_back(row);
            rows.insert(rows.end(), inner.begin() + 1, inner.end());
            return;
        }
        if (!inner.empty()) {
            row.type = "sequence of " + inner.front().type;
            row.unit = inner.front().unit;
            row.required = n.default_value != 0.0 && inner.front().required;  // at least one element
        } else {
            row.type = "sequence";
        }
        if (n.default_value == 0.0)
            row.type += ", may be empty";
        break;
    }
    default:
        row.type = idl_type_name_of_kind(n.kind);
        break;
    }
    rows.push_back(row);
}

void describe(int number, int depth, const std::string& name, std::vector<Row>& rows)
{
    Row row{name, "", "", "", depth};
    describe_value(number, row, rows);
}

void write_attribute_table(std::ostream& out, int owner, const char* what)
{
    std::vector<Row> rows;
    for (int member : members(owner)) {
        if (node(member).kind == idl_kind::function)
            break;  // the class's functions follow its attributes
        describe(member, 0, node(member).name, rows);
    }
    if (rows.empty()) {
        out << ".PP\n" << what << " has no attributes.\n";
        return;
    }
    // Set a size smaller, so that the longest attribute names fit beside the wrapped type text.
    out << ".ps -1\n.vs -1\n.na\n.TS\ntab(@);\nlfB lw(1.7i) lw(1.0i) l.\n"
        << "Attribute@Type@Unit@Default\n_\n";
    for (const Row& r : rows) {
        std::string indent;
        for (int d = 0; d < r.depth; ++d)
            indent += "\\0\\0";
        out << indent << troff_text(r.name) << "@T{\n"
            << troff_text(r.type) << "\nT}@" << (r.unit.empty() ? std::string() : "T{\n" + troff_text(r.unit) + "\nT}")
            << "@"
            << (r.composite  ? std::string()
                : r.required ? std::string("\\fIrequired\\fP")
                             : troff_text(r.fallback))
            << "\n";
    }
    out << ".TE\n.ad b\n.vs\n.ps\n";
}

std::string class_parent(int number)
{
    const int parent = node(number).parent;
    return parent == 0 ? "root" : node(parent).name;
}

// The class sections, then the function sections, each in the order of the class-definition file.
void write_class_sections(std::ostream& out, const std::vector<std::string>& classes, const Texts& texts)
{
    out << ".\\\" Generated from zoral.idl and the .manual texts beside its fragments; do not edit.\n";
    for (const std::string& name : classes) {
        bool found = false;
        std::string resolved;
        IDL_FIND_CLASS(name, found, resolved);
        const int number = idl_current();
        const Block& block = texts.classes.at(name);
        out << ".CL " << troff_text(name) << " " << troff_text(class_parent(number)) << "\n";
        write_attribute_table(out, number, "The class");
        out << ".\\\" " << block.file << ":" << block.line << "\n";
        for (const std::string& line : block.text)
            out << line << "\n";
    }
}

void write_function_sections(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& functions,
                             const Texts& texts)
{
    out << ".\\\" Generated from zoral.idl and the .manual texts beside its fragments; do not edit.\n";
    for (const auto& [name, class_name] : functions) {
        bool found = false;
        std::string owner, resolved;
        IDL_FIND_FUNCTION(name, owner, found, resolved);
        const int number = idl_current();
        const Block& block = texts.functions.at(name);
        out << ".FN " << troff_text(name) << " " << troff_text(class_name) << "\n";
        write_attribute_table(out, number, "The function");
        out << ".\\\" " << block.file << ":" << block.line << "\n";
        for (const std::string& line : block.text)
            out << line << "\n";
    }
}

// Writes a generated file beside its target and renames it over the target once complete.
bool write_generated(const std::string& path, const std::function<void(std::ostream&)>& body)
{
    std::ofstream out(path + ".part");
    body(out);
    out.close();
    std::error_code ec;
    if (out)
        fs::rename(path + ".part", path, ec);
    if (!out || ec) {
        std::cerr << path << ": cannot be written" << (ec ? ": " + ec.message() : std::string()) << "\n";
        return false;
    }
    return true;
}

// A code line as the reader typed it: the manual's escapes undone.
std::string plain_code(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char c = line[++i];
        if (c == 'e' || c == '\\')
            out += '\\';
        else if (c == '-')
            out += '-';
        else if (c == '&' || c == '%')
            ;
        else if (c == '(' && i + 2 < line.size()) {
            const std::string glyph = line.substr(i + 1, 2);
            i += 2;
            out += glyph == "dq" ? "\"" : glyph == "aq" ? "'" : glyph == "ti" ? "~" : glyph == "ha" ? "^" : "?";
        } else {
            out += '\\';
            out += c;
        }
    }
    return out;
}

// Collects the command-file examples of one source file.
// An unnamed example is named after its section (the class or function, else the file) and its
// number within it, so that its name stays when other sections gain examples.
void collect_examples(const std::string& path, const std::vector<std::string>& lines,
                      std::map<std::string, std::string>& examples, std::vector<std::string>& errors,
                      std::map<std::string, int>& unnamed)
{
    std::string current;
    bool inside = false, is_text = false;
    std::string section = fs::path(path).stem().string();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = path + ":" + std::to_string(i + 1);
        for (const char* request : {".CL", ".FN"})
            if (const std::string name = request_argument(line, request); !name.empty())
                section = name;
        if (line == ".Cs" || line.rfind(".Cs ", 0) == 0) {
            if (inside)
                errors.push_back(where + ": .Cs inside a code block");
            inside = true;
            const std::string name = request_argument(line, ".Cs");
            is_text = name == "text";
            if (name.empty())
                current = section + "_" + std::to_string(++unnamed[section]);
            else
                current = name;
            if (!is_text)
                examples[current];  // a block may be empty, its file still exists
            continue;
        }
        if (line == ".Ce") {
            if (!inside)
                errors.push_back(where + ": .Ce without .Cs");
            inside = false;
            continue;
        }
        if (!inside || is_text)
            continue;
        if (line.rfind(".", 0) == 0 || line.rfind("'", 0) == 0) {
            errors.push_back(where + ": a request inside a command-file example (write \\& before a leading dot)");
            continue;
        }
        examples[current] += plain_code(line) + "\n";
    }
    if (inside)
        errors.push_back(path + ": code block not closed by .Ce");
}

int usage()
{
    std::cerr << "usage: zoral-manual-tool --idl FILE --classes OUT --functions OUT --examples DIR"
                 " [--text FILE ...] [--manual FILE ...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string idl, class_file, function_file, examples_dir;
    std::vector<std::string> text_files, manual_files;
    std::vector<std::string>* list = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--idl" || arg == "--classes" || arg == "--functions" || arg == "--examples") && i + 1 < argc) {
            (arg == "--idl"         ? idl
             : arg == "--classes"   ? class_file
             : arg == "--functions" ? function_file
                                    : examples_dir) = argv[++i];
            list = nullptr;
        } else if (arg == "--text") {
            list = &text_files;
        } else if (arg == "--manual") {
            list = &manual_files;
        } else if (list) {
            list->push_back(arg);
        } else {
            return usage();
        }
    }
    if (idl.empty() || class_file.empty() || function_file.empty() || examples_dir.empty())
        return usage();

    int status = 0;
    IDL_LOAD(idl, status);
    if (status != 0) {
        std::cerr << idl << ": the class definitions could not be read\n";
        return 1;
    }

    Texts texts;
    for (const std::string& path : manual_files)
        read_manual_file(path, texts);

    std::vector<std::string> class_names, function_names;
    int count = 0;
    IDL_CLASS_NAMES(class_names, count);
    IDL_FUNCTION_NAMES(function_names, count);
    std::vector<std::string> classes;
    std::set<std::string> defined;
    for (const std::string& name : class_names) {
        if (name == "root")
            continue;
        classes.push_back(name);
        defined.insert("class " + name);
        if (!texts.classes.count(name))
            texts.errors.push_back("class " + name + " has no manual text: add a block \".CL " + name +
                                   "\" to the .manual file beside its .idl fragment");
    }
    std::vector<std::pair<std::string, std::string>> functions;
    for (const std::string& name : function_names) {
        bool found = false;
        std::string owner, resolved;
        IDL_FIND_FUNCTION(name, owner, found, resolved);
        functions.emplace_back(name, owner);
        defined.insert("function " + name);
        if (!texts.functions.count(name))
            texts.errors.push_back("function " + name + " has no manual text: add a block \".FN " + name +
                                   "\" to the .manual file beside its .idl fragment");
    }
    for (const auto& [name, block] : texts.classes)
        if (!defined.count("class " + name))
            texts.errors.push_back(block.file + ":" + std::to_string(block.line) + ": " + name + " is not a class of " +
                                   idl);
    for (const auto& [name, block] : texts.functions)
        if (!defined.count("function " + name))
            texts.errors.push_back(block.file + ":" + std::to_string(block.line) + ": " + name +
                                   " is not a function of " + idl);

    std::map<std::string, std::string> examples;
    std::map<std::string, int> unnamed;
    for (const std::string& path : text_files) {
        std::vector<std::string> lines;
        if (!read_lines(path, lines))
            texts.errors.push_back(path + ": cannot be read");
        collect_examples(path, lines, examples, texts.errors, unnamed);
    }
    for (const std::string& path : manual_files) {
        std::vector<std::string> lines;
        if (read_lines(path, lines))
            collect_examples(path, lines, examples, texts.errors, unnamed);
    }

    if (!texts.errors.empty()) {
        for (const std::string& e : texts.errors)
            std::cerr << e << "\n";
        return 1;
    }

    if (!write_generated(class_file, [&](std::ostream& out) { write_class_sections(out, classes, texts); }) ||
        !write_generated(function_file, [&](std::ostream& out) { write_function_sections(out, functions, texts); }))
        return 1;

    std::error_code ec;
    fs::remove_all(examples_dir, ec);
    fs::create_directories(examples_dir, ec);
    for (const auto& [name, text] : examples) {
        std::ofstream kmd(fs::path(examples_dir) / (name + ".kmd"));
        kmd << text;
        if (!kmd) {
            std::cerr << examples_dir << "/" << name << ".kmd: cannot be written\n";
            return 1;
        }
    }
    return 0;
}
