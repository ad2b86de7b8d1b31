// xml_export.cpp — the class tree as XML: one class or pseudo class into "<name>.XML", the whole
// tree into "<base>.xml", or, in GUI mode, into the reply of the running command.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/platform/atomic_file.h"
#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"

namespace zoral {
namespace {

// Walks the class tree and writes it as indented XML, one line at a time, to an export file or, in
// GUI mode, to the reply. An entry routine selects a class or pseudo class; write_element and
// write_one descend from there, moving the tree's current node and returning to it. The tag
// routines assemble text in one shared XmlState, whose column and step give the indentation, and
// write_line sends it out. The file pointer in that state is borrowed from the entry routine's
// AtomicFile, so it is set before the first tag and cleared before that object goes.
struct XmlState {
    std::string line;  // the element being assembled
    int column = 1;    // where the next line starts (1-based)
    // Columns added for each open level: 0 at the start, 3 once a Class, PseudoClass or Kavro_IDL
    // tag opens in a file.
    int step = 0;
    // Not owned: it points into the AtomicFile given to open_export and is null outside an export
    // to a file.
    std::ostream* file = nullptr;
};

XmlState& xml()
{
    static XmlState s;
    return s;
}

bool gui() { return reply_gui_mode(); }

// Full precision, as short as reads back to the same double.
std::string number_text(double v)
{
    char buf[40];
    // 0.1 reads back at 15 digits and stays "0.1", while one third needs 16. Seventeen digits are
    // enough for any finite double, so the last pass needs no check; a NaN never compares equal
    // and simply leaves the loop with the last text.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    return buf;
}

void write_line()
{
    XmlState& s = xml();
    const std::string out = trim_right(s.line);  // long lines are written whole, never cut
    // GUI mode takes precedence over an open file; with neither, the line is dropped.
    if (gui()) {
        reply_write(out);
        reply_mark_written();
    } else if (s.file) {
        *s.file << out << '\n';
    }
    // IDL_XML_CLOSE_TAG takes an empty line to mean that no opening tag is waiting, so the text
    // must go even when nothing was written.
    s.line.clear();
}

void start_line(const std::string& head)
{
    XmlState& s = xml();
    // Column 4 gives three blanks; the max keeps a column below 1 from becoming a huge unsigned
    // count.
    s.line.assign(static_cast<size_t>(std::max(0, s.column - 1)), ' ');
    s.line += head;
}

// An attribute value as XML text: a default or an item word from a class-definition file may hold
// any character, and a bare quote, "<" or "&" would leave the document unreadable.
std::string xml_attribute_text(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    // One pass over the input, so the ampersand of an escape just added is not escaped again.
    // Single quotes can stay as they are because the callers put the value in double quotes.
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void add_attribute(std::string_view name, const std::string& value)
{
    xml().line += " " + std::string(name) + "=\"" + xml_attribute_text(trim_right(value)) + "\"";
}

struct Attr {
    std::string name, value;
};

void IDL_XML_OPEN_TAG(std::string_view element, const std::vector<Attr>& attributes)
{
    XmlState& s = xml();
    // In a file these elements restart the layout at the left margin, even a Class inside
    // Kavro_IDL. A Class then stands at column 1, its Attribute at 4 and that attribute's Default
    // at 7.
    if (!gui() && (element == "Class" || element == "PseudoClass" || element == "Kavro_IDL")) {
        s.column = 1;
        s.step = 3;
    }
    start_line("<" + std::string(element));
    for (const Attr& a : attributes)
        add_attribute(a.name, a.value);
    s.line += ">";
    // A Column has no content, so its opening tag stays in the line buffer and IDL_XML_CLOSE_TAG
    // puts the closing tag right behind it.
    if (element != "Column")
        write_line();
    s.column += s.step;
}

void IDL_XML_EMPTY_ELEMENT(std::string_view element, const std::vector<Attr>& attributes)
{
    start_line("<" + std::string(element));
    for (size_t i = 0; i < attributes.size(); ++i) {
        std::string value = trim_right(attributes[i].value);
        // Only the first attribute is given a blank in place of an empty value; later ones, such
        // as the Unit of a Default, may be written empty.
        if (i == 0 && value.empty())
            value = " ";
        xml().line += " " + attributes[i].name + "=\"" + xml_attribute_text(value) + "\"";
    }
    xml().line += "/>";
    write_line();
}

void IDL_XML_CLOSE_TAG(std::string_view element)
{
    XmlState& s = xml();
    // The step comes off before the tag is placed, so it lines up with its opening tag. After a
    // last pseudo class the column is 1 and the step still 3: closing Kavro_IDL would give -2, and
    // the max holds it at 1.
    s.column = std::max(1, s.column - s.step);
    const std::string tag = "</" + std::string(element) + ">";
    // A non-empty line is an opening tag that was held back, so the closing tag joins it instead
    // of starting a line of its own.
    if (trim_right(s.line).empty())
        start_line(tag);
    else
        s.line = trim_right(s.line) + tag;
    write_line();
    if (!gui() && element == "Class") {
        s.column = 1;
        s.step = 0;
    }
}

// The default field also carries two integer marker values that mean "no default". The comparison
// is made on the rounded number, so a real within half a unit of a marker counts as unset too.
bool default_is_set(double d)
{
    const long long v = std::llround(d);
    return v != kUnsetDefaultInt && v != kLeafMarkerInt;
}

void write_synonyms(std::string_view element, int node)
{
    const CLASS_NODE* n = idl_node(node);
    if (!n)
        return;
    std::string alias;
    if (element == "Class") {
        // Each call yields the next alias of the same name, and a nonzero result ends the list.
        while (IDL_NEXT_CLASS_ALIAS(n->name, alias) == 0)
            IDL_XML_EMPTY_ELEMENT("Synonym", {{"Name", alias}});
    } else if (element == "Function") {
        while (IDL_NEXT_FUNCTION_ALIAS(n->name, alias) == 0)
            IDL_XML_EMPTY_ELEMENT("Synonym", {{"Name", alias}});
    } else {
        // The alias lookup for members depends on the current node, so that node is saved, moved
        // to the attribute and restored; the callers go on from where they stood.
        const int here = idl_current();
        idl_go_to(node);  // the member alias table is that of the attribute's owner
        while (IDL_NEXT_MEMBER_ALIAS(n->name, alias) == 0)
            IDL_XML_EMPTY_ELEMENT("Synonym", {{"Name", alias}});
        idl_go_to(here);
    }
}

void write_element(std::string_view element, int& status, bool close, bool with_sisters);

// The members of the current node: functions as Function elements, the rest as Attribute.
void write_members()
{
    int st = 0;
    IDL_TO_CHILD(st);
    if (st != 0)
        return;
    std::string type;
    IDL_TYPE_NAME(type);
    int status = 0;
    // The walk over the sisters ends by stepping to the parent, which brings the tree back to the
    // node whose members were written. A member's status stays here: one of unknown type is left
    // out without failing its owner.
    write_element(type == "Function" ? "Function" : "Attribute", status, true, true);
}

void attribute_content(const std::string& type, const CLASS_NODE& n)
{
    const CLASS_NODE* first = idl_node(n.first_member);
    if (type == "Struct") {
        // This starts from the tree's current node, not from n, so the caller must be standing on
        // n here.
        write_members();
    } else if (type == "Integer" || type == "Real") {
        if (default_is_set(n.default_value))
            IDL_XML_EMPTY_ELEMENT("Default", {{"Value", number_text(n.default_value)}});
    } else if (type == "RealWithUnit") {
        const std::string unit = first ? first->name : std::string();
        // The unit is the name of the first member. It is written even without a default value, as
        // a Default element with Unit alone.
        if (default_is_set(n.default_value))
            IDL_XML_EMPTY_ELEMENT("Default", {{"Value", number_text(n.default_value)}, {"Unit", unit}});
        else if (!unit.empty())
            IDL_XML_EMPTY_ELEMENT("Default", {{"Unit", unit}});
    } else if (type == "String") {
        // The kind of the first member tells a file specification from a default text; a default
        // text gives no element here.
        if (default_is_set(n.default_value) && first && idl_type_name_of_kind(first->kind) != "DefaultStringValue") {
            if (first->name.empty()) {
                IDL_XML_EMPTY_ELEMENT("FileSpec", {});
            } else {
                // The text after the last dot is the extension: "*.dat" gives "dat", and so does a
                // plain "dat".
                const size_t dot = first->name.rfind('.');
                const std::string ext = dot == std::string::npos ? first->name : first->name.substr(dot + 1);
                IDL_XML_OPEN_TAG("FileSpec", {});
                IDL_XML_EMPTY_ELEMENT("Extension", {{"Value", ext}});
                IDL_XML_CLOSE_TAG("FileSpec");
            }
        }
    } else if (type == "Reference") {
        if (first) {
            IDL_XML_EMPTY_ELEMENT("TargetClass", {{"Name", first->name}});
            const std::string target = idl_type_name_of_kind(first->kind);
            // A blank target becomes a Default element without a value, an "all" target one with
            // the value "all"; other kinds get no Default.
            if (target == "TargetBlank")
                IDL_XML_EMPTY_ELEMENT("Default", {});
            else if (target == "TargetAll")
                IDL_XML_EMPTY_ELEMENT("Default", {{"Value", "all"}});
        }
    } else if (type == "Item") {
        for (const CLASS_NODE* c = first; c; c = idl_node(c->sister))
            IDL_XML_EMPTY_ELEMENT("Option", {{"Name", c->name}});
    } else if (type == "Table") {
        if (first) {
            std::string rows = first->name;
            // Strips leading blanks, so "  12" becomes "12"; a wholly blank name has no first
            // non-blank and is erased entirely.
            rows.erase(0, rows.find_first_not_of(' ') == std::string::npos ? rows.size() : rows.find_first_not_of(' '));
            IDL_XML_EMPTY_ELEMENT("Rows", {{"Count", rows}});
            // The first member holds the row count, so the columns begin with its sister.
            for (const CLASS_NODE* c = idl_node(first->sister); c; c = idl_node(c->sister)) {
                IDL_XML_OPEN_TAG("Column", {{"Type", c->name}});
                IDL_XML_CLOSE_TAG("Column");
            }
        }
    }
}

void write_one(std::string_view element, int& status, bool close)
{
    // Failure is assumed until the end, so the early returns for a missing node or an unknown type
    // report 1 without having written anything.
    status = 1;
    const int node = idl_current();
    const CLASS_NODE* n = idl_node(node);
    if (element == "PseudoClass") {
        std::string name;
        IDL_PSEUDO_CLASS_NAME(name);
        IDL_XML_OPEN_TAG("PseudoClass", {{"Name", name}});
        bool restart = true;
        std::string member;
        bool subclasses = false;
        while (IDL_PSEUDO_CLASS_NEXT_MEMBER(restart, member, subclasses) == 0)
            IDL_XML_EMPTY_ELEMENT("MemberClass", {{"Name", member}, {"Include_subclasses", subclasses ? "Yes" : "No"}});
        if (close)
            IDL_XML_CLOSE_TAG("PseudoClass");
        status = 0;
        return;
    }
    if (!n)
        return;
    const std::string type = idl_type_name_of_kind(n->kind);
    if (type == "UnknownType")
        return;
    if (element == "Class") {
        const CLASS_NODE* p = idl_node(n->parent);
        IDL_XML_OPEN_TAG("Class", {{"Name", n->name}, {"Parent", p ? p->name : "root"}});
        write_synonyms("Class", node);
        write_members();
        // The members were walked by moving the current node; the callers look for sisters from
        // this one.
        idl_go_to(node);
    } else if (element == "Function") {
        IDL_XML_OPEN_TAG("Function", {{"Name", n->name}});
        write_synonyms("Function", node);
        write_members();
        idl_go_to(node);
    } else if (element == "Attribute") {
        const CLASS_NODE* first = idl_node(n->first_member);
        // close is false when only the content is wanted, as for the element type of a sequence,
        // whose tag is already open.
        if (close || type == "Sequence") {
            std::vector<Attr> attrs{{"Name", n->name}, {"Type", type}};
            if (type == "Sequence") {
                attrs.push_back({"ElementType", first ? idl_type_name_of_kind(first->kind) : ""});
                // For a sequence the default field holds this number, not a default value.
                attrs.push_back({"ElementRequired", std::to_string(std::llround(n->default_value))});
            } else if (type == "RealWithUnit") {
                attrs.push_back({"Unit", first ? idl_type_name_of_kind(first->kind) : ""});
            }
            if (close)
                IDL_XML_OPEN_TAG("Attribute", attrs);
        }
        write_synonyms("Attribute", node);
        if (type == "Sequence") {
            if (first) {
                // The element type is a node of its own below the sequence. Its content goes
                // directly into the sequence's Attribute: a Real element with default 1.5 adds
                // just a Default line there.
                idl_go_to(first->number);
                int st = 0;
                write_element("Attribute", st, false, false);  // the element type: content only
            }
        } else {
            attribute_content(type, *n);
        }
        idl_go_to(node);
    }
    if (close)
        IDL_XML_CLOSE_TAG(element);
    status = 0;
}

void write_element(std::string_view element, int& status, bool close, bool with_sisters)
{
    write_one(element, status, close);
    if (!with_sisters || (element != "Attribute" && element != "Function"))
        return;
    while (true) {
        int st = 0;
        IDL_TO_SISTER(st);
        if (st != 0) {
            // The last sister is done, so the walk climbs back to the owner of the list.
            IDL_TO_PARENT(st);
            return;
        }
        std::string type;
        IDL_TYPE_NAME(type);
        int sister_status = 0;
        write_one(type == "Function" ? "Function" : element, sister_status, true);
        if (type == "Function")
            element = "Function";
    }
}

// Opens the export file; a file that cannot be created is reported, not fatal to the program.
bool open_export(AtomicFile& out, const std::string& name, std::string_view routine)
{
    std::string error;
    if (out.open(name, error) != 0) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Could not create file " + name + " (" + error + ")");
        return false;
    }
    xml().file = &out.stream();
    return true;
}

// Puts the export file in place; false after reporting why.
bool finish_export(AtomicFile& out, std::string_view routine)
{
    // Cleared before the commit, so no later line can reach a stream that is being closed.
    xml().file = nullptr;
    if (!out.is_open())
        return true;  // nothing was opened: the export went to the GUI
    std::string error;
    if (out.commit(error) == 0)
        return true;
    KAV_LSI_MESSAGE(routine, "FATAL", error);
    return false;
}

}  // namespace

void IDL_XML_MODULE(const std::string& name_in)
{
    constexpr std::string_view routine = "IDL_XML_MODULE";
    std::string name = name_in;
    // For an all-blank name the search gives npos, which the min turns into the whole length,
    // leaving an empty name.
    name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
    if (name.size() > 132)
        name.resize(132);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The cleaned name serves both the lookup and the file name: " Plate " is looked up as "plate"
    // and saved in "plate.XML".
    name = trim_right(name);
    bool found = false;
    std::string resolved;
    IDL_FIND_CLASS(name, found, resolved);
    const char* element = "Class";
    if (!found) {
        // Pseudo classes are tried only after the classes, so a class wins when both have the
        // name.
        if (IDL_SELECT_PSEUDO_CLASS(name) != 0) {
            KAV_LSI_MESSAGE(routine, "FATAL", "Class not found!");
            return;
        }
        element = "PseudoClass";
    }
    AtomicFile out;
    if (!gui() && !open_export(out, name + ".XML", routine))
        return;
    const int node = idl_current();
    int status = 0;
    write_element(element, status, true, false);
    idl_go_to(node);
    finish_export(out, routine);
}

void IDL_XML_ALL_CLASSES(const std::string& base_in)
{
    constexpr std::string_view routine = "IDL_XML_ALL_CLASSES";
    const std::string base = trim_right(base_in);
    AtomicFile out;
    if (!gui() && !open_export(out, base + ".xml", routine))
        return;
    IDL_XML_OPEN_TAG("Kavro_IDL", {});
    std::vector<std::string> classes, pseudo;
    int n = 0, m = 0;
    IDL_CLASS_NAMES(classes, n);
    bool complete = true;
    for (const std::string& c : classes) {
        bool found = false;
        std::string resolved;
        IDL_FIND_CLASS(c, found, resolved);
        int status = 0;
        write_element("Class", status, true, false);
        // One class that cannot be written ends the whole export; the pseudo classes and the
        // closing root tag are then skipped too.
        if (status != 0) {
            complete = false;
            break;
        }
    }
    if (complete) {
        IDL_PSEUDO_CLASS_NAMES(pseudo, m);
        for (const std::string& p : pseudo) {
            IDL_SELECT_PSEUDO_CLASS(p);
            int status = 0;
            write_element("PseudoClass", status, true, false);
            if (status != 0) {
                complete = false;
                break;
            }
        }
    }
    if (complete)
        IDL_XML_CLOSE_TAG("Kavro_IDL");
    // The commit is reached only for a complete tree. In GUI mode finish_export has no file to
    // place and returns true, and no message follows.
    if (complete && finish_export(out, routine)) {
        if (!gui()) {
            // Shown on the screen as well, not only in the log.
            lsi().display_threshold = 0;
            KAV_LSI_MESSAGE(routine, "INFORMATION",
                            "Definition of " + std::to_string(n) + " classes and " + std::to_string(m) +
                                " pseudo classes saved in file " + base + ".xml");
            lsi().display_threshold = 1;
        }
    }
    xml().file = nullptr;  // an incomplete export is dropped: an earlier file stays
}

// Also drops a half-assembled line. The stream is not closed here, since the state does not own
// it.
void idl_xml_reset() { xml() = XmlState{}; }

}  // namespace zoral
