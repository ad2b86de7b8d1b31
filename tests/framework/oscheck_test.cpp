// oscheck_test.cpp — checking parsed objects against their class: value forms, units, items,
// references, tables, sequences, required values, foreign attributes, and the item rewrites.
#include <gtest/gtest.h>

#include "framework/attributes/attribute_tree.h"
#include "framework/oscheck/oscheck.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "test_support.h"

namespace zoral {
namespace {

// Builds one IDL line with name at column 1 and rest from column 33. field("integer", "_ 1") gives
// "integer", 25 blanks, then "_ 1". With no rest the name goes out unpadded. A name longer than 32
// characters would be cut by the resize when rest is given.
std::string field(const std::string& name, const std::string& rest = "")
{
    std::string line = name;
    line.resize(32, ' ');
    return rest.empty() ? name + "\n" : line + rest + "\n";
}

// The fixture's classes plus one with a sequence, an item, a table and a struct.
const std::string kIdl = test::read_file(std::string(FRAMEWORK_FIXTURES) + "/test.idl") + "class c root _ cc\n6\n" +
                         field("q", "_ sequence") + "generic\n" + field("integer") + field("mode", "_ generic") +
                         field("item", "_ on off") + field("t", "_ table") + "2\n2\nstring\ninteger\n" +
                         field("s", "_ struct") + "2\n" + field("x", "_ x_alias generic") + field("real") +
                         field("y", "_ generic") + field("real", "_ 0") + field("all_ref", "_ generic") +
                         field("reference", "_ test_obj all") + field("opt", "_ sequence _ 0") + "generic\n" +
                         field("integer") + "function f c\n1\n" + field("a", "_ generic") + field("integer", "_ 1");

// The start value 99 is none of the statuses the tests expect (0, 1, -1), so a text that never
// reached the check cannot pass for a result.
struct Result {
    int status = 99;
    std::string reports;
};

// Parses text as a string, takes its first two words as instance and class, and leaves the
// remaining items to OSCHECK_CONTEXT. The parsed items and the references found outlive the call,
// which is how items() and OSCHECK_NEXT_REFERENCE can look at them afterwards; the next check
// parses anew. held is the tree of values an existing object has, null for a new one.
Result check(const std::string& text, char kind = 'O', bool required = false, const ATTRIBUTE_TREE* held = nullptr,
             std::optional<std::string> name_as_given = std::nullopt)
{
    Result r;
    int flag = -1;
    r.reports = test::reports_of([&] {
        PARSER("", text, "string", flag);
        // This leaves only the lambda: status stays 99, and the EXPECT after it fails with the
        // parser's own reports.
        if (flag != 0)
            return;
        std::string name, class_name;
        int status = 0;
        // The name must be read before the class, as both calls advance through the same item list
        // and the check goes on from where they stop.
        PARSER_NEXT_OBJECT_NAME(name, status);
        PARSER_NEXT_WORD(class_name, status);
        // name_as_given replaces only the name handed to the check. The text still needs a first
        // word, which is read and then dropped.
        OSCHECK_CONTEXT(name_as_given.value_or(name), class_name, required, kind, r.status, held);
    });
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and will not compile
    // in a function that returns one.
    EXPECT_EQ(flag, 0) << r.reports;
    return r;
}

// Lists the stored items as the last check left them, so rewrites made by the check show up here.
std::vector<std::string> items()
{
    std::vector<std::string> out;
    // Without the rewind the list would start wherever earlier reading had stopped instead of at
    // "object o".
    PARSER_REWIND();
    std::optional<std::string> item;
    int status = 0;
    // One item is read before the first test and one after each pass, so the read that ends the
    // list with a nonzero status adds nothing, and item is dereferenced only after a good read.
    for (PARSER_NEXT_ITEM(item, status); status == 0; PARSER_NEXT_ITEM(item, status))
        out.push_back(*item);
    return out;
}

class Oscheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed load is fatal here, so the test body is skipped rather than run against classes
        // that are not there.
        std::string reports;
        ASSERT_EQ(test::load_idl_text(kIdl, &reports), 0) << reports;
    }
};

struct CheckCase {
    const char* what;
    std::string text;
    int status;
    std::string report;  // empty: nothing reported
};

TEST_F(Oscheck, ValuesAgainstTheirKinds)
{
    // Reports are matched as substrings, so a case may give just the lines it cares about.
    // 3.00000000001 is off from 3 by 1e-11 and passes; 3.5 is off by 0.5. Table t needs two rows
    // of two cells: "a 1 b" does not fill its second row, "a 1" is one full row too few, and "a 1
    // b c" has text in row 2, column 2. The unknown zz is skipped at top level but is an error
    // inside a struct.
    const CheckCase cases[] = {
        {"integer within 1e-10", "t1 test_obj (n : 3.00000000001)", 0, ""},
        {"integer with exponent", "t1 test_obj (n : 1e3)", 0, ""},
        {"fractional integer", "t1 test_obj (n : 3.5)", 1,
         "Attribute must be an INTEGER without unit!\n Attribute  : n\n In object  : t1\n Of class   : test_obj"},
        {"integer with trailing letters", "t1 test_obj (n : \"1e3x\")", 1,
         "Attribute must be an INTEGER without unit!"},
        {"real with a unit", "t1 test_obj (r : 1.5 mm)", 1, "Attribute must be a REAL without unit!"},
        {"unit of another series", "t1 test_obj (len : 2 MHz)", 1, "Illegal meassurement unit: MHz"},
        {"missing unit", "t1 test_obj (len : 2)", 1, "Missing meassurement unit"},
        {"twice at one level", "t1 test_obj (r : 1, r : 2)", 1, "Attribute >r< is defined more than once!"},
        {"same name in a struct and outside", "o c (s : struct(x : 1, y : 2))", 0, ""},
        {"unknown item", "o c (mode : maybe)", 1, "Illegal string >maybe<"},
        {"item in other case", "o c (mode : ON)", 0, ""},
        {"table cell count", "o c (t : table(a 1 b))", 1, "Incorrect number of elements in table!"},
        {"table row count", "o c (t : table(a 1))", 1, "Incorrect number of rows in table!"},
        {"table text in a number column", "o c (t : table(a 1 b c))", 1,
         "Expecting number but string found in table row 2, col 2"},
        {"bad third element", "o c (q : sequence(1, 2, 3.5))", 1, "Error in sequence element no.   3"},
        {"struct member", "o c (s : struct(x : 1 m))", 1,
         "Attribute must be a REAL without unit!\n Attribute  : x\n Error in struct member\n Attribute  : s"},
        {"foreign attribute is skipped", "o c (zz : struct(a : 1), q : sequence(1))", 0, ""},
        {"foreign attribute in a struct", "o c (s : struct(zz : 1))", 1, "Invalid attribute in struct!"},
        {"unknown class", "o nosuch (a : 1)", -1, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = check(c.text);
        EXPECT_EQ(r.status, c.status) << r.reports;
        // An empty report with status 0 rules out errors only, so a warning would pass. With
        // another status, as for the unknown class, the reports are not looked at.
        if (!c.report.empty())
            EXPECT_NE(r.reports.find(c.report), std::string::npos) << r.reports;
        else if (c.status == 0)
            EXPECT_EQ(r.reports.find("ERROR"), std::string::npos) << r.reports;
    }
}

TEST_F(Oscheck, ItemsAreRewrittenIntoCanonicalForm)
{
    // A bare value becomes a one-element sequence; a synonym becomes the member's name; a blank
    // reference that may stand for all objects becomes "all".
    const Result r = check("o cc (q : 5, s : struct(x_alias : 1), all_ref : ref())");
    ASSERT_EQ(r.status, 0) << r.reports;
    // The bare 5 gains sequence_begin, an element count right-aligned in 24 columns, and
    // sequence_end. The class word is not rewritten: cc stays as typed although the class is
    // declared as c.
    const std::vector<std::string> expected = {"object o",
                                               "cc",
                                               "q",
                                               "sequence_begin",
                                               std::string(23, ' ') + "1",
                                               "string",
                                               "5",
                                               "generic_end",
                                               "sequence_end",
                                               "s",
                                               "struct_begin",
                                               "x",
                                               "string",
                                               "1",
                                               "generic_end",
                                               "struct_end",
                                               "all_ref",
                                               "reference",
                                               "all",
                                               "generic_end",
                                               "end_of_object"};
    EXPECT_EQ(items(), expected);
    std::string object, class_name, referenced, target;
    // index starts at 0 and is carried from call to call; the first call moves it on, and the
    // second, finding no further reference, returns -1.
    int index = 0, status = 0;
    OSCHECK_NEXT_REFERENCE(object, class_name, index, referenced, target, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(referenced, "all");
    EXPECT_EQ(target, "test_obj");
    OSCHECK_NEXT_REFERENCE(object, class_name, index, referenced, target, status);
    EXPECT_EQ(status, -1);
}

TEST_F(Oscheck, ReferencesAndRequiredValues)
{
    // This test creates no object called other. The check still returns 0 and just hands the name
    // on.
    Result r = check("s1 sub_obj (target : ref(other))", 'O', true);
    EXPECT_EQ(r.status, 0) << r.reports;
    std::string object, class_name, referenced, target;
    int index = 0, status = 0;
    OSCHECK_NEXT_REFERENCE(object, class_name, index, referenced, target, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(object, "s1");
    EXPECT_EQ(referenced, "other");
    EXPECT_GT(index, 0);

    // r has no default: one warning, status 0, and no references handed on.
    r = check("t1 test_obj (n : 1)", 'O', true);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.reports.find("Value required for attribute (no default)\n Attribute  : r"), std::string::npos)
        << r.reports;
    OSCHECK_NEXT_REFERENCE(object, class_name, index, referenced, target, status);
    EXPECT_EQ(status, -1);

    // Members of an optional sequence are never required; the element of a required one is.
    r = check("o c (mode : on, t : table(a 1 b 2), s : struct(x : 1), all_ref : ref(), q : sequence(1))", 'O', true);
    EXPECT_EQ(r.status, 0);
    // y is left out as well, but its declaration carries the default 0, so nothing is asked for.
    EXPECT_EQ(r.reports.find("Value required"), std::string::npos) << r.reports;
}

TEST_F(Oscheck, FunctionArguments)
{
    Result r = check("call1 f (a : 2)", 'F');
    EXPECT_EQ(r.status, 0) << r.reports;
    // Unlike an unknown attribute of an object, an unknown argument is an error.
    r = check("call1 f (b : 2)", 'F');
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.reports.find("Illegal function argument >b<"), std::string::npos) << r.reports;
    // An unknown function gives 1, where an unknown class of an object gives -1.
    r = check("call1 nosuch (a : 2)", 'F');
    EXPECT_EQ(r.status, 1);
}

// A word outside an item list: the report names the attribute and the words it takes.
TEST_F(Oscheck, AWordOutsideAnItemListNamesItsChoices)
{
    const Result r = check("o c (mode : maybe)");
    EXPECT_EQ(r.status, 1);
    // The whole report is compared, which pins line order, padding and the closing blank line. The
    // choices come in the order of their declaration.
    EXPECT_EQ(r.reports,
              " ERROR:\n Illegal string >maybe<\n Attribute  : mode\n Choices    : on, off\n"
              " In object  : o\n Of class   : c\n \n");
}

// The instance that holds a command's unnamed arguments is no name of the user's: its report names
// the function and its class, as for the arguments of a command.
TEST_F(Oscheck, TheArgumentsOfAnUnnamedCommandAreNamedByTheirFunction)
{
    // call1 is parsed but replaced, so the report speaks of f and of c, the class that declares
    // it. In the named call below, call1 is shown and f takes the place of the class.
    const Result unnamed = check("call1 f (a : x)", 'F', true, nullptr, std::string(kUnnamedCommandInstance));
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_EQ(unnamed.reports,
              " ERROR:\n Attribute must be an INTEGER without unit!\n Attribute  : a\n"
              " In arguments to function: f\n Of class : c\n \n");
    const Result named = check("call1 f (a : x)", 'F', true);
    EXPECT_EQ(named.reports,
              " ERROR:\n Attribute must be an INTEGER without unit!\n Attribute  : a\n"
              " In function: call1\n Of class   : f\n \n");
}

// A set of an existing object owes no value the object holds already, at its top level or in one of
// its structs; a value it holds from no input nor default is still asked for.
TEST_F(Oscheck, ValuesTheObjectHoldsAreNotOwedAgain)
{
    ATTRIBUTE_TREE plain, structured;
    int status = 0;
    OBJECT_STRUCTURE("test_obj", att::tree_class, plain, status);
    ASSERT_EQ(status, 0);
    OBJECT_STRUCTURE("c", att::tree_class, structured, status);
    ASSERT_EQ(status, 0);
    const std::string owed_r =
        " WARNING:\n Value required for attribute (no default)\n Attribute  : r\n"
        " In object  : t1\n Of class   : test_obj\n \n";
    const std::string owed_x =
        " WARNING:\n Value required for attribute (no default)\n Attribute  : x\n"
        " In struct  : s\n In object  : o\n Of class   : c\n \n";
    // Everything but x is given or has a default, so exactly one warning is expected.
    const std::string struct_set = "o c (mode : on, t : table(a 1 b 2), s : struct(y : 1), all_ref : ref(), q : 1)";
    EXPECT_EQ(check("t1 test_obj (n : 1)", 'O', true, &plain).reports, owed_r);
    EXPECT_EQ(check(struct_set, 'O', true, &structured).reports, owed_x);

    // The result of find is used as an index directly, so r has to be an attribute of test_obj.
    plain.entries[static_cast<std::size_t>(plain.find("r"))].generic->has_value = true;
    // A reference, not a copy: the mark set through s must land in structured, which the check
    // reads.
    STRUCT_VALUE& s = *structured.entries[static_cast<std::size_t>(structured.find("s"))].structure;
    // Index 0 is x because kIdl declares x before y in the struct; reordering the declaration
    // would mark the wrong member.
    s.members[0].generic->has_value = true;  // x
    // Only the flag was set and no value was stored, so has_value alone settles whether a value is
    // owed.
    EXPECT_EQ(check("t1 test_obj (n : 1)", 'O', true, &plain).reports, "");
    EXPECT_EQ(check(struct_set, 'O', true, &structured).reports, "");
    // Without the object's values (a new object), the same texts owe them.
    EXPECT_EQ(check("t1 test_obj (n : 1)", 'O', true).reports, owed_r);
}

}  // namespace
}  // namespace zoral
