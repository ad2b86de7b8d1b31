// strings_test.cpp — varying strings, tokens, number conversions and whole-line input/output.
#include "base/strings/control_characters.h"
#include "base/strings/prefixed_name.h"
#include "base/strings/vstr.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zoral;

// Checks the shared text routines against fixed inputs, from token walking and number conversion
// to line input and output, escaped display and prefixed names. Two kinds of text take part:
// std::string buffers of fixed length, filled out with blanks, and VString values, which can also
// be unallocated. Positions in a text count from 1. Results often come back through reference
// arguments, so many tests load these beforehand with values the call must replace. The rows of a
// TokenStep table run in order, because pos carries over from one call to the next.
struct TokenStep {
    const char* token;
    int count;
    int pos;
};

TEST(Tokens, WalkAFixedTextAndAnEightyCharacterOne)
{
    const std::string line = "  create  coor_sys";  // 18 characters
    std::string token(20, ' ');
    int pos = 1, count = 0;
    // "create" fills positions 3 to 8, so pos becomes 9, the separator after it; "coor_sys" fills
    // 11 to 18 and leaves 19, one past the text. The third call starts outside the text and gives
    // pos 0.
    const TokenStep steps[] = {{"create", 6, 9}, {"coor_sys", 8, 19}, {"", 0, 0}};
    for (const TokenStep& s : steps) {
        STR_NEXT_TOKEN(line, " ", pos, token, count);
        // The token buffer keeps its 20 characters and is filled out with blanks, so they must be
        // trimmed before comparing.
        EXPECT_EQ(std::string(trimmed(token)), s.token);
        EXPECT_EQ(count, s.count);
        EXPECT_EQ(pos, s.pos);
    }
    const std::string wide = fixed_text(line, 80);
    pos = 1;
    // The same text padded to 80 ends differently: the third call starts at 19, still inside the
    // text, runs over blanks only and stops at 81. A caller must therefore end its loop on count
    // 0, as pos may be 0 or one past the end.
    const TokenStep wide_steps[] = {{"create", 6, 9}, {"coor_sys", 8, 19}, {"", 0, 81}};
    for (const TokenStep& s : wide_steps) {
        STR_NEXT_TOKEN(wide, " ", pos, token, count);
        EXPECT_EQ(count, s.count);
        EXPECT_EQ(pos, s.pos);
    }
    // A start of 0 lies before the first character: no token is found and pos stays 0, so calling
    // again after the end is harmless.
    pos = 0;
    STR_NEXT_TOKEN(wide, " ", pos, token, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pos, 0);
}

TEST(Tokens, TabSeparatesLongTokensAreCutAndUnallocatedSourceGivesNothing)
{
    std::string token(3, ' ');
    int pos = 1, count = 0;
    // The tab ends the token although only a blank is passed as separator. The count is the 3
    // characters stored, not the 6 of the token in the source.
    STR_NEXT_TOKEN("abcdef\tgh", " ", pos, token, count);
    EXPECT_EQ(token, "abc");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pos, 7);  // moved past the whole token
    STR_NEXT_TOKEN("abcdef\tgh", " ", pos, token, count);
    EXPECT_EQ(token, "gh ");

    // src holds no value, while vtoken starts with one, so the check below shows that the call
    // takes the old token away.
    VString src, vtoken = std::string("old");
    pos = 1;
    VSTR_NEXT_TOKEN(src, " ", pos, vtoken, count);
    EXPECT_FALSE(vtoken.has_value());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pos, 0);

    src = std::string("a, b,,c");
    pos = 1;
    std::vector<std::string> words;
    // Neighbouring separators count as one: the two commas before "c" give no empty token, which
    // would have ended this loop early with count 0.
    for (VSTR_NEXT_TOKEN(src, " ,", pos, vtoken, count); count > 0; VSTR_NEXT_TOKEN(src, " ,", pos, vtoken, count))
        words.push_back(*vtoken);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Intoch, WritesLeftAlignedOrFillsWithDashes)
{
    struct Case {
        long long value;
        int length;
        const char* text;
        int result;
    };
    // The result is the number of characters used, sign included, or -1 when the number does not
    // fit. -12345 needs 6 places in a field of 5, so the whole field turns to dashes instead of
    // showing a cut number.
    const Case cases[] = {
        {-45, 5, "-45  ", 3},     {12345, 5, "12345", 5},   {0, 5, "0    ", 1},
        {-12345, 5, "-----", -1}, {123456, 5, "-----", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The size of the text is the field width. Filling it with 'x' shows whether the places
        // after a short number are really blanked.
        std::string text(static_cast<std::size_t>(c.length), 'x');
        testing::internal::CaptureStdout();
        EXPECT_EQ(INTOCH(c.value, text), c.result);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(text, c.text);
        // The warning must appear exactly when the result is negative; a number that fits prints
        // none.
        EXPECT_EQ(printed.find("***  FUNCTION INTOCH. Warning") != std::string::npos, c.result < 0);
    }
}

TEST(StrToReal, ReadsTheFirstItemOrSaysWhyNot)
{
    struct Case {
        const char* text;
        double value;
        int status;
    };  // status 1 = "positive"
    // A blank, comma or slash ends the item, so "7,8" reads as 7, and D serves as an exponent
    // letter like E. Text with no number at its start gives -1 and the value 0, while one that
    // starts like a number and then breaks off, such as "1e", gives a positive status.
    const Case cases[] = {
        {"  12.5 mm", 12.5, 0}, {"1.5e3", 1500, 0}, {"-.5", -0.5, 0}, {"2.5D-1", 0.25, 0},
        {"7,8", 7, 0},          {"3/", 3, 0},       {"mm", 0, -1},    {"", 0, -1},
        {"   ", 0, -1},         {"+x", 0, 1},       {"1.2.3", 0, 1},  {"1e", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        int status = 99;
        STR_TO_REAL(VString(c.text), v, status);
        // For a malformed number only the sign of the status is fixed; its exact value and what v
        // then holds are left open.
        if (c.status > 0) {
            EXPECT_GT(status, 0);
        } else {
            EXPECT_EQ(status, c.status);
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    double v = 0;
    int status = 0;
    STR_TO_REAL(VString(), v, status);  // unallocated
    EXPECT_EQ(status, -1);
}

TEST(VaryingString, UnallocatedAndEmptyStayDistinct)
{
    VString s;
    // Appending with a length of 0 must not allocate the target as a side effect.
    VSTR_APPEND(s, "abc", 0);
    EXPECT_FALSE(s.has_value());
    std::ostringstream out;
    int status = 0;
    // An unallocated string writes nothing, not even the line end that "ADVANCE" would add, and
    // reports -999.
    VSTR_WRITE_LINE(out, s, "ADVANCE", status);
    EXPECT_EQ(status, -999);
    EXPECT_EQ(out.str(), "");
    // Ensuring a value gives one blank, not a string of length 0.
    VSTR_ENSURE(s);
    EXPECT_EQ(*s, " ");

    VString e;
    // An allocated string of length 0 passes its state on, so e has a value afterwards; copying an
    // unallocated one does the same and drops "keep".
    VSTR_CONCAT(e, VString(std::string()));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(VSTR_LEN(e), 0);
    VString d = std::string("keep");
    VSTR_COPY(d, VString());
    EXPECT_FALSE(d.has_value());
}

TEST(VaryingString, ExtractComparesAndSearches)
{
    const VString src = std::string("abcdef");
    VString dst = std::string("old");
    // Each pair breaks one rule for a range in 6 characters: a start before 1, an end past 6, an
    // end before the start. The target then keeps its old text and is not cleared.
    for (auto [p, q] : {std::pair{0, 2}, {3, 9}, {4, 3}}) {
        VSTR_EXTRACT(dst, src, p, q);
        EXPECT_EQ(*dst, "old");
    }
    // Both ends belong to the range, so 2 to 4 gives three characters.
    VSTR_EXTRACT(dst, src, 2, 4);
    EXPECT_EQ(*dst, "bcd");
    VSTR_APPEND_PART(dst, src, 6, 6);
    EXPECT_EQ(*dst, "bcdf");

    // Trailing blanks do not count on either side, and an unallocated string equals a text of
    // blanks. Equality therefore cannot tell unallocated from blank; has_value can.
    EXPECT_TRUE(VSTR_EQUALS(VString("abc"), "abc   "));
    EXPECT_TRUE(VSTR_EQUALS(VString("abc  "), "abc"));
    EXPECT_FALSE(VSTR_EQUALS(VString("ab"), "abc"));
    EXPECT_TRUE(VSTR_EQUALS(VString(), "   "));

    // The result is the position of the match, with 0 for none; the flag looks for the last match
    // instead of the first. An empty pattern counts as not found.
    EXPECT_EQ(VSTR_INDEX(VString("a.b.c"), "."), 2);
    EXPECT_EQ(VSTR_INDEX(VString("a.b.c"), ".", true), 4);
    EXPECT_EQ(VSTR_INDEX(VString("abc"), ""), 0);
    EXPECT_EQ(VSTR_INDEX(VString(), "a"), 0);
}

TEST(FixedText, CaseAndAdjustment)
{
    // The byte \xe9 must survive both directions: only the letters a to z and their capitals
    // change, and the length stays the same.
    std::string t = "mno_9\xe9z  ";
    STR_UPPER(t);
    EXPECT_EQ(t, "MNO_9\xe9Z  ");
    STR_LOWER(t);
    EXPECT_EQ(t, "mno_9\xe9z  ");

    std::string a = "   ab";
    int shift = 0;
    bool blank = true;
    // The text moves left by 3 and gets 3 blanks at its end, so its length stays 5. A text of
    // blanks reports its whole length as the shift, and only the blank flag marks it as empty.
    STR_ADJUSTL(a, shift, blank);
    EXPECT_EQ(a, "ab   ");
    EXPECT_EQ(shift, 3);
    EXPECT_FALSE(blank);
    std::string b(5, ' ');
    STR_ADJUSTL(b, shift, blank);
    EXPECT_EQ(shift, 5);
    EXPECT_TRUE(blank);

    EXPECT_TRUE(CHAR_IS_LETTER('Z'));
    EXPECT_FALSE(CHAR_IS_LETTER('_'));
    EXPECT_TRUE(CHAR_IS_DIGIT('0'));
    EXPECT_FALSE(CHAR_IS_DIGIT('a'));
}

// The text helpers every module shares: which characters count as blank, which end is cut, and
// whether a long text survives padding are the differences that matter to their callers.
TEST(TextHelpers, TrimPadAndCaseTable)
{
    struct Case {
        const char* what;
        std::string got;
        std::string want;
    };
    const Case cases[] = {
        {"trimmed keeps leading blanks", std::string(trimmed("  ab  ")), "  ab"},
        {"trimmed of all blanks", std::string(trimmed("    ")), ""},
        {"trim_right cuts spaces only", trim_right(" a\tb \t  "), " a\tb \t"},
        {"trim_right with tabs", trim_right(" a\tb \t  ", " \t"), " a\tb"},
        {"trim_right with carriage return", trim_right("line \r", " \r"), "line"},
        {"trim_right of empty", trim_right(""), ""},
        {"trim both ends", trim("  a b  "), "a b"},
        {"trim keeps tabs by default", trim("\t a \t"), "\t a \t"},
        {"trim with tabs", trim("\t a b\t ", " \t"), "a b"},
        {"trim of all blanks", trim("   "), ""},
        {"lower_trimmed cuts the right end only", lower_trimmed("  MiXed  "), "  mixed"},
        {"lower_trimmed leaves other bytes", lower_trimmed("A\xc9Z"), "a\xc9z"},
        {"to_upper whole text", to_upper(" ab c "), " AB C "},
        {"to_lower whole text", to_lower("AB_9 Z"), "ab_9 z"},
        {"padded appends blanks", padded("ab", 4), "ab  "},
        {"padded keeps a longer text", padded("abcdef", 4), "abcdef"},
        {"fixed_text cuts a longer text", fixed_text("abcdef", 4), "abcd"},
        {"fixed_text pads a shorter one", fixed_text("ab", 4), "ab  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Lines, ReadsAnyLengthEmptyLinesAndEndOfFile)
{
    std::istringstream in(std::string(200, 'x') + "\n\nlast\r\n");
    VString s;
    bool eof = false;
    int status = 1, length = -1;
    // The length argument is an optional pointer; the later reads leave it out.
    VSTR_READ_LINE(in, s, eof, status, &length);
    EXPECT_EQ(length, 200);
    VSTR_READ_LINE(in, s, eof, status, &length);
    // An empty line leaves the string unallocated with length 0, so only eof tells it from the end
    // of the input.
    EXPECT_FALSE(s.has_value());
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(eof);
    VSTR_READ_LINE(in, s, eof, status);
    EXPECT_EQ(*s, "last");  // the CR of a Windows line end is dropped
    VSTR_READ_LINE(in, s, eof, status);
    EXPECT_TRUE(eof);
    // Reaching the end is no error: status stays 0, and a read loop must test eof as well.
    EXPECT_EQ(status, 0);

    std::ostringstream out;
    // "NO" leaves the line open, so the next write continues it and the two calls make one line.
    VSTR_WRITE_LINE(out, VString("ab"), "NO", status);
    VSTR_WRITE_LINE(out, VString("cd"), "ADVANCE", status);
    EXPECT_EQ(out.str(), "abcd\n");
}

// What a report shows of a text from outside: every byte that is no part of a well-formed UTF-8
// character, and every control character, as \xNN; UTF-8 text as it stands.
TEST(ShownWithEscapes, KeepsUtf8TextAndEscapesEveryOtherByte)
{
    struct Case {
        const char* what;
        std::string text, shown;
    };
    // The NUL is appended as a character because a string built from a literal alone would stop
    // there. The literal after \x9b is split because a hex escape takes in every hex digit that
    // follows, and the 2 would become part of it.
    const Case cases[] = {
        {"plain text", "horn_1.kob", "horn_1.kob"},
        {"accented letters and symbols", "r\xc3\xa9sum\xc3\xa9 \xce\xb8 \xe2\x82\xac \xf0\x9f\x93\xa1",
         "r\xc3\xa9sum\xc3\xa9 \xce\xb8 \xe2\x82\xac \xf0\x9f\x93\xa1"},
        {"escape, bell, NUL, tab and DEL", std::string("a\x1b[31m\x07") + '\0' + "\t\x7f",
         "a\\x1b[31m\\x07\\x00\\x09\\x7f"},
        {"a Latin-1 letter", "caf\xe9", "caf\\xe9"},
        {"bytes of a binary file", "\x80\xbf\xfe\xff", "\\x80\\xbf\\xfe\\xff"},
        {"a character cut at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
        {"a lead byte before plain text", "\xc3x", "\\xc3x"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"the last character, U+10FFFF", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"a C1 control (CSI) in UTF-8",
         "a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b"
         "2J"},
        {"the first character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_with_escapes(c.text), c.shown) << c.what;
    // The echo of a line keeps the tabs it is indented with, and escapes the rest.
    EXPECT_EQ(shown_with_escapes("\tcommand\x1b\t\xff", true), "\tcommand\\x1b\t\\xff");
}

// Under a prefix a name keeps its characters where the two fit the 132 a name may have; past them it
// takes a form of exactly 132 that begins with the prefix and the name and ends in "_" and eight
// hexadecimal digits of FNV-1a (32 bits) of the name in lower case: the same in every case of the
// name, another for a name that differs only past the kept characters. A prefix that leaves no room
// for the digits shortens nothing (the read refuses the name with its length). Digits worked out
// by hand from the hash's definition.
TEST(PrefixedName, FitsOrTakesAFormOfItsOwnWithinTheLimit)
{
    const std::string x127(127, 'x'), x126(126, 'x'), x108(108, 'x'), xs108(108, 'X');
    struct Row {
        const char* what;
        std::string prefix, name, form;
    };
    // In the shortened rows the lengths add up as 10 for the prefix, 5 for "flare", 108 kept
    // characters and 9 for "_" with its digits: 132. The row one past the limit joins to 10 + 123
    // = 133; its empty form means that only the length is checked.
    const Row rows[] = {
        {"fits exactly", "p_", "n" + std::string(129, 'a'), "p_n" + std::string(129, 'a')},
        {"one past", "imported1_", "flare" + std::string(118, 'x'), ""},
        {"a name of 132", "imported1_", "flare" + x127, "imported1_flare" + x108 + "_f7631435"},
        {"the same name in capitals", "imported1_", "FLARE" + std::string(127, 'X'),
         "imported1_FLARE" + xs108 + "_f7631435"},
        {"another last character", "imported1_", "flare" + x126 + "y", "imported1_flare" + x108 + "_f66312a2"},
        {"a prefix of 124 leaves no room", std::string(124, 'p'), "flare", std::string(124, 'p') + "flare"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string form = prefixed_name(r.prefix, r.name);
        // The bound is the larger of the limit and the plain join, because a name that is not
        // shortened keeps its full length.
        EXPECT_LE(form.size(), std::max<std::size_t>(kMaxObjectNameLength, r.prefix.size() + r.name.size()));
        EXPECT_EQ(form.compare(0, r.prefix.size(), r.prefix), 0);
        if (!r.form.empty())
            EXPECT_EQ(form, r.form);
        else
            EXPECT_EQ(form.size(), kMaxObjectNameLength);
        // prefix_shortens must agree with what prefixed_name does: false for the join of exactly
        // 132, true for the one of 133.
        EXPECT_EQ(prefix_shortens(r.prefix, r.name), form != r.prefix + r.name);
    }
}
