// idl_test.cpp — the class-definition file: scanner tokens, reader errors, class tree, XML export.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "base/report/reply_port.h"
#include "framework/idl/class_tree.h"
#include "framework/idl/idl.h"
#include "framework/idl/idl_scanner.h"
#include "test_support.h"

namespace zoral {
namespace {

using test::load_idl_text;

// Pads a member name to the 32-column name field so that "_" lands in column 33.
std::string field(const std::string& name, const std::string& rest = "")
{
    std::string line = name;
    line.resize(32, ' ');
    return rest.empty() ? name + "\n" : line + rest + "\n";
}

struct TokenCase {
    std::string text, kind;
};

TEST(IdlScanner, TokenKindsOfAnItemLine)
{
    const std::string path =
        test::write_temp_file("tokens.idl", field("item", "_ S/m horn_profile mm -3 1.5 7 3x info 2e3"));
    IDL_SET_FILE(path);
    idl_token() = IdlTokenState{};
    const TokenCase expected[] = {
        {"item", "item"},
        {"_", "_"},
        {"S/m", "string_unitid"},
        {"horn_profile", "string_name"},
        {"mm", "string_name_unitid"},
        {"-3", "number_int"},
        {"1.5", "number_dp"},
        {"7", "number_int_nonneg"},
        {"3x", "string_any"},
        {"info", "string_name_unitid"},
        {"2e3", "number_dp"},
        {"_end_of_item_list", "_end_of_item_list"},
    };
    for (const TokenCase& c : expected) {
        SCOPED_TRACE(c.text);
        IDL_NEXT_TOKEN();
        EXPECT_EQ(idl_token().text, c.text);
        EXPECT_EQ(idl_token().kind, c.kind);
    }
    EXPECT_EQ(idl_token().int_value, 7);
    IDL_NEXT_TOKEN();
    EXPECT_EQ(idl_token().end_of_file, 1);
    EXPECT_EQ(idl_token().kind, "");
    EXPECT_EQ(idl_token().text, "_end_of_item_list");  // the last token read is kept
}

// How each line class is cut into tokens.
TEST(IdlScanner, LineClassesGiveTheirTokens)
{
    const std::string text = std::string("class a b c d\n") +  // 4th word dropped
                             "class m b [M]\n" +               // [M] kept
                             "function f c _ x y ! z\n" +      // args up to "!"
                             "\n" + field("", "_ ignored") +   // blank name field: no token
                             field("integer", "_") +           // blank word after "_"
                             field("reference", "_ tgt blank more") + field("name", "_ !comment") +
                             field("two words", "_ w1 w2");
    const std::string path = test::write_temp_file("lines.idl", text);
    IDL_SET_FILE(path);
    idl_token() = IdlTokenState{};
    const std::vector<std::string> expected = {
        "class",   "a", "b", "class",     "m", "b",   "[M]",   "function", "f",         "c", "_",  "x", "y",
        "integer", "_", "",  "reference", "_", "tgt", "blank", "name",     "two words", "_", "w1", "w2"};
    for (const std::string& e : expected) {
        SCOPED_TRACE(e);
        IDL_NEXT_TOKEN();
        ASSERT_EQ(idl_token().end_of_file, 0);
        EXPECT_EQ(idl_token().text, e);
    }
    IDL_NEXT_TOKEN();
    EXPECT_EQ(idl_token().end_of_file, 1);
}

TEST(IdlReader, FixtureBuildsTheClassTree)
{
    ASSERT_EQ(test::load_fixture_idl(), 0);
    bool found = false;
    std::string resolved;
    IDL_FIND_CLASS("tobj", found, resolved);
    EXPECT_TRUE(found);
    EXPECT_EQ(resolved, "test_obj");
    std::string name;
    int kind = 99;
    IDL_GET_NAME(name);
    IDL_GET_KIND(kind);
    EXPECT_EQ(name, "test_obj");
    EXPECT_EQ(kind, -1);  // one direct subclass
    IDL_FIND_CLASS("nosuch", found, resolved);
    EXPECT_FALSE(found);
    EXPECT_EQ(resolved, "");

    IDL_FIND_CLASS("root", found, resolved);
    IDL_GET_KIND(kind);
    EXPECT_EQ(kind, 0);
    std::string type;
    IDL_TYPE_NAME(type);
    EXPECT_EQ(type, "Class");

    bool compatible = false;
    IDL_CLASS_COMPATIBLE("test_obj", "sub_obj", compatible);
    EXPECT_TRUE(compatible);
    IDL_CLASS_COMPATIBLE("sub_obj", "test_obj", compatible);
    EXPECT_FALSE(compatible);

    // Members and their kinds; members are not inherited.
    IDL_FIND_CLASS("test_obj", found, resolved);
    int st = 0;
    IDL_TO_CHILD(st);
    int not_found = 1, position = 0;
    IDL_FIND_ATTRIBUTE("len", kind, not_found, resolved, false, &position);
    EXPECT_EQ(not_found, 0);
    EXPECT_EQ(kind, idl_kind::real_unit);
    EXPECT_EQ(position, 3);
    double d = 0;
    IDL_GET_DEFAULT(d);
    EXPECT_EQ(d, 0.5);
    IDL_TO_CHILD(st);
    IDL_GET_NAME(name);
    IDL_GET_KIND(kind);
    EXPECT_EQ(name, "mm");
    EXPECT_EQ(kind, idl_kind::length);
    IDL_FIND_CLASS("sub_obj", found, resolved);
    IDL_TO_CHILD(st);
    IDL_FIND_ATTRIBUTE("n", kind, not_found, resolved);
    EXPECT_EQ(not_found, 1);
    IDL_FIND_ATTRIBUTE("target", kind, not_found, resolved);
    EXPECT_EQ(kind, idl_kind::reference);
    IDL_GET_DEFAULT(d);
    EXPECT_EQ(d, 1.0);  // "blank" given
    int index = 0;
    IDL_GET_INDEX(index);
    IDL_TYPE_KIND_OF(index, kind);
    EXPECT_EQ(kind, idl_kind::target_blank);
}

TEST(IdlReader, DefaultsRoundHalfAwayFromZero)
{
    ASSERT_EQ(load_idl_text("class c root\n2\n" + field("a", "_ generic") + field("real", "_ 2.5") +
                            field("b", "_ generic") + field("real", "_ -2.5")),
              0);
    bool found = false;
    std::string resolved;
    int st = 0, kind = 0, nf = 0, v = 0;
    IDL_FIND_CLASS("c", found, resolved);
    IDL_TO_CHILD(st);
    IDL_FIND_ATTRIBUTE("a", kind, nf, resolved);
    IDL_GET_DEFAULT_INT(v);
    EXPECT_EQ(v, 3);
    IDL_FIND_ATTRIBUTE("b", kind, nf, resolved);
    IDL_GET_DEFAULT_INT(v);
    EXPECT_EQ(v, -3);
}

TEST(IdlReader, MemberShapes)
{
    const std::string text = "class c root\n5\n" + field("f", "_ generic _ file") + field("string", "_ data.dat") +
                             field("g", "_ generic _ file") + field("string") + field("units", "_ generic") +
                             field("item", "_ length_... other") + field("t2", "_ table") + "2\nany\nreal\nreal\n" +
                             field("t4", "_ table") + "1\n4\ninteger\n";
    std::string reports;
    ASSERT_EQ(load_idl_text(text, &reports), 0) << reports;
    bool found = false;
    std::string resolved, name;
    int st = 0, kind = 0, nf = 0, v = 0;
    auto to_member = [&](const char* member) {
        IDL_FIND_CLASS("c", found, resolved);
        IDL_TO_CHILD(st);
        IDL_FIND_ATTRIBUTE(member, kind, nf, resolved);
        ASSERT_EQ(nf, 0) << member;
    };
    to_member("f");
    IDL_TO_CHILD(st);
    IDL_GET_KIND(kind);
    EXPECT_EQ(kind, idl_kind::file_name);
    to_member("g");
    IDL_TO_CHILD(st);
    EXPECT_EQ(st, 1);  // no default: the file mark leaves no trace

    to_member("units");
    EXPECT_EQ(kind, idl_kind::item);
    IDL_GET_DEFAULT_INT(v);
    std::vector<std::string> items;
    IDL_TO_CHILD(st);
    while (st == 0) {
        IDL_GET_NAME(name);
        items.push_back(name);
        IDL_TO_SISTER(st);
    }
    EXPECT_EQ(static_cast<int>(items.size()), v);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), "m");
    EXPECT_EQ(items.back(), "other");  // the word after the series is an item of its own

    to_member("t2");
    IDL_GET_DEFAULT_INT(v);
    EXPECT_EQ(v, 3);
    std::vector<std::string> columns;
    IDL_TO_CHILD(st);
    while (st == 0) {
        IDL_GET_NAME(name);
        columns.push_back(name);
        IDL_TO_SISTER(st);
    }
    EXPECT_EQ(columns, (std::vector<std::string>{"*", "real", "real"}));
    to_member("t4");
    IDL_TO_CHILD(st);
    IDL_GET_NAME(name);
    EXPECT_EQ(name, "    4");
}

TEST(IdlReader, EmptyFileHasOnlyTheRoot)
{
    ASSERT_EQ(load_idl_text(""), 0);
    std::vector<std::string> names;
    int count = 0;
    IDL_CLASS_NAMES(names, count);
    EXPECT_EQ(names, std::vector<std::string>{"root"});
}

struct ErrorCase {
    const char* what;
    std::string text, report;
};

TEST(IdlReader, SyntaxErrorsAreReportedWithTheirLine)
{
    const ErrorCase cases[] = {
        {"missing parent", "class test_obj\n3\n",
         "IDL File -Illegal or missing parent identifier in or before line    2"},
        {"metaclass members", "class m root [M]\n1\n" + field("a", "_ generic") + field("real"),
         "IDL File -Metaclass must have 0 members in or before line    2"},
        {"duplicate member",
         "class c root\n2\n" + field("a", "_ generic") + field("real") + field("a", "_ generic") + field("real"),
         "Dupplicate attribute names on same level!"},
        {"decimal integer default", "class c root\n1\n" + field("a", "_ generic") + field("integer", "_ 1.5"),
         "Illegal default integer value"},
        {"sequence zero spec 1", "class c root\n1\n" + field("s", "_ sequence _ 1") + "generic\nreal\n",
         "Illegal default integer value"},
        {"undefined parent", "class c nosuch\n0\n", "IDL File -Can't find parent of class c"},
        {"function named like an attribute",
         "class c root\n1\n" + field("a", "_ generic") + field("real") + "function a c\n0\n",
         "Dupplicate attribute names on same level!"},
        {"stray word", "hello\n", "Missing class or function spec."},
        {"empty item list", "class c root\n1\n" + field("a", "_ generic") + field("item", "_"), "Missing item list"},
        {"unknown pseudo member", "pseudo_class p\n1\nnosuch\n", "Pseudo class p: Class nosuch not found!"},
        {"members cut by end of file", "class c root\n2\n" + field("a", "_ generic") + field("real"),
         "EOF reached while parsing members"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reports;
        EXPECT_EQ(load_idl_text(c.text, &reports), 1);
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
    }
}

// Each malformed construct gives exactly one report, whole as the console shows it: the reader's
// text, the line last read (a file's first line counts as line 1, the end of the file as its last
// line) and the closing blank line; a text too long for one console line goes on in a second.
TEST(IdlReader, MalformedDefinitionsGiveTheirWholeReport)
{
    const std::string member = field("a", "_ generic");
    const auto report = [](const std::string& text, int line) {
        std::string number = std::to_string(line);
        number.insert(0, 4 - number.size(), ' ');
        return " ERROR: IDL File -" + text + " in or before line " + number + "\n \n";
    };
    const ErrorCase cases[] = {
        {"stray word", "hello\n", report("Missing class or function spec.", 1)},
        {"class without name", "class\n", report("Illegal or missing class identifier", 1)},
        {"class named by a number", "class 12 root\n0\n", report("Illegal or missing class identifier", 1)},
        {"class without parent", "class a\n0\n", report("Illegal or missing parent identifier", 2)},
        {"alias list ended by a non-name", "class a root _ b 1x\n0\n", report("Illegal no. of class members spec.", 1)},
        {"class count missing", "class a root\n", report("Illegal no. of class members spec.", 1)},
        {"metaclass with members", "class m root [M]\n1\n" + member + field("real"),
         report("Metaclass must have 0 members", 2)},
        {"function without name", "function\n", report("Illegal or missing func. identifier", 1)},
        {"function without class", "function f\n0\n", report("Illegal or missing class identifier", 2)},
        {"function count after aliases", "class c root\n0\nfunction f c _ g 7x\n0\n",
         report("Illegal no. of function arguments", 3)},
        // 75 characters after " ERROR: ": the line number goes on the next line.
        {"pseudo class without name", "pseudo_class\n",
         " ERROR: IDL File -Illegal or missing psudo_class identifier in or before line\n 1\n \n"},
        {"pseudo class synonym not a name", "pseudo_class p\n_\n9x\n1\nc\n",
         report("Illegal pseudo_class synonym spec.", 3)},
        {"pseudo class member a keyword", "pseudo_class p\n1\nclass\n",
         report("Illegal pseudo-class members spec.", 3)},
        {"member named by a number", "class c root\n1\n" + field("9", "_ generic") + field("real"),
         report("Illegal attribute identifier", 3)},
        {"member aliases then no type", "class c root\n1\n" + field("a", "_ b c") + field("real"),
         report("Illegal attribute type", 4)},
        {"members cut by the end", "class c root\n2\n" + member + field("real"),
         report("EOF reached while parsing members", 4)},
        {"generic type missing", "class c root\n1\n" + member, report("Missing generic type", 3)},
        {"generic spec missing", "class c root\n1\n" + field("a", "_ generic _"), report("Missing specs.", 3)},
        {"integer default blank", "class c root\n1\n" + member + field("integer", "_"),
         report("Illegal default integer value", 4)},
        {"real default a word", "class c root\n1\n" + member + field("real", "_ abc"),
         report("Illegal default real value", 4)},
        {"string default a number", "class c root\n1\n" + member + field("string", "_ 12"),
         report("Illegal default string value", 4)},
        // The reader takes the word as it stands: quotes would be part of the default, which an
        // object file could not hold.
        {"string default in double quotes", "class c root\n1\n" + member + field("string", "_ \"a.osm\""),
         report("Illegal default string value", 4)},
        {"string default a keyword", "class c root\n1\n" + member + field("string", "_ table"),
         report("Illegal default string value", 4)},
        {"reference at the end", "class c root\n1\n" + member + "reference\n", report("Missing target spec.", 4)},
        {"reference without marker", "class c root\n1\n" + member + "reference\nx\n", report("Missing \"_\"", 5)},
        {"reference target at the end", "class c root\n1\n" + member + field("reference", "_"),
         report("Missing target spec.", 4)},
        {"reference target a number", "class c root\n1\n" + member + field("reference", "_ 12"),
         report("Illegal or missing ref. class name", 4)},
        {"unit series missing", "class c root\n1\n" + member + field("unit"), report("Missing unit type spec.", 4)},
        {"unit series unknown", "class c root\n1\n" + member + field("unit") + field("mass"),
         report("Illegal or missing unit type spec.", 5)},
        {"unit default a number", "class c root\n1\n" + member + field("unit") + field("length", "_ 12"),
         report("Illegal or missing unit spec.", 5)},
        {"item without marker", "class c root\n1\n" + member + "item\n", report("Missing \"_\"", 4)},
        {"struct count zero", "class c root\n1\n" + field("s", "_ struct") + "0\n",
         report("Illegal spec. of no. of struct memb.", 4)},
        {"struct count missing", "class c root\n1\n" + field("s", "_ struct"),
         report("Missing no. of struct memb. spec.", 3)},
        {"sequence zero spec missing", "class c root\n1\n" + field("q", "_ sequence _"),
         report("Missing zero-spec.", 3)},
        {"sequence element missing", "class c root\n1\n" + field("q", "_ sequence"),
         report("Missing attribute type", 3)},
        {"sequence element a sequence", "class c root\n1\n" + field("q", "_ sequence") + "sequence\n",
         report("Illegal member specification", 4)},
        {"table default a word", "class c root\n1\n" + field("t", "_ table _ x") + "1\n*\nreal\n",
         report("Default spec. for table!", 3)},
        {"table columns a word", "class c root\n1\n" + field("t", "_ table") + "x\n*\nreal\n",
         report("Incorrect no. of columns!", 4)},
        {"table rows negative", "class c root\n1\n" + field("t", "_ table") + "1\n-4\nreal\n",
         report("Incorrect spec of ROWS!", 5)},
        {"table column type unknown", "class c root\n1\n" + field("t", "_ table") + "2\n3\nreal\nbogus\n",
         report("Illegal column type!", 7)},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reports;
        EXPECT_EQ(load_idl_text(c.text, &reports), 1);
        EXPECT_EQ(reports, c.report);
    }
}

// What the reader accepts around the places that have their own messages.
TEST(IdlReader, AliasesAndMarkersThatLoad)
{
    const std::string text = "class c root _ cc ccc\n2\n" + field("a", "_ b generic") + field("real", "_ 2") +
                             field("r", "_ generic") + field("reference", "_ struct all") +
                             "function f c _ g h\n0\npseudo_class p\n_\ns1\ns2\n1\nc +\n";
    std::string reports;
    ASSERT_EQ(load_idl_text(text, &reports), 0) << reports;
    bool found = false;
    std::string resolved, class_name;
    IDL_FIND_CLASS("ccc", found, resolved);
    EXPECT_TRUE(found);
    EXPECT_EQ(resolved, "c");
    std::vector<std::string> synonyms;
    for (std::string alias; IDL_NEXT_CLASS_ALIAS("p", alias) == 0;)
        synonyms.push_back(alias);
    EXPECT_EQ(synonyms, (std::vector<std::string>{"s1", "s2"}));
    IDL_FIND_FUNCTION("h", class_name, found, resolved);
    EXPECT_TRUE(found);
    EXPECT_EQ(resolved, "f");
    EXPECT_EQ(class_name, "c");
    IDL_FIND_CLASS("c", found, resolved);
    int st = 0, kind = 0, not_found = 1;
    IDL_TO_CHILD(st);
    IDL_FIND_ATTRIBUTE("b", kind, not_found, resolved);  // the member's alias
    EXPECT_EQ(not_found, 0);
    EXPECT_EQ(resolved, "a");
    EXPECT_EQ(kind, idl_kind::real);
    IDL_FIND_ATTRIBUTE("r", kind, not_found, resolved);
    EXPECT_EQ(kind, idl_kind::reference);
    double d = 0;
    IDL_GET_DEFAULT(d);
    EXPECT_EQ(d, 1.0);  // "all" given
    IDL_TO_CHILD(st);
    std::string name;
    IDL_GET_NAME(name);
    EXPECT_EQ(name, "struct");  // a keyword is an identifier, so a class name here
}

TEST(IdlReader, PseudoClassesAndCompatibility)
{
    const std::string text =
        "class a root\n0\nclass b a\n0\nclass c root\n0\n"
        "pseudo_class p\n2\na +\nc\n";
    ASSERT_EQ(load_idl_text(text), 0);
    bool r = false;
    IDL_CLASS_COMPATIBLE("p", "b", r);
    EXPECT_TRUE(r);  // a descendant of a member with "+"
    IDL_CLASS_COMPATIBLE("p", "c", r);
    EXPECT_TRUE(r);
    IDL_CLASS_COMPATIBLE("p", "nosuch", r);
    EXPECT_FALSE(r);
    ASSERT_EQ(IDL_SELECT_PSEUDO_CLASS("p"), 0);
    bool restart = true, sub = false;
    std::string m;
    EXPECT_EQ(IDL_PSEUDO_CLASS_NEXT_MEMBER(restart, m, sub), 0);
    EXPECT_EQ(m, "a");
    EXPECT_TRUE(sub);
    EXPECT_EQ(IDL_PSEUDO_CLASS_NEXT_MEMBER(restart, m, sub), 0);
    EXPECT_EQ(m, "c");
    EXPECT_FALSE(sub);
    EXPECT_EQ(IDL_PSEUDO_CLASS_NEXT_MEMBER(restart, m, sub), 1);
    EXPECT_TRUE(restart);
}

TEST(IdlReaderDeathTest, MoreThan500ClassesStopsWithAReport)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "class c" + std::to_string(i) + " root\n0\n";
    const std::string path = test::write_temp_file("big.idl", text);
    EXPECT_EXIT(
        {
            int status = 0;
            IDL_LOAD(path, status);
        },
        ::testing::ExitedWithCode(1), "");
}

// The function table's limit: the report goes to standard output, here sent on to the checked stream.
TEST(IdlReaderDeathTest, MoreThan500FunctionsStopsWithAReport)
{
    std::string text = "class c root\n0\n";
    for (int i = 0; i < 501; ++i)
        text += "function f" + std::to_string(i) + " c\n0\n";
    const std::string path = test::write_temp_file("functions.idl", text);
    EXPECT_EXIT(
        {
            ::dup2(2, 1);
            int status = 0;
            IDL_LOAD(path, status);
        },
        ::testing::ExitedWithCode(1), "More than 500 functions in the IDL file");
}

TEST(IdlReader, ProjectFragmentsLoad)
{
    int status = -1;
    const std::string path = std::string(ZORAL_BIN_DIR) + "/zoral.idl";  // every family's fragment
    std::string reports = test::reports_of([&] { IDL_LOAD(path, status); });
    EXPECT_EQ(status, 0) << reports;
    bool found = false;
    std::string resolved, class_name;
    IDL_FIND_FUNCTION("get_coor_sys", class_name, found, resolved);
    EXPECT_TRUE(found);
    EXPECT_EQ(class_name, "coor_sys");
    IDL_FIND_CLASS("frequency_range", found, resolved);
    EXPECT_TRUE(found);
}

// Captures what the export writes into the GUI reply.
struct GuiReply {
    std::string bytes;
    bool written = false;
    GuiReply()
    {
        set_reply_port({[] { return true; },
                        [this](std::string_view b) {
                            bytes += b;
                            return 0;
                        },
                        [this] { written = true; }});
    }
    ~GuiReply() { set_reply_port({}); }
};

class XmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(test::load_fixture_idl(), 0);
        idl_xml_reset();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(test::temp_dir());
    }
    void TearDown() override { std::filesystem::current_path(old_); }
    std::filesystem::path old_;
};

TEST_F(XmlExport, GuiReplyHoldsTheLinesBackToBack)
{
    GuiReply reply;
    IDL_XML_MODULE("sub_obj");
    EXPECT_EQ(reply.bytes,
              "<Class Name=\"sub_obj\" Parent=\"test_obj\"><Attribute Name=\"target\" "
              "Type=\"Reference\"><TargetClass Name=\"test_obj\"/><Default/></Attribute></Class>");
    EXPECT_TRUE(reply.written);
    EXPECT_FALSE(std::filesystem::exists("sub_obj.XML"));
}

TEST_F(XmlExport, ClassFileIsNamedAsTyped)
{
    test::reports_of([] { IDL_XML_MODULE("TOBJ"); });
    const std::string xml = test::read_file("tobj.XML");
    EXPECT_EQ(xml,
              "<Class Name=\"test_obj\" Parent=\"root\">\n"
              "   <Synonym Name=\"tobj\"/>\n"
              "   <Attribute Name=\"n\" Type=\"Integer\">\n"
              "      <Default Value=\"7\"/>\n"
              "   </Attribute>\n"
              "   <Attribute Name=\"r\" Type=\"Real\">\n"
              "   </Attribute>\n"
              "   <Attribute Name=\"len\" Type=\"RealWithUnit\" Unit=\"Length\">\n"
              "      <Default Value=\"0.5\" Unit=\"mm\"/>\n"
              "   </Attribute>\n"
              "</Class>\n");
}

TEST_F(XmlExport, WholeTreeAndUnknownClass)
{
    const std::string reports = test::reports_of([] { IDL_XML_ALL_CLASSES("zoral"); });
    EXPECT_NE(reports.find("Definition of 3 classes and 0 pseudo classes saved in file zoral.xml"), std::string::npos)
        << reports;
    const std::string xml = test::read_file("zoral.xml");
    EXPECT_EQ(xml.rfind("<Kavro_IDL>\n", 0), 0u);
    EXPECT_NE(xml.find("<Class Name=\"root\" Parent=\"root\">\n</Class>\n</Kavro_IDL>\n"), std::string::npos) << xml;

    const std::string missing = test::reports_of([] { IDL_XML_MODULE("nosuch"); });
    EXPECT_NE(missing.find("Class not found!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("nosuch.XML"));
}

TEST_F(XmlExport, EveryMemberKindAndLongLinesWhole)
{
    // Two long class names make an XML line of more than 200 characters.
    const std::string parent(100, 'a'), child(100, 'b');  // lines of the file hold 256 characters
    const std::string text = "class k root\n5\n" + field("q", "_ sequence _ 0") + "struct\n1\n" +
                             field("v", "_ generic") + field("unit") + field("frequency", "_ GHz") +
                             field("t", "_ table") + "2\n4\nstring\nreal\n" + field("m", "_ generic") +
                             field("item", "_ on off") + field("f", "_ generic _ file") + field("string", "_ a.dat") +
                             field("w", "_ sequence") + "generic\n" + field("real") + "pseudo_class p\n1\nk +\nclass " +
                             parent + " root\n0\nclass " + child + " " + parent + "\n0\n";
    std::string reports;
    ASSERT_EQ(test::load_idl_text(text, &reports), 0) << reports;
    idl_xml_reset();
    test::reports_of([] { IDL_XML_MODULE("k"); });
    const std::string xml = test::read_file("k.XML");
    EXPECT_NE(xml.find("   <Attribute Name=\"q\" Type=\"Sequence\" ElementType=\"Struct\" ElementRequired=\"0\">\n"
                       "      <Attribute Name=\"v\" Type=\"RealWithUnit\" Unit=\"Frequency\">\n"
                       "         <Default Unit=\"GHz\"/>\n"
                       "      </Attribute>\n"
                       "   </Attribute>\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("   <Attribute Name=\"t\" Type=\"Table\">\n      <Rows Count=\"4\"/>\n"
                       "      <Column Type=\"string\"></Column>\n      <Column Type=\"real\"></Column>\n"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("      <Option Name=\"on\"/>\n      <Option Name=\"off\"/>\n"), std::string::npos);
    EXPECT_NE(xml.find("      <FileSpec>\n         <Extension Value=\"dat\"/>\n      </FileSpec>\n"),
              std::string::npos);
    test::reports_of([&] { IDL_XML_MODULE(child); });
    const std::string long_line = "<Class Name=\"" + child + "\" Parent=\"" + parent + "\">\n";
    EXPECT_GE(long_line.size(), 200u);
    EXPECT_EQ(test::read_file(child + ".XML"), long_line + "</Class>\n");

    test::reports_of([] { IDL_XML_MODULE("p"); });
    EXPECT_EQ(test::read_file("p.XML"),
              "<PseudoClass Name=\"p\">\n   <MemberClass Name=\"k\" Include_subclasses=\"Yes\"/>\n</PseudoClass>\n");
}

TEST_F(XmlExport, UncreatableFileIsReported)
{
    std::filesystem::create_directory("tobj.XML");  // a directory where the file should go
    const std::string reports = test::reports_of([] { IDL_XML_MODULE("tobj"); });
    EXPECT_NE(reports.find("Could not create file tobj.XML"), std::string::npos) << reports;
}

}  // namespace
}  // namespace zoral
