// parser_input_test.cpp — object text read where its caller holds it, after a head of the parser's
// own (an object's name and class): the items, the outcome and the reports are those of the one
// joined text, wherever a comment, a line-break mark or a quote stands against the text's ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/parser/item_storage.h"
#include "framework/parser/object_parser.h"
#include "test_support.h"

namespace zoral {
namespace {

struct Parsed {
    int flag = -1;
    std::string reports;
    std::vector<std::string> items;
    bool operator==(const Parsed&) const = default;
};

template <typename Run>
Parsed parsed(const Run& run)
{
    Parsed p;
    p.reports = test::reports_of([&] { run(p.flag); });
    if (p.flag != 0)
        return p;
    PARSER_REWIND();
    std::optional<std::string> item;
    int status = 0;
    for (PARSER_NEXT_ITEM(item, status); status == 0; PARSER_NEXT_ITEM(item, status))
        p.items.push_back(*item);
    return p;
}

void PrintTo(const Parsed& p, std::ostream* os)
{
    *os << "flag " << p.flag << ", reports >" << p.reports << "<, items";
    for (const std::string& i : p.items)
        *os << " [" << i << "]";
}

// Every text is cut at every place into a head and the rest, so that each mark, comment start
// and end and quote also stands across the cut.
TEST(ParserInput, TextAfterAHeadReadsAsTheJoinedText)
{
    const std::string texts[] = {
        "o c (x : 1, y : \"a b\")",
        "o c (x : 1)%&%",                        // a line-break mark at the very end
        "o c (x : \"%&\")%&",                    // a mark cut by the text's end: no mark
        "o c (x : 1) // a comment to the end",   // a line comment with no mark after it
        "o c (x : 1) //",                        // the comment's start at the end
        "o c (x : 1 // c%&%, y : 2)",            // a line comment up to a mark
        "o c /* first */ (x : 1)",               // a block comment before the attributes
        "o c (x : 1) /* a /* nested */ one */",  // nested, at the end
        "o c (x : 1)%&%   /* after blanks */%&%",
        "o c (x : table(1 2%&% /* in a row */ 3 4))",
        "o c (x : 1) /* never closed",
        "o c (x : \"never closed)",
        "o c (x : 1",
        "",
        "%&%",
    };
    for (const std::string& text : texts) {
        const Parsed joined = parsed([&](int& flag) { PARSER("", text, "string", flag); });
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            SCOPED_TRACE(">" + text.substr(0, cut) + "< >" + text.substr(cut) + "<");
            const Parsed in_place = parsed([&](int& flag) {
                PARSER_TEXT(std::string_view(text).substr(0, cut), std::string_view(text).substr(cut), flag);
            });
            EXPECT_EQ(in_place, joined);
        }
    }
}

}  // namespace
}  // namespace zoral
