// parser_test.cpp — object text into items: grammar, counts, comments, quotes, errors, cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "analysis_run.h"
#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "framework/parser/token_form.h"
#include "test_support.h"

namespace zoral {
namespace {

using Items = std::vector<std::string>;

// Parses text and returns every item as the reader hands them out.
Items parse_text(const std::string& text, int* error_flag = nullptr, std::string* reports = nullptr)
{
    int flag = -1;
    std::string r = test::reports_of([&] { PARSER("", text, "string", flag); });
    if (error_flag)
        *error_flag = flag;
    if (reports)
        *reports = r;
    Items items;
    if (flag != 0)
        return items;
    PARSER_REWIND();
    std::optional<std::string> item;
    int status = 0;
    // Read the raw list: rewind and walk without the marker-skipping reader.
    for (PARSER_NEXT_ITEM(item, status); status == 0; PARSER_NEXT_ITEM(item, status))
        items.push_back(*item);
    return items;
}

std::string count24(int n)
{
    std::string s = std::to_string(n);
    return std::string(24 - s.size(), ' ') + s;
}

struct ItemCase {
    const char* what;
    std::string text;
    Items items;
};

TEST(ObjectParser, ItemsOfEachConstruct)
{
    const ItemCase cases[] = {
        {"number with unit, = and capitals",
         "a = B (x: 1.5 mm)",
         {"object a", "b", "x", "string", "1.5", "mm", "generic_end", "end_of_object"}},
        {"without =, empty places",
         "A b (x 1,, y : two,)",
         {"object A", "b", "x", "string", "1", "generic_end", "y", "string", "two", "generic_end", "end_of_object"}},
        {"reference, empty reference",
         "o c (r : ref(Other), e : ref())",
         {"object o", "c", "r", "reference", "Other", "generic_end", "e", "reference", " ", "generic_end",
          "end_of_object"}},
        {"struct, empty places",
         "o c (s : struct(x : 1,, y : 2,))",
         {"object o", "c", "s", "struct_begin", "x", "string", "1", "generic_end", "y", "string", "2", "generic_end",
          "struct_end", "end_of_object"}},
        {"struct",
         "o c (s : STRUCT(x : 1, y: 2 m))",
         {"object o", "c", "s", "struct_begin", "x", "string", "1", "generic_end", "y", "string", "2", "m",
          "generic_end", "struct_end", "end_of_object"}},
        {"sequence counts non-empty elements",
         "o c (q : sequence(1,, 2, 3,))",
         {"object o", "c", "q", "sequence_begin", count24(3), "string", "1", "generic_end", "string", "2",
          "generic_end", "string", "3", "generic_end", "sequence_end", "end_of_object"}},
        {"table, empty table",
         "o c (t : Table(1 2, x 3), u : table())",
         {"object o", "c", "t", "table_begin", count24(4), "1", "2", "x", "3", "table_end", "u", "table_begin",
          count24(0), "table_end", "end_of_object"}},
        {"two objects, empty attribute list",
         "a c () b d (x : 1)",
         {"object a", "c", "end_of_object", "object b", "d", "x", "string", "1", "generic_end", "end_of_object"}},
        {"quoted text",
         "o c (l : \"two words, (x)\")",
         {"object o", "c", "l", "string", "two words, (x)", "generic_end", "end_of_object"}},
        {"word with a quote inside",
         "o c (l : ab\"cd)",
         {"object o", "c", "l", "string", "abcd", "generic_end", "end_of_object"}},
        {"comment in text",
         "o c (x : 1 // note%&%, y : 2)",
         {"object o", "c", "x", "string", "1", "generic_end", "// note%&%", "y", "string", "2", "generic_end",
          "end_of_object"}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.what);
        int flag = -1;
        std::string reports;
        const Items items = parse_text(c.text, &flag, &reports);
        EXPECT_EQ(flag, 0) << reports;
        EXPECT_EQ(items, c.items);
    }
}

struct ParseErrorCase {
    const char* what;
    std::string text, report;
};

TEST(ObjectParser, SyntaxErrors)
{
    const ParseErrorCase cases[] = {
        {"empty sequence", "o c (q : sequence())", "Illegal struct attribute"},
        {"empty struct", "o c (s : struct())", "Illegal name was: )"},
        {"sequence in sequence", "o c (q : sequence(sequence(1)))", "Illegal struct attribute"},
        {"struct in struct", "o c (s : struct(a : struct(b : 1)))", "Illegal struct attribute"},
        {"name as unit then colon", "o c (x : 1 y : 2)", "Missing or illegal separator"},
        {"bad object name", "1abc c ()", "Illegal object name"},
        {"missing parenthesis", "o c x", "Missing left parenthesis"},
        {"text ends inside object", "o c (x : 1", "Unexpected End Of string encountered"},
        {"open quote", "o c (x : \"abc)", "Incorrect or missing double quote"},
    };
    for (const ParseErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        int flag = -1;
        std::string reports;
        parse_text(c.text, &flag, &reports);
        EXPECT_EQ(flag, 1);
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
    }
}

// One report a run, whole: the first line names the fault (in a file with the line), the second the
// name that was refused, or in a file the two tokens last read, or stays blank; a file's report ends
// with the file's name.
TEST(ObjectParser, MalformedTextGivesTheWholeReport)
{
    const auto report = [](const std::string& first, const std::string& second = " ") {
        return " ERROR: " + first + "\n" + second + "\n \n";
    };
    const ParseErrorCase cases[] = {
        {"class without parenthesis", "o c x", report("Missing left parenthesis")},
        {"ref without parenthesis", "o c (r : ref x)", report("Missing left parenthesis")},
        {"table without parenthesis", "o c (t : table 1)", report("Missing left parenthesis")},
        {"struct without parenthesis", "o c (s : struct x)", report("Missing left parenthesis")},
        {"sequence without parenthesis", "o c (q : sequence 1)", report("Missing left parenthesis")},
        {"attributes without comma", "o c (x : 1 y : 2)", report("Missing or illegal separator")},
        {"fields without comma", "o c (s : struct(x : 1 y : 2))", report("Missing or illegal attrb. separator")},
        {"elements without comma", "o c (q : sequence(1 2))", report("Missing element separator")},
        {"element followed by a colon", "o c (q : sequence(1, x : 2))", report("Missing element separator")},
        {"field without name", "o c (s : struct(x : 1, 2))", report("Illegal attribute name", " Illegal name was: 2")},
        {"attribute without name after commas", "o c (x : 1,, 7)",
         report("Illegal attribute name", " Illegal name was: 7")},
        {"attribute without value", "o c (x : 1,, , y)", report("Illegal attribute construct")},
        {"field list cut by the end", "o c (s : struct(x : 1,", report("Unexpected End Of string encountered")},
        {"element list cut by the end", "o c (q : sequence(1,", report("Unexpected End Of string encountered")},
        {"attribute list cut by the end", "o c (x : 1,", report("Unexpected End Of string encountered")},
        {"field list opened by a comma", "o c (s : struct(, x : 1))",
         report("Illegal attribute name", " Illegal name was: ,")},
        {"element list opened by a comma", "o c (q : sequence(, 1))", report("Illegal struct attribute")},
        {"stray parenthesis in a field list", "o c (s : struct(x : 1, ( ))",
         report("Illegal attribute name", " Illegal name was: (")},
    };
    for (const ParseErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        int flag = -1;
        std::string reports;
        parse_text(c.text, &flag, &reports);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(reports, c.report);
    }

    const ParseErrorCase file_cases[] = {
        {"attributes without comma", "o c (\n x : 1\n y : 2)\n",
         "Missing or illegal separator in or preceding line    3\n                  - look near 'y' and ':'"},
        {"fields without comma", "o c (s : struct(\n x : 1 mm\n y : 2))\n",
         "Missing or illegal attrb. separator in or preceding line    3\n                  - look near 'mm' and 'y'"},
        {"elements without comma", "o c (q : sequence(1,\n 2\n 3))\n",
         "Missing element separator in or preceding line    3\n                  - look near '2' and '3'"},
        {"list cut by the end", "o c (q : sequence(1,\n",
         "Unexpected End Of file encountered in or preceding line    2\n "},
    };
    // A short file name, so that the last line is not wrapped.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(test::temp_dir());
    for (const ParseErrorCase& c : file_cases) {
        SCOPED_TRACE(c.what);
        test::write_temp_file("bad.kob", c.text);
        int flag = -1;
        const std::string reports = test::reports_of([&] { PARSER("bad.kob", std::nullopt, "file", flag); });
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(reports, " ERROR: " + c.report + "\n in file bad.kob\n \n");
    }
    std::filesystem::current_path(here);
}

TEST(ObjectParser, FileModeReportsLinesAndKeepsTheLastToken)
{
    const std::string good = test::write_temp_file("good.kob", "o c (x : 1,   // tail\n  y : 2)");
    int flag = -1;
    test::reports_of([&] { PARSER(good, std::nullopt, "file", flag); });
    ASSERT_EQ(flag, 0);  // the closing parenthesis at the very end of the file counts
    Items items;
    std::optional<std::string> item;
    int status = 0;
    for (PARSER_NEXT_ITEM(item, status); status == 0; PARSER_NEXT_ITEM(item, status))
        items.push_back(*item);
    EXPECT_EQ(items, (Items{"object o", "c", "x", "string", "1", "generic_end", "// tail%&%", "y", "string", "2",
                            "generic_end", "end_of_object"}));

    const std::string bad = test::write_temp_file("bad.kob", "o c (\n x : 1\n");
    const std::string reports = test::reports_of([&] { PARSER(bad, std::nullopt, "file", flag); });
    EXPECT_EQ(flag, 1);
    EXPECT_NE(reports.find("Unexpected End Of file encountered in or preceding line    3"), std::string::npos)
        << reports;

    const std::string missing = test::reports_of([&] { PARSER("/nonexistent/x.kob", std::nullopt, "file", flag); });
    EXPECT_EQ(flag, 1);
    EXPECT_NE(missing.find("KOB file does not exist!"), std::string::npos);
}

// A table's line ends are marked once, after the last cell of each line, in a file and in text
// alike: a blank at a line's end, a comma on either side of it or a comment after the cell do not
// move the mark, and a line end before the first cell or the closing parenthesis marks nothing.
TEST(ObjectParser, TableCellsMarkLineEnds)
{
    const std::string nl(kTableNewLine);
    struct Case {
        const char* what;
        const char* file;  // read as a file; the same with %&% for each line end is read as text
        Items cells;
    };
    const Case cases[] = {
        {"rows", "o c (t : table(1 2\n 3 4))", {"1", "2", nl, "3", "4"}},
        {"blanks at the line ends", "o c (t : table(  \n 1 2  \n 3 4 \n))", {"1", "2", nl, "3", "4", nl}},
        {"commas on both sides", "o c (t : table(1, 2,\n 3\n , 4))", {"1", "2", nl, "3", nl, "4"}},
        {"a comment after a row", "o c (t : table(1 2 // a\n 3 4))", {"1", "2", "// a%&%", nl, "3", "4"}},
    };
    for (const Case& c : cases)
        for (const bool as_file : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (as_file ? ", file" : ", text"));
            std::string text = c.file;
            for (std::size_t at = text.find('\n'); !as_file && at != std::string::npos; at = text.find('\n', at))
                text.replace(at, 1, "%&%");
            Items items;
            if (as_file) {
                int flag = -1;
                PARSER(test::write_temp_file("t.kob", text + "\n"), std::nullopt, "file", flag);
                ASSERT_EQ(flag, 0);
                std::optional<std::string> item;
                int status = 0;
                for (PARSER_NEXT_ITEM(item, status); status == 0; PARSER_NEXT_ITEM(item, status))
                    items.push_back(*item);
            } else {
                items = parse_text(text);
            }
            const auto begin = std::find(items.begin(), items.end(), "table_begin");
            const auto end = std::find(items.begin(), items.end(), "table_end");
            ASSERT_TRUE(begin != items.end() && end != items.end() && end - begin >= 2);
            EXPECT_EQ(Items(begin + 2, end), c.cells);
        }
}

// The items of text read as a file (line ends as written) and as text (each line end as %&%).
Items items_of(const std::string& file_text, bool as_file)
{
    std::string text = file_text;
    for (std::size_t at = text.find('\n'); !as_file && at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "%&%");
    int flag = -1;
    if (as_file)
        PARSER(test::write_temp_file("t.kob", text), std::nullopt, "file", flag);
    else
        PARSER("", text, "string", flag);
    EXPECT_EQ(flag, 0) << text;
    Items items;
    std::optional<std::string> item;
    int status = 0;
    for (PARSER_NEXT_ITEM(item, status); status == 0; PARSER_NEXT_ITEM(item, status))
        items.push_back(parser_last_item_opening()  ? "before ( " + *item
                        : parser_last_item_quoted() ? "\"" + *item + "\""
                                                    : *item);
    return items;
}

// A comment inside a struct, a sequence or a table is stored where it stood: one between the word
// and the "(" marked as such before the first element (and before a count), one after the last
// element before the end item; one after the "(" stays the first element's, as before.
TEST(ObjectParser, ACommentInsideAConstructStaysInside)
{
    const ItemCase cases[] = {
        {"a struct",
         "o c (s : struct /* a */ (x : 1 /* b */))\n",
         {"object o", "c", "s", "struct_begin", "before ( /* a */ ", "x", "string", "1", "generic_end", "/* b */ ",
          "struct_end", "end_of_object"}},
        {"a sequence, after an empty place",
         "o c (q : sequence // a\n (1, // b\n))\n",
         {"object o", "c", "q", "sequence_begin", "before ( // a%&%", count24(1), "string", "1", "generic_end",
          "// b%&%", "sequence_end", "end_of_object"}},
        {"a table",
         "o c (t : table /* a */ (1 2))\n",
         {"object o", "c", "t", "table_begin", "before ( /* a */ ", count24(2), "1", "2", "table_end",
          "end_of_object"}},
        {"after the parenthesis",
         "o c (s : struct( /* a */ x : 1))\n",
         {"object o", "c", "s", "struct_begin", "/* a */ ", "x", "string", "1", "generic_end", "struct_end",
          "end_of_object"}},
    };
    for (const bool as_file : {true, false}) {
        for (const ItemCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (as_file ? ", from a file" : ", from text"));
            EXPECT_EQ(items_of(c.text, as_file), c.items);
        }
    }
}

// A name that the readers of the items would take for the end of its list is no name there.
TEST(ObjectParser, ANameReadingAsTheEndOfItsListIsRefused)
{
    for (const std::string text : {"o c (End_Of_Object : 1, x : 2)", "o c (s : struct(x : 1, struct_end : 2))"}) {
        SCOPED_TRACE(text);
        int flag = -1;
        std::string reports;
        parse_text(text, &flag, &reports);
        EXPECT_EQ(flag, 1);
        const std::string name = text.find("struct_end") != std::string::npos ? "struct_end" : "End_Of_Object";
        EXPECT_EQ(reports, " ERROR: Illegal attribute name\n Illegal name was: " + name + "\n \n");
    }
}

// The names of the list's objects, in order, from its first item; status: that of the search
// that ended the walk. The lists of these tests hold a few objects: a search that never ends is
// stopped after a hundred names, a failure rather than a walk that grows until memory runs out.
std::vector<std::string> object_names(int& status)
{
    PARSER_REWIND();
    std::vector<std::string> names;
    std::string name;
    for (PARSER_NEXT_OBJECT_NAME(name, status); status == 0; PARSER_NEXT_OBJECT_NAME(name, status)) {
        if (names.size() == 100) {
            ADD_FAILURE() << "the object search did not end after " << names.size() << " names";
            break;
        }
        names.push_back(name);
    }
    return names;
}

// Only an object's header begins an object: a text, a name or a cell that begins with the word
// "object" is none, and the object searches neither stop at it nor find it.
TEST(ObjectParser, OnlyTheHeadersBeginObjects)
{
    for (const bool as_file : {true, false}) {
        SCOPED_TRACE(as_file ? "file" : "text");
        items_of("a c (v : \"object x\", objectname : 1, w : object, t : table(object \"object y\"))\nb c ()\n",
                 as_file);
        int status = 0;
        EXPECT_EQ(object_names(status), (std::vector<std::string>{"a", "b"}));
        for (const char* other : {"x", "y", "name", ""}) {
            bool found = true;
            PARSER_FIND_OBJECT(other, found);
            EXPECT_FALSE(found) << other;
        }
        bool found = false;
        PARSER_FIND_OBJECT("B", found);
        EXPECT_TRUE(found);
    }
}

// A comment is the same item whether its text is read from a file or from memory, where the
// writer puts a line-break mark for each line end: the blank after a block comment, the blanks
// before one that opens its line, a nested block and the trailing blanks of a line alike.
TEST(ObjectParser, CommentsReadAlikeFromAFileAndFromText)
{
    const std::pair<const char*, std::string> cases[] = {
        {"a block comment inside a line", "o c (x : 1 /* a */ , y : 2)\n"},
        {"a block comment at a line's end", "o c (x : 1, /* a */\n y : 2)\n"},
        {"an indented block comment on its own line", "o c (x : 1,\n    /* a */\n y : 2)\n"},
        {"a block comment over lines with trailing blanks", "o c (x : 1,\n  /* a   \n b  \n c */ y : 2)\n"},
        {"a nested block comment", "o c (x : 1, /* a /* b */ c */ y : 2)\n"},
        {"a line comment with trailing blanks", "o c (x : 1, // a   \n y : 2)\n"},
        {"a line comment on its own line", "o c (x : 1,\n   // a\n y : 2)\n"},
        {"a comment after the last object", "o c (x : 1)\n/* end */\n"},
        {"a line end after the token that follows a comment",
         "o c (x : 1, /* a */ y\n : 2, t : table(1 /* b */ 2\n))\n"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(items_of(text, false), items_of(text, true));
    }
}

// A quoted cell that begins a table's row keeps its quotes, and the row mark before it is no
// quoted cell.
TEST(ObjectParser, AQuotedCellAfterARowMarkKeepsItsQuotes)
{
    for (const bool as_file : {true, false}) {
        SCOPED_TRACE(as_file ? "file" : "text");
        const Items items = items_of("o c (t : table(1\n \"2\" \"3\"\n \"4\"))\n", as_file);
        const auto begin = std::find(items.begin(), items.end(), "table_begin");
        const auto end = std::find(items.begin(), items.end(), "table_end");
        ASSERT_TRUE(begin != items.end() && end != items.end() && end - begin >= 2);
        const std::string nl(kTableNewLine);
        EXPECT_EQ(Items(begin + 2, end), (Items{"1", nl, "\"2\"", "\"3\"", nl, "\"4\""}));
    }
}

// The writer's form of a value reads back as the value: the text as a value and as a table cell, in
// a file and in text, the same text, in quotes where it was written in them; what no form reads
// back as the value is refused with the reason.
TEST(TokenForm, AValueReadsBackAsItWasWritten)
{
    struct Case {
        const char* text;
        bool keep_quotes;
        const char* written;  // nullptr: refused
        const char* reads_as_or_reason;
    };
    const Case cases[] = {
        {"abc_1.dat", false, "abc_1.dat", "abc_1.dat"},
        {"a/b\\c^$%&*-", false, "a/b\\c^$%&*-", "a/b\\c^$%&*-"},
        {"x/*y", false, "\"x/*y\"", "x/*y"},
        {"a//b", false, "\"a//b\"", "a//b"},
        {"x/", false, "x/", "x/"},
        {"5%&", false, "\"5%&\"", "5%&"},
        {"/*c*/", false, "\"/*c*/\"", "/*c*/"},
        {"object", false, "object", "object"},
        {"object x", false, "\"object x\"", "object x"},
        {"12", true, "\"12\"", "12"},
        {"12", false, "12", "12"},
        {"+1.5e+3", false, "\"+1.5e+3\"", "+1.5e+3"},
        {"two words", false, "\"two words\"", "two words"},
        {" lead", false, "\" lead\"", " lead"},
        {"trail  ", false, "trail", "trail"},
        {" ", false, "\" \"", " "},
        {"", false, "\" \"", " "},
        {"\xc3\xa9t\xc3\xa9", false, "\"\xc3\xa9t\xc3\xa9\"", "\xc3\xa9t\xc3\xa9"},
        {"table", false, nullptr, "the text >table< reads back as the keyword table, in double quotes too"},
        // A separator alone reads back as a text in double quotes, as no word of the syntax does.
        {"(", false, "\"(\"", "("},
        {")", false, "\")\"", ")"},
        {":", false, "\":\"", ":"},
        {",", false, "\",\"", ","},
        {"=", false, "\"=\"", "="},
        {"Ref", false, nullptr, "the text >Ref< reads back as the keyword ref, in double quotes too"},
        {"a\"b", false, nullptr, "the text >a\"b< holds a double quote, which ends a text in double quotes"},
        {"a%&%b", false, nullptr, "the text >a%&%b< holds %&%, which stands for a line end in object text"},
        {"a\tb", false, nullptr, "the text >a\\x09b< holds a control character"},
        {"struct_end", false, nullptr, "the text >struct_end< reads back as the end of a value"},
        {"__%%new_line", false, nullptr, "the text >__%%new_line< reads back as the end of a table row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TokenWriting w = value_token(c.text, c.keep_quotes);
        if (!c.written) {
            EXPECT_FALSE(w.writable);
            EXPECT_EQ(w.reason, c.reads_as_or_reason);
            continue;
        }
        ASSERT_TRUE(w.writable) << w.reason;
        EXPECT_EQ(w.text, c.written);
        // A value's quote marker stands before its "string" item, a cell's before the cell.
        const bool quoted = w.text.front() == '"';
        const std::string read_back = c.reads_as_or_reason;
        const std::string as_read = quoted ? "\"" + read_back + "\"" : read_back;
        for (const bool as_file : {true, false}) {
            SCOPED_TRACE(as_file ? "file" : "text");
            const Items value = items_of("o c (v : " + w.text + ", z : 1)\n", as_file);
            const auto at = std::find(value.begin(), value.end(), "v");
            ASSERT_TRUE(value.end() - at >= 4);
            EXPECT_EQ(*(at + 1), quoted ? "\"string\"" : "string");
            EXPECT_EQ(*(at + 2), read_back);
            EXPECT_EQ(*(at + 3), "generic_end");
            const Items cell = items_of("o c (t : table(" + w.text + " 1))\n", as_file);
            const auto begin = std::find(cell.begin(), cell.end(), "table_begin");
            ASSERT_TRUE(cell.end() - begin >= 5);
            EXPECT_EQ(*(begin + 1), count24(2));
            EXPECT_EQ(*(begin + 2), as_read);
        }
    }
}

// A unit is written as a word the tokenizer reads back as a unit, in quotes where its "/" would
// start a comment; a name that is a word of the syntax is refused.
TEST(TokenForm, AUnitOrANameReadsBackAsItWasWritten)
{
    const std::pair<std::string, std::string> units[] = {
        {"mm", "mm"}, {"S/m", "S/m"}, {"x/*y", "\"x/*y\""}, {"a//b", "\"a//b\""}};
    for (const auto& [unit, written] : units) {
        SCOPED_TRACE(unit);
        const TokenWriting w = name_token(unit, true);
        ASSERT_TRUE(w.writable) << w.reason;
        EXPECT_EQ(w.text, written);
        for (const bool as_file : {true, false}) {
            const Items items = items_of("o c (v : 2 " + w.text + ", z : 1)\n", as_file);
            const auto at = std::find(items.begin(), items.end(), "v");
            ASSERT_TRUE(items.end() - at >= 5);
            EXPECT_EQ(*(at + 3), written.front() == '"' ? "\"" + unit + "\"" : unit);
            EXPECT_EQ(*(at + 4), "generic_end");
        }
    }
    EXPECT_EQ(name_token("a_1.b").text, "a_1.b");
    for (const char* name : {"table", "Ref", "1a", "a b", ""}) {
        SCOPED_TRACE(name);
        const TokenWriting w = name_token(name);
        EXPECT_FALSE(w.writable);
        EXPECT_EQ(w.reason, "the name >" + std::string(name) + "< does not read back as a name");
    }
}

// A word of a file that holds "%&%", the mark of a comment's line end, is no text: it could not be
// told from one. In double quotes it is read, to be refused where it is used.
// A comment's own characters are held apart from the line-break marks its text carries: held, they
// hold no "%&" that could make a mark with a mark or a character beside them, and written they are
// the characters read.
TEST(TokenForm, ACommentsOwnCharactersComeBackAsTheyWereWritten)
{
    for (const std::string text :
         {"// a %&% b", "// 5%&", "/* %&%&% */", "// %", "// &%", "// a \x1a& b", "// \x1a\x1a", "// plain"}) {
        SCOPED_TRACE(text);
        const std::string held = comment_text_held(text);
        EXPECT_EQ(held.find("%&"), std::string::npos) << held;
        EXPECT_EQ(comment_text_written(held), text);
        // Between marks, as a comment over lines is held, each line still comes back whole.
        const std::string lines = "%&%" + held + "%&%" + held + "%&%";
        EXPECT_EQ(lines.find("%&%", 3), 3 + held.size());
        EXPECT_EQ(comment_text_written(lines), "%&%" + text + "%&%" + text + "%&%");
    }
}

TEST(ObjectParser, AWordHoldingTheLineBreakMarkIsRefused)
{
    const std::pair<std::string, std::string> cases[] = {
        {"o c (t : table(%&%e*))\n", "Missing right parenthesis in or preceding line    1"},
        {"o c (x : a%&%b)\n", "Illegal attribute construct in or preceding line    1"},
    };
    for (const auto& [text, report] : cases) {
        SCOPED_TRACE(text);
        int flag = -1;
        const std::string file = test::write_temp_file("m.kob", text);
        const std::string reports = test::reports_of([&] { PARSER(file, std::nullopt, "file", flag); });
        EXPECT_EQ(flag, 1);
        EXPECT_NE(reports.find(report), std::string::npos) << reports;
    }
    EXPECT_EQ(items_of("o c (x : \"a%&%b\")\n", true),
              (Items{"object o", "c", "x", "\"string\"", "a%&%b", "generic_end", "end_of_object"}));
}

TEST(ItemStorage, CursorOperations)
{
    int flag = -1;
    PARSER("", std::string("a c (x : 1) // c1%&% B c (y : \"q\")"), "string", flag);
    ASSERT_EQ(flag, 0);
    bool found = false;
    std::string word;
    int status = 0;
    PARSER_FIND_OBJECT("b", found);
    EXPECT_TRUE(found);
    PARSER_NEXT_WORD(word, status);
    EXPECT_EQ(word, "c");
    PARSER_FIND_OBJECT("A", found);  // wraps to the start
    EXPECT_TRUE(found);
    PARSER_FIND_OBJECT("nosuch", found);
    EXPECT_FALSE(found);

    PARSER_REWIND();
    std::string name;
    PARSER_SET_PREFIX("p_  ");
    PARSER_NEXT_OBJECT_NAME(name, status);
    EXPECT_EQ(name, "p_a");
    PARSER_CLEAR_PREFIX();
    PARSER_NEXT_OBJECT_NAME(name, status);  // reads the comment item, then the header
    EXPECT_EQ(name, "B");
    PARSER_STEP_BACK();
    std::optional<std::string> item;
    PARSER_NEXT_ITEM(item, status);
    EXPECT_EQ(*item, "// c1%&%");

    // Quoted words and comment skipping.
    bool quoted = false;
    PARSER_FIND_OBJECT("b", found);
    for (int i = 0; i < 3; ++i)
        PARSER_NEXT_WORD_QUOTED(word, quoted, status);
    EXPECT_EQ(word, "string");  // the marker stands before the items of the quoted value
    EXPECT_TRUE(quoted);
    PARSER_NEXT_WORD(word, status);
    EXPECT_EQ(word, "q");

    // Insert after the last read item leaves the cursor; a reread returns the inserted item.
    std::optional<std::string> extra = std::string("inserted");
    PARSER_INSERT_ITEM(extra, status);
    EXPECT_FALSE(extra.has_value());
    PARSER_NEXT_WORD(word, status);
    EXPECT_EQ(word, "generic_end");
    PARSER_NEXT_WORD(word, status);
    EXPECT_EQ(word, "end_of_object");
    PARSER_NEXT_WORD(word, status);
    EXPECT_EQ(word, std::string(kEndOfStorage));
    EXPECT_EQ(status, 1);
}

// The end of the item list is told by the object search's status, not by a text: an object may be
// named as the text the search gives there, and the objects after it are still found.
TEST(ItemStorage, TheEndOfTheListIsToldByItsStatus)
{
    for (const bool as_file : {true, false}) {
        SCOPED_TRACE(as_file ? "file" : "text");
        items_of("a c ()\nend_of_storage c ()\nz c ()\n", as_file);
        int status = 0;
        EXPECT_EQ(object_names(status), (std::vector<std::string>{"a", "end_of_storage", "z"}));
        EXPECT_EQ(status, kEndOfItems);
    }
    // The object-file reader of the analysis program walks the same list: it reads every object of
    // the file and writes them back, the one named as the list's end and the one after it included.
    const std::filesystem::path dir = zoral::test::temp_dir();
    const std::string objects = "a  coor_sys  \n(\n)\n \nend_of_storage  coor_sys  \n(\n)\n \nz  coor_sys  \n(\n)\n \n";
    zoral::test::write_temp_file("in.kob", objects);
    zoral::test::write_temp_file("t.kmd", "files read all in.kob\nfiles write all out.kob\nquit\n");
    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.feed_stdin = true;
    const zoral_test::RunResult r = zoral_test::run_in(dir, {"t.kmd", "t.out", "t.log"}, options);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(zoral::test::read_file((dir / "out.kob").string()), objects) << r.out;
}

// A text in double quotes is a value whatever it begins with: the readers that pass over comments
// take it as the word it is, and pass over the comments the parser stored.
TEST(ItemStorage, AQuotedTextThatBeginsLikeACommentIsAWord)
{
    for (const bool as_file : {true, false}) {
        SCOPED_TRACE(as_file ? "file" : "text");
        items_of("o c (v : \"// x\", w : \"/* y */\", // a comment\n z : \"%&\")\n", as_file);
        bool found = false;
        PARSER_FIND_OBJECT("o", found);
        ASSERT_TRUE(found);
        std::vector<std::string> words;
        std::string word;
        int status = 0;
        for (PARSER_NEXT_WORD(word, status); status == 0; PARSER_NEXT_WORD(word, status))
            words.push_back(word);
        EXPECT_EQ(words,
                  (std::vector<std::string>{"c", "v", "string", "// x", "generic_end", "w", "string", "/* y */",
                                            "generic_end", "z", "string", "%&", "generic_end", "end_of_object"}));
    }
}

// The comments after the last object of a list are its closing comment; after any other object
// there is none, nor after the last when no comment follows it.
TEST(ItemStorage, TheCommentAfterTheLastObjectIsItsClosingComment)
{
    for (const bool as_file : {true, false}) {
        SCOPED_TRACE(as_file ? "file" : "text");
        const Items items = items_of("a c (x : 1) // after a\nb c (y : 2) // after b\n/* and the end */\n", as_file);
        bool found = false;
        PARSER_FIND_OBJECT("a", found);
        std::string word;
        int status = 0;
        do
            PARSER_NEXT_WORD(word, status);
        while (status == 0 && word != "end_of_object");
        EXPECT_EQ(parser_closing_comment(), std::nullopt);
        do
            PARSER_NEXT_WORD(word, status);
        while (status == 0 && word != "end_of_object");
        ASSERT_GE(items.size(), 1u);
        EXPECT_EQ(parser_closing_comment(), items.back());
        EXPECT_EQ(items.back().find("// after b"), 0u) << items.back();
    }
    items_of("a c (x : 1)\n", true);
    PARSER_REWIND();
    std::string word;
    int status = 0;
    do
        PARSER_NEXT_WORD(word, status);
    while (status == 0 && word != "end_of_object");
    EXPECT_EQ(parser_closing_comment(), std::nullopt);
}

// The object searches on a list just parsed, before any other read, step back to the header they
// found, as after a rewind.
TEST(ItemStorage, AStepBackOnAFreshListGoesToTheHeader)
{
    int flag = -1;
    PARSER("", std::string("a c (x : 1)"), "string", flag);
    ASSERT_EQ(flag, 0);
    std::string name;
    int status = 0;
    PARSER_NEXT_OBJECT_NAME(name, status);
    EXPECT_EQ(name, "a");
    PARSER_STEP_BACK();
    std::optional<std::string> item;
    PARSER_NEXT_ITEM(item, status);
    EXPECT_EQ(item, "object a");
    EXPECT_EQ(status, 0);
}

TEST(ItemStorage, ReadsWithoutAUsableList)
{
    int flag = -1;
    std::string reports;
    parse_text("o c (", &flag);
    std::optional<std::string> item;
    int status = 0;
    PARSER_NEXT_ITEM(item, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(*item, std::string(kNoItems));

    PARSER("", std::string("   "), "string", flag);
    EXPECT_EQ(flag, 0);
    reports = test::reports_of([&] { PARSER_NEXT_ITEM(item, status); });
    EXPECT_EQ(*item, std::string(kNoItems));
    EXPECT_NE(reports.find("No objects found"), std::string::npos) << reports;
}

}  // namespace
}  // namespace zoral
