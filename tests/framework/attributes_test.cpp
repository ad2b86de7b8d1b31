// attributes_test.cpp — attribute trees: defaults, getters, the object-file writer and its number
// formats, object input and the round trip through text, the binary codec.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/attributes/attribute_codec.h"
#include "framework/attributes/attribute_tree.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_input.h"
#include "framework/attributes/object_writer.h"
#include "framework/name_aliases.h"
#include "framework/oscheck/oscheck.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "test_support.h"
#include "util/file_units.h"

namespace zoral {
namespace {

struct RealCase {
    double value;
    const char* text;
};

// The object file's real form: 10 significant digits, fixed between 0.1 and 1e10, else 0.dE±ee.
TEST(ObjectWriter, RealFormat)
{
    const RealCase cases[] = {
        {1.5, "1.5"},
        {2.0, "2.0"},
        {0.0, "0.0"},
        {1e-5, "0.1E-04"},
        {1e100, "0.1E+101"},
        {1e-101, "0.1E-100"},
        {-2.5, "-2.5"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {1234567890.0, "1234567890."},
        {12345678901.0, "0.123456789E+11"},
        {-1e-5, "-0.1E-04"},
        {0.099999999999, "0.1"},
        {1.0 / 3.0, "0.3333333333"},
        {2.0 / 3.0 * 1e-3, "0.6666666667E-03"},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(real_text(c.value), c.text);
    }
}

TEST(ObjectWriter, TableCellFormats)
{
    EXPECT_EQ(table_real_text(1.5), "  1.50000E+00");
    EXPECT_EQ(table_real_text(1.2345678901), "  1.2345678901E+00");
    EXPECT_EQ(table_real_text(-1.5), " -1.50000E+00");
    EXPECT_EQ(table_real_text(1e100), " 1.00000E+100");
    EXPECT_EQ(table_integer_text(42), "   42");
    EXPECT_EQ(table_integer_text(-9999), "-9999");
    EXPECT_EQ(table_integer_text(123456), "123456");
}

// The largest reals are written so that the program reads them back: rounded to 10 digits they would
// pass the largest double, so their digits are cut toward zero; and every real, down to the smallest
// subnormal, in an attribute and in a table cell, reads back as a number within its 10 (11) digits.
TEST(ObjectWriter, EveryRealIsWrittenSoThatItReadsBack)
{
    constexpr double max = std::numeric_limits<double>::max();
    const RealCase extremes[] = {
        {max, "0.1797693134E+309"},
        {-max, "-0.1797693134E+309"},
        {1.7976931348e308, "0.1797693134E+309"},
        {1.797693134e308, "0.1797693134E+309"},
        {std::numeric_limits<double>::min(), "0.2225073859E-307"},
        {std::numeric_limits<double>::denorm_min(), "0.4940656458E-323"},
    };
    for (const RealCase& c : extremes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(real_text(c.value), c.text);
    }
    EXPECT_EQ(table_real_text(max), " 1.7976931348E+308");
    EXPECT_EQ(table_real_text(-max), "-1.7976931348E+308");
    EXPECT_EQ(table_real_text(std::numeric_limits<double>::denorm_min()), " 4.9406564584E-324");

    // Over every decimal exponent, mantissas at both ends and between, both signs.
    auto reads_back = [](const std::string& text, double value, double digits) {
        double read = 0.0;
        int status = -1;
        STR_TO_REAL_TEXT(text, read, status);
        EXPECT_EQ(status, 0) << text;
        EXPECT_TRUE(std::isfinite(read)) << text;
        // A subnormal keeps fewer digits than it is written with.
        const double tolerance =
            std::max(std::fabs(value) * std::pow(10.0, -digits), 2.0 * std::numeric_limits<double>::denorm_min());
        EXPECT_LE(std::fabs(read - value), tolerance) << text << " for " << value;
    };
    for (int e = -324; e <= 308; ++e)
        for (const double m :
             {1.0, 1.5, 2.2250738585072014, 4.9406564584124654, 7.777777777777, 9.99999999995, 1.7976931348623157}) {
            const double value = m * std::pow(10.0, e);
            if (!std::isfinite(value) || value == 0.0)
                continue;
            for (const double v : {value, -value}) {
                std::string text = real_text(v);
                reads_back(text, v, 9.0);
                reads_back(table_real_text(v), v, 10.0);
            }
        }
}

TEST(ObjectWriter, TextQuoting)
{
    const std::pair<std::string, std::string> cases[] = {
        {"abc_1.dat", "abc_1.dat"}, {"a/b\\c^$%&*-", "a/b\\c^$%&*-"}, {"two words", "\"two words\""}, {"", "\" \""},
        {"a,b", "\"a,b\""},
    };
    for (const auto& [in, out] : cases) {
        std::string t = in;
        int length = 0;
        TEXT_QUOTE(t, length);
        EXPECT_EQ(t, out);
        EXPECT_EQ(length, static_cast<int>(out.size()));
    }
}

class FixtureTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(test::load_fixture_idl(), 0); }
};

TEST_F(FixtureTree, BuildGivesClassDefaults)
{
    ATTRIBUTE_TREE tree;
    int status = -1;
    OBJECT_STRUCTURE("test_obj", att::tree_class, tree, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(tree.names, (std::vector<std::string>{"n", "r", "len"}));
    EXPECT_EQ(tree.defined, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(tree.entries[0].generic->int_field, 7);

    double v = 0;
    std::string text;
    GET_GEN_ATT(tree, "len", v, text, status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(v, 0.0005);
    EXPECT_EQ(text, std::string(132, ' '));
    GET_GEN_UN(tree, "len", v, text, status);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_EQ(text.substr(0, 3), "mm ");
    GET_GEN_ATT(tree, "n", v, text, status);
    EXPECT_EQ(v, 7.0);

    // A unit the table does not know fails in both forms.
    tree.entries[2].generic->text = "MHz";
    const std::string reports = test::reports_of([&] { GET_GEN_ATT(tree, "len", v, text, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(reports.find("Unit not found"), std::string::npos) << reports;
    test::reports_of([&] { GET_GEN_UN(tree, "len", v, text, status); });
    EXPECT_EQ(status, 1);
    test::reports_of([&] { GET_GEN_ATT(tree, "nosuch", v, text, status); });
    EXPECT_EQ(status, 1);

    ATTRIBUTE_TREE unknown;
    OBJECT_STRUCTURE("no_class", att::tree_class, unknown, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(unknown.count(), 0);
    const std::string missing =
        test::reports_of([&] { OBJECT_STRUCTURE("no_function", att::tree_message, unknown, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(missing.find("Error in IDL file"), std::string::npos);
}

// Reads object text into a tree. The object table is empty in these tests, so the tree is read
// as a message's arguments, which need no owner.
int read_object(const std::string& text, const std::string& class_name, ATTRIBUTE_TREE& tree,
                std::string* reports = nullptr)
{
    int status = -1;
    OBJECT_STRUCTURE(class_name, att::tree_class, tree, status);
    if (status != 0)
        return status;
    tree.kind = att::tree_message;
    int flag = -1;
    const std::string r = test::reports_of([&] {
        PARSER("", text, "string", flag);
        if (flag == 0)
            OBJECT_INPUT("obj", tree, status);
    });
    if (reports)
        *reports = r;
    return flag != 0 ? 1 : status;
}

// The object as written to a file, line by line.
std::string write_object(const std::string& name, const std::string& class_name, const ATTRIBUTE_TREE& tree)
{
    const std::string path = test::temp_dir() + "/out.kob";
    int unit = 0, error = 0;
    OPEN_FILE_WRITE(path, "FORMATTED", "UNKNOWN", unit, error);
    EXPECT_EQ(error, 0);
    OBJECT_OUTPUT(name, class_name, tree, unit);
    close_unit(unit);
    return test::read_file(path);
}

TEST_F(FixtureTree, TextRoundTripKeepsLayoutAndUnknownAttributes)
{
    ATTRIBUTE_TREE tree;
    std::string reports;
    ASSERT_EQ(read_object("t1 test_obj ( r : 0.00001, len : 2 mm, extra : sequence(1, 2, 3), "
                          "label : \"two words\" )",
                          "test_obj", tree, &reports),
              0)
        << reports;
    EXPECT_EQ(tree.given, (std::vector<bool>{false, true, true}));  // n keeps its default
    const std::string expected =
        "t1  test_obj  \n"
        "(\n"
        "  r                : 0.1E-04,\n"
        "  len              : 2.0 mm,\n"
        "  extra            : sequence(1,2,3),\n"
        "  label            : \"two words\"\n"
        ")\n"
        " \n";
    const std::string written = write_object("t1", "test_obj", tree);
    EXPECT_EQ(written, expected);

    // What was written reads back to the same text.
    ATTRIBUTE_TREE again;
    int flag = -1, status = -1;
    OBJECT_STRUCTURE("test_obj", att::tree_class, again, status);
    again.kind = att::tree_message;
    PARSER(test::temp_dir() + "/out.kob", std::nullopt, "file", flag);
    ASSERT_EQ(flag, 0);
    OBJECT_INPUT("t1", again, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(write_object("t1", "test_obj", again), expected);
}

// The road of an object read from a file: parse, check against the class, read into the tree,
// write. Long values wrap before 110 characters without cutting a piece.
TEST_F(FixtureTree, CheckedObjectWrapsLongValues)
{
    std::string numbers;
    for (int i = 1; i <= 40; ++i)
        numbers += (i > 1 ? ", " : "") + std::to_string(i) + ".25";
    const std::string text = "t2 test_obj (len : 1.5 mm, extra : sequence(" + numbers + "))";
    int flag = -1, status = -1;
    std::string name, class_name;
    const std::string reports = test::reports_of([&] {
        PARSER("", text, "string", flag);
        PARSER_NEXT_OBJECT_NAME(name, status);
        PARSER_NEXT_WORD(class_name, status);
        OSCHECK_CONTEXT(name, class_name, false, 'O', status);
    });
    ASSERT_EQ(flag, 0);
    ASSERT_EQ(status, 0) << reports;
    ATTRIBUTE_TREE tree;
    OBJECT_STRUCTURE(class_name, att::tree_class, tree, status);
    tree.kind = att::tree_message;  // no object table here
    PARSER_REWIND();
    OBJECT_INPUT(name, tree, status);
    ASSERT_EQ(status, 0);
    const std::string written = write_object(name, class_name, tree);
    std::string joined, line;
    std::istringstream lines(written);
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 110u) << line;
        joined += line;
        ++count;
    }
    EXPECT_GT(count, 6);  // the sequence took more than one line
    std::string expected_numbers;
    for (int i = 1; i <= 40; ++i)
        expected_numbers += (i > 1 ? "," : "") + std::to_string(i) + ".25";
    EXPECT_EQ(joined,
              "t2  test_obj  (  len              : 1.5 mm,  extra            : sequence(" + expected_numbers + ")) ");
}

TEST_F(FixtureTree, ObjectWithoutGivenAttributesAndNameColumn)
{
    ATTRIBUTE_TREE tree;
    int status = 0;
    OBJECT_STRUCTURE("test_obj", att::tree_class, tree, status);
    EXPECT_EQ(write_object("o", "test_obj", tree), "o  test_obj  \n(\n)\n \n");

    // 16 characters fill the name column; 17 are followed directly by " : ".
    tree.kind = att::tree_message;
    tree.names[1] = "abcdefghijklmnop";
    tree.names[2] = "abcdefghijklmnopq";
    tree.given = {false, true, true};
    tree.entries[1].generic->real = 1.0;
    const std::string text = write_object("o", "test_obj", tree);
    EXPECT_NE(text.find("\n  abcdefghijklmnop : 1.0,\n  abcdefghijklmnopq : 0.5 mm\n"), std::string::npos) << text;
}

TEST_F(FixtureTree, ScreenFormShowsOneLinePerAttribute)
{
    ATTRIBUTE_TREE tree;
    ASSERT_EQ(read_object("t1 test_obj (r : 2, len : 3 mm, extra : 1)", "test_obj", tree), 0);
    const std::string shown = test::reports_of([&] { OBJECT_OUTPUT("t1", "test_obj", tree, kToScreen); });
    EXPECT_EQ(shown, " t1  test_obj\n (\n   r                :   2.0\n ,\n   len              :   3.0 mm\n \n )\n");
}

TEST_F(FixtureTree, InputErrors)
{
    struct Case {
        const char* what;
        std::string text, report;
    };
    const Case cases[] = {
        {"fraction for an integer", "o test_obj (n : 3.5)", "Invalid integer number"},
        {"unit of another series", "o test_obj (len : 2 MHz)", "Invalid measurement unit"},
        {"missing unit", "o test_obj (len : 2)", "Invalid measurement unit"},
        {"attribute twice", "o test_obj (r : 1, r : 2)", "An attribute is defined more than once: r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ATTRIBUTE_TREE tree;
        std::string reports;
        EXPECT_NE(read_object(c.text, "test_obj", tree, &reports), 0);
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
    }
    ATTRIBUTE_TREE tree;
    EXPECT_EQ(read_object("o test_obj (n : 3.00000000001)", "test_obj", tree), 0);
    EXPECT_EQ(tree.entries[0].generic->int_field, 3);

    // With input switched off once, the next input reads nothing and succeeds.
    object_input_enabled() = false;
    int status = -1;
    OBJECT_INPUT("o", tree, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(object_input_enabled());
}

TEST(OutputLine, WrapsBefore110AndNeverCuts)
{
    const std::string path = test::temp_dir() + "/lines.txt";
    int unit = 0, error = 0;
    OPEN_FILE_WRITE(path, "FORMATTED", "UNKNOWN", unit, error);
    ASSERT_EQ(error, 0);
    const std::string a(100, 'a'), b(11, 'b'), c(10, 'c'), d(150, 'd');
    OUTPUT_LINE_APPEND(a, unit);
    OUTPUT_LINE_APPEND(b, unit);  // 111 would pass 110: a goes out first
    OUTPUT_LINE_FLUSH(unit);
    OUTPUT_LINE_APPEND(a, unit);
    OUTPUT_LINE_APPEND(c, unit);  // exactly 110 stays on the line
    OUTPUT_LINE_APPEND(d, unit);  // longer than a line: alone, whole
    OUTPUT_LINE_APPEND("%&%x%&%%&%y", unit);
    OUTPUT_LINE_FLUSH(unit);
    OUTPUT_LINE_APPEND("%&%%&%", unit);  // marks alone write nothing
    OUTPUT_LINE_FLUSH(unit);
    close_unit(unit);
    EXPECT_EQ(test::read_file(path), a + "\n" + b + "\n" + a + c + "\n" + d + "\nx\ny\n");
}

// Builds a tree of an .idl text's class c, read as a message's arguments.
ATTRIBUTE_TREE tree_of(const std::string& idl)
{
    EXPECT_EQ(test::load_idl_text(idl), 0);
    ATTRIBUTE_TREE tree;
    int status = -1;
    OBJECT_STRUCTURE("c", att::tree_class, tree, status);
    EXPECT_EQ(status, 0);
    tree.kind = att::tree_message;
    return tree;
}

std::string field(const std::string& name, const std::string& rest = "")
{
    std::string line = name;
    line.resize(32, ' ');
    return rest.empty() ? name + "\n" : line + rest + "\n";
}

// The screen form follows the file form line by line, a table's row to a line, with a real two
// blanks and a text four blanks after the name column.
TEST(ObjectWriter, ScreenFormShowsTheLinesOfTheFileForm)
{
    ATTRIBUTE_TREE tree = tree_of("class c root\n4\n" + field("r", "_ generic") + field("real") +
                                  field("s", "_ generic") + field("string") + field("u", "_ generic") + field("unit") +
                                  field("length", "_ mm") + field("t", "_ table") + "2\n*\nreal\nreal\n");
    int flag = -1, status = -1;
    PARSER("", std::string("o c (r : 2, s : \"a b\", u : 3 mm, t : table(1 2%&% 3 4))"), "string", flag);
    ASSERT_EQ(flag, 0);
    OBJECT_INPUT("o", tree, status);
    ASSERT_EQ(status, 0);
    const std::string shown = test::reports_of([&] { OBJECT_OUTPUT("o", "c", tree, kToScreen); });
    EXPECT_EQ(shown,
              " o  c\n (\n   r                :   2.0\n ,\n   s                :     \"a b\"\n ,\n"
              "   u                :   3.0 mm\n ,\n   t                : table\n     (\n"
              "       1.00000E+00    2.00000E+00\n       3.00000E+00    4.00000E+00\n     )\n \n )\n");
}

const std::string kCodecIdl = "class c root\n5\n" + field("i", "_ generic") + field("integer", "_ 4") +
                              field("len", "_ generic") + field("unit", "_ 0.5") + field("length", "_ mm") +
                              field("s", "_ struct") + "3\n" + field("a", "_ generic") + field("integer") +
                              field("b", "_ generic") + field("real") + field("c", "_ generic") + field("string") +
                              field("q", "_ sequence") + "generic\n" + field("real", "_ 1.0") + field("t", "_ table") +
                              "2\nrows\ninteger\nstring\n";

std::string hex(std::string_view bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", b);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

TEST(AttributeTree, DefaultsOfEveryKind)
{
    const std::string idl =
        "class c root\n13\n" + field("i", "_ generic") + field("integer", "_ 2") + field("ir", "_ generic") +
        field("real", "_ -2.9") + field("u", "_ generic") + field("unit", "_ 5") + field("length") +
        field("s", "_ generic") + field("string", "_") + field("m", "_ generic") + field("item", "_ on off") +
        field("ra", "_ generic") + field("reference", "_ c all") + field("rb", "_ generic") +
        field("reference", "_ c blank") + field("rn", "_ generic") + field("reference", "_ c") +
        field("se", "_ sequence _ 0") + "generic\n" + field("integer") + field("sd", "_ sequence") + "generic\n" +
        field("integer", "_ 1") + field("sn", "_ sequence") + "generic\n" + field("integer") + field("t", "_ table") +
        "1\n*\nreal\n" + field("st", "_ struct") + "1\n" + field("a", "_ generic") + field("integer");
    ATTRIBUTE_TREE tree = tree_of(idl);
    const std::vector<bool> defined = {true,  true, false, true,  true,  true, true,
                                       false, true, true,  false, false, false};
    EXPECT_EQ(tree.defined, defined);
    EXPECT_EQ(tree.entries[0].generic->int_field, 2);
    EXPECT_EQ(tree.entries[1].generic->real, -2.9);
    EXPECT_EQ(tree.entries[2].generic->real, 5.0);  // a number without a unit stays, undefined
    EXPECT_FALSE(tree.entries[2].generic->is_default);
    EXPECT_EQ(tree.entries[3].generic->text, " ");
    EXPECT_EQ(tree.entries[4].generic->text, "on");
    EXPECT_EQ(tree.entries[5].generic->text, "all");
    EXPECT_EQ(tree.entries[6].generic->text, " ");
    EXPECT_TRUE(tree.entries[8].sequence->may_be_empty);
    EXPECT_EQ(tree.entries[11].element_kind, att::table);
}

TEST(AttributeTree, DefinitionItCannotHoldLeavesNoHalfTree)
{
    // A struct inside a struct is refused; the tree built so far is dropped, not handed out.
    ASSERT_EQ(test::load_idl_text("class c root\n2\n" + field("a", "_ generic") + field("integer", "_ 1") +
                                  field("s", "_ struct") + "1\n" + field("t", "_ struct") + "1\n" +
                                  field("x", "_ generic") + field("real")),
              0);
    ATTRIBUTE_TREE tree;
    tree.names = {"old"};
    int status = 0;
    const std::string reports = test::reports_of([&] { OBJECT_STRUCTURE("c", att::tree_class, tree, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(reports.find("Error in IDL file"), std::string::npos);
    EXPECT_EQ(tree.count(), 0);
    EXPECT_TRUE(tree.entries.empty());
}

TEST(ObjectWriter, EmptySequenceIsLeftOut)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    tree.given[3] = true;  // q: given, but holding no element
    tree.given[0] = true;
    std::optional<std::string> text;
    OBJECT_TO_TEXT("o", "c", tree, text);
    EXPECT_EQ(text->find("sequence"), std::string::npos) << *text;
    int flag = -1;
    PARSER("", text, "string", flag);
    EXPECT_EQ(flag, 0) << *text;  // what was written reads back
}

// A struct member that holds no value (no default, no input) is not written: a 0 or a blank in its
// place would read back as a value. A struct none of whose members holds one is left out whole.
TEST(ObjectWriter, AMemberWithoutAValueIsLeftOut)
{
    struct Case {
        const char* what;
        std::vector<int> held;  // the members of s that hold a value
        std::string written;
    };
    const Case cases[] = {
        {"the last member only", {2}, "o  c  (  s                : struct(c: x)) "},
        {"the first and the last", {0, 2}, "o  c  (  s                : struct(a: 3, c: x)) "},
        {"every member", {0, 1, 2}, "o  c  (  s                : struct(a: 3, b: 1.5, c: x)) "},
        {"none", {}, "o  c  () "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
        tree.given[2] = true;
        STRUCT_VALUE& s = *tree.entries[2].structure;
        s.members[0].generic->int_field = 3;
        s.members[1].generic->real = 1.5;
        s.members[2].generic->text = "x";
        for (const int k : c.held)
            s.members[static_cast<std::size_t>(k)].generic->has_value = true;
        std::optional<std::string> text;
        EXPECT_EQ(OBJECT_TO_TEXT("o", "c", tree, text), 0);
        EXPECT_EQ(text, c.written);
    }
}

// An object holding a value that would not read back is not written at all, to a file or into
// memory: the refusal names the object and the attribute and says why.
TEST(ObjectWriter, AValueThatWouldNotReadBackRefusesTheObject)
{
    struct Case {
        const char* what;
        std::function<void(ATTRIBUTE_TREE&)> give;
        std::string attribute, reason;
    };
    const Case cases[] = {
        {"a struct member that reads back as a keyword",
         [](ATTRIBUTE_TREE& t) {
             GENERIC_VALUE& c = *t.entries[2].structure->members[2].generic;
             c.text = "Table";
             c.has_value = true;
         },
         "s", "the text >Table< reads back as the keyword table, in double quotes too"},
        {"a number that is not finite",
         [](ATTRIBUTE_TREE& t) {
             GENERIC_VALUE& b = *t.entries[2].structure->members[1].generic;
             b.real = NAN;
             b.has_value = true;
         },
         "s", "the value NaN does not read back as a number"},
        {"a length without its unit", [](ATTRIBUTE_TREE& t) { t.entries[1].generic->text = " "; }, "len",
         "the unit >< does not read back as a unit"},
        {"a cell holding a double quote",
         [](ATTRIBUTE_TREE& t) {
             t.entries[4].sequence->structs.assign(1, t.entries[4].sequence->struct_template);
             t.entries[4].sequence->structs[0].members[1].generic->text = "say \"so\"";
         },
         "t", "the text >say \"so\"< holds a double quote, which ends a text in double quotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
        tree.given.assign(tree.count(), true);
        c.give(tree);
        std::optional<std::string> text = std::string("earlier");
        int status = -1;
        const std::string reports = test::reports_of([&] { status = OBJECT_TO_TEXT("o", "c", tree, text); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(text, std::string());
        EXPECT_EQ(reports, " ERROR: Attribute " + c.attribute + " of o cannot be written to an object file:\n " +
                               c.reason + "\n \n")
            << reports;
    }
}

// The width of a line is that of the line it makes in the file: a comment's line-break mark begins
// a new one, so what follows the mark is measured from there.
TEST(OutputLine, WidthIsThatOfTheFilesLine)
{
    const std::string path = test::temp_dir() + "/width.txt";
    int unit = 0, error = 0;
    OPEN_FILE_WRITE(path, "FORMATTED", "UNKNOWN", unit, error);
    ASSERT_EQ(error, 0);
    const std::string a(60, 'a'), b(40, 'b'), c(20, 'c'), d(60, 'd');
    OUTPUT_LINE_APPEND(a + "%&%" + b, unit);
    OUTPUT_LINE_APPEND(c, unit);  // 40 + 20 on the file's line
    OUTPUT_LINE_APPEND(d, unit);  // 60 + 60 would pass 110
    OUTPUT_LINE_FLUSH(unit);
    close_unit(unit);
    EXPECT_EQ(test::read_file(path), a + "\n" + b + c + "\n" + d + "\n");
}

TEST(AttributeCodec, ValuesAreByteExact)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    int status = -1;
    ATT_SET_FROM_TEXT("obj", tree, "len", 0.5, "mm", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(channel_view().size(), kHeaderLength + 18);
    EXPECT_EQ(channel_view().substr(0, kHeaderLength), std::string(264, ' ') + codec_record("len"));
    EXPECT_EQ(hex(channel_view().substr(kHeaderLength)), "00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 00 40 6d 6d");

    ATT_SET_FROM_TEXT("obj", tree, "s", std::vector<double>{1, 3.0, 0}, std::vector<std::string>{"", "", "abc"}, 0,
                      status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(hex(channel_view().substr(kHeaderLength)),
              "00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 08 40 00 00 00 00 00 00 08 40 61 62 63");
    // The answer to a read request holds the same bytes.
    std::string value;
    ASSERT_TRUE(encode_attribute_value(tree.entries[2], value));
    EXPECT_EQ(value, channel_view().substr(kHeaderLength));
}

std::string write_request(const std::string& attribute, const std::string& value)
{
    return codec_record("set_object") + codec_record("obj") + codec_record(attribute) + value;
}

std::string number(double v)
{
    std::string s;
    codec_put_number(s, v);
    return s;
}

TEST(AttributeCodec, ReadRequestAnswersIntoTheReply)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    std::string reply;
    bool written = false;
    set_reply_port({[] { return true; },
                    [&](std::string_view b) {
                        reply += b;
                        return 0;
                    },
                    [&] { written = true; }});
    CHAN_VIEW_SET(codec_record("get_object") + codec_record("obj") + codec_record("len"), 1);
    int status = -1;
    OBJECT_CHAN_OUTPUT(tree, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(reply, codec_record("answer") + number(0.5) + number(2) + "mm");
    EXPECT_EQ(channel_input_switch(), 0);

    reply.clear();
    CHAN_VIEW_SET(codec_record("get_object") + codec_record("obj") + codec_record("nosuch"), 1);
    OBJECT_CHAN_OUTPUT(tree, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(reply.empty());
    set_reply_port({});
}

TEST(AttributeCodec, IntegersRoundHalfAwayFromZero)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    const std::pair<double, int> cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}};
    for (const auto& [sent, stored] : cases) {
        CHAN_VIEW_SET(write_request("i", number(sent)), 1);
        int status = -1;
        OBJECT_CHAN_INPUT("obj", tree, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(tree.entries[0].generic->int_field, stored) << sent;
    }
}

TEST(AttributeCodec, FlagsSequencesAndFinishRequests)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    int status = -1;
    // The default value again keeps the default flag and leaves the attribute not given.
    CHAN_VIEW_SET(write_request("i", number(4)), 1);
    OBJECT_CHAN_INPUT("obj", tree, status);
    EXPECT_FALSE(tree.given[0]);
    EXPECT_TRUE(tree.read[0]);
    EXPECT_TRUE(ATT_INDEX(tree, "i"));  // the name class modules use
    EXPECT_FALSE(ATT_CHANGED(tree, "i"));
    CHAN_VIEW_SET(write_request("i", number(5)), 1);
    OBJECT_CHAN_INPUT("obj", tree, status);
    EXPECT_TRUE(tree.given[0]);

    // 5 elements, then 3: exactly 3 remain.
    std::string five = number(5), three = number(3);
    for (int i = 0; i < 5; ++i)
        five += number(i);
    for (int i = 0; i < 3; ++i)
        three += number(10 + i);
    CHAN_VIEW_SET(write_request("q", five), 1);
    OBJECT_CHAN_INPUT("obj", tree, status);
    CHAN_VIEW_SET(write_request("q", three), 1);
    OBJECT_CHAN_INPUT("obj", tree, status);
    ASSERT_EQ(status, 0);
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0;
    GET_SEQ_ATT(tree, "q", values, texts, n, status);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(values[2], 12.0);

    // "update_object" is a finish request: nothing changes.
    CHAN_VIEW_SET(codec_record("update_object") + codec_record("obj"), 1);
    OBJECT_CHAN_INPUT("obj", tree, status);
    EXPECT_EQ(status, 0);
    GET_SEQ_ATT(tree, "q", values, texts, n, status);
    EXPECT_EQ(n, 3);

    // Table cells row by row; rows read back in the same order.
    std::string table = number(4) + number(1);
    codec_put_text(table, "x");
    table += number(2);
    codec_put_text(table, "y");
    CHAN_VIEW_SET(write_request("t", table), 1);
    OBJECT_CHAN_INPUT("obj", tree, status);
    ASSERT_EQ(status, 0);
    int rows = 0;
    GET_SEQ_SEQ_NEL(tree, "t", rows, status);
    EXPECT_EQ(rows, 2);
    GET_SEQ_SEQ_ATT(tree, "t", 2, values, texts, n, status);
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(texts[1].substr(0, 2), "y ");
    std::string answer;
    encode_attribute_value(tree.entries[4], answer);
    EXPECT_EQ(answer, table);
    // A row that is not there is refused, not read.
    test::reports_of([&] { GET_SEQ_SEQ_ATT(tree, "t", 3, values, texts, n, status); });
    EXPECT_EQ(status, 1);
}

TEST(AttributeCodec, EmptyRequiredSequenceAnswersItsTemplate)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    std::string answer;
    ASSERT_TRUE(encode_attribute_value(tree.entries[3], answer));
    EXPECT_EQ(answer, number(1) + number(1.0));
}

TEST(AttributeCodec, MalformedMessagesFailWithoutReadingPastTheEnd)
{
    struct Case {
        const char* what;
        std::string attribute, value;
    };
    std::string long_text = number(1e12);  // a text length far beyond the message
    const Case cases[] = {
        {"number cut short", "i", std::string("\x01\x02\x03", 3)},
        {"huge sequence count", "q", number(1e15)},
        {"negative huge count", "q", number(-1e300) + number(1)},
        {"count larger than the data", "q", number(3) + number(1)},
        {"text longer than the message", "len", number(1) + long_text},
        {"huge cell count", "t", number(1e18)},
        {"not a number count", "q", number(std::nan(""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
        CHAN_VIEW_SET(write_request(c.attribute, c.value), 1);
        int status = 0;
        const std::string reports = test::reports_of([&] { OBJECT_CHAN_INPUT("obj", tree, status); });
        if (std::string(c.what) == "negative huge count") {
            EXPECT_EQ(status, 0);  // a negative count counts as zero
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_NE(reports.find("Attribute data end before their values"), std::string::npos) << reports;
        EXPECT_FALSE(tree.read[tree.find(c.attribute)]);
    }
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    CHAN_VIEW_SET(write_request("I", number(1)), 1);
    int status = 0;
    const std::string reports = test::reports_of([&] { OBJECT_CHAN_INPUT("obj", tree, status); });
    EXPECT_NE(reports.find("Invalid attribute name"), std::string::npos);
}

TEST(AttributeCodec, SetOneRowOfATable)
{
    ATTRIBUTE_TREE tree = tree_of(kCodecIdl);
    std::string table = number(6);
    for (int r = 0; r < 3; ++r) {
        table += number(r);
        codec_put_text(table, std::string(1, static_cast<char>('a' + r)));
    }
    CHAN_VIEW_SET(write_request("t", table), 1);
    int status = -1;
    OBJECT_CHAN_INPUT("obj", tree, status);
    ASSERT_EQ(status, 0);
    SET_SEQ_SEQ_ATT("obj", tree, "t", 2, {7.0, 0.0}, {"", "z"}, status);
    ASSERT_EQ(status, 0);
    int rows = 0;
    GET_SEQ_SEQ_NEL(tree, "t", rows, status);
    EXPECT_EQ(rows, 3);  // every row is kept
    std::vector<double> values;
    std::vector<std::string> texts;
    int n = 0;
    GET_SEQ_SEQ_ATT(tree, "t", 2, values, texts, n, status);
    EXPECT_EQ(values[0], 7.0);
    EXPECT_EQ(texts[1].substr(0, 2), "z ");
    GET_SEQ_SEQ_ATT(tree, "t", 3, values, texts, n, status);
    EXPECT_EQ(values[0], 2.0);
}

}  // namespace
}  // namespace zoral
