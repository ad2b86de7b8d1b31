// xml_value_blocks_test.cpp — the values of a file as the reader takes them: every block whole,
// exactly the values its sizes declare, each a value of its type; a damaged block refuses the file
// with the place of the fault, the variable and what was wrong. Line ends and line breaks between
// values are the writer's choice and read alike.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;
using edi_test::slurp;
using edi_test::spit;

namespace {

// Stores the values into component c of v in the order the file writes them (last dimension fastest).
template <class E>
void fill(Variable& v, Component& c, const std::vector<E>& values)
{
    MultiIterator it(v, nullptr, nullptr, nullptr, c);
    for (const E& value : values) {
        ASSERT_FALSE(it.atEnd());
        *static_cast<E*>(it.element()) = value;
        it.increment();
    }
    ASSERT_TRUE(it.atEnd());
}

// "line L, column C" of the byte at pos of an ASCII text, both counted from 1.
std::string place_of(const std::string& text, std::size_t pos)
{
    const std::size_t line_start = text.rfind('\n', pos == 0 ? 0 : pos - 1);
    const std::size_t column = line_start == std::string::npos ? pos + 1 : pos - line_start;
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n') + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

class EdiValueBlocks : public ScratchDir {
protected:
    // A file as the library writes it: All holds three values of each type (inline), Grid 9 rows of
    // 4 doubles and Field 11 rows of 3 dcomplex values (both in the data section, a row a line),
    // Record a structure of an int n and a double x, Empty a dimension of size 0.
    std::string written()
    {
        auto* f = new File(path("blocks.edi"), modeRead | modeWrite);
        const int types[] = {typeBool, typeChar,  typeString, typeShort,   typeInt,
                             typeLong, typeFloat, typeDouble, typeComplex, typeDcomplex};
        Variable* all = f->createVariable("All");
        all->setRank(1);
        all->setComponentCount(10, -1);
        for (int i = 0; i < 10; ++i) {
            all->topLevel[i]->setType(Type::byIndex(types[i]));
            all->topLevel[i]->name = "c" + std::to_string(i);
        }
        all->setSize(0, 3);
        fill<std::uint8_t>(*all, *all->topLevel[0], {1, 0, 1});
        fill<std::int8_t>(*all, *all->topLevel[1], {'a', 'b', 'c'});
        fill<std::string>(*all, *all->topLevel[2], {"x1", "y 2", ""});
        fill<std::int16_t>(*all, *all->topLevel[3], {-32768, 0, 32767});
        fill<std::int32_t>(*all, *all->topLevel[4], {-2147483647 - 1, 7, 2147483647});
        fill<std::int32_t>(*all, *all->topLevel[5], {1, -2, 3});
        fill<float>(*all, *all->topLevel[6], {0.5f, -2.5f, 1048576.0f});
        fill<double>(*all, *all->topLevel[7], {0.25, -1.5, 1e-300});
        fill<std::complex<float>>(*all, *all->topLevel[8], {{1, 2}, {3, 4}, {5, 6}});
        fill<std::complex<double>>(*all, *all->topLevel[9], {{1, -1}, {2, -2}, {3, -3}});

        Variable* grid = f->createVariable("Grid");
        grid->setRank(2);
        grid->topLevel[0]->setType(Type::byIndex(typeDouble));
        grid->setSize(0, 9);
        grid->setSize(1, 4);
        std::vector<double> g;
        for (int i = 0; i < 36; ++i)
            g.push_back(i + 0.5);
        fill(*grid, *grid->topLevel[0], g);

        Variable* field = f->createVariable("Field");
        field->setRank(2);
        field->topLevel[0]->setType(Type::byIndex(typeDcomplex));
        field->setSize(0, 11);
        field->setSize(1, 3);
        std::vector<std::complex<double>> z;
        for (int i = 0; i < 33; ++i)
            z.emplace_back(i, -i - 0.5);
        fill(*field, *field->topLevel[0], z);

        Variable* record = f->createVariable("Record");
        record->setRank(1);
        record->setSize(0, 2);
        record->topLevel[0]->setType(Type::byIndex(typeStructure));
        record->setComponentCount(2, 0);
        Component& n = *record->topLevel[0]->members[0];
        Component& x = *record->topLevel[0]->members[1];
        n.name = "n";
        n.setType(Type::byIndex(typeInt));
        x.name = "x";
        x.setType(Type::byIndex(typeDouble));
        fill<std::int32_t>(*record, n, {4, 5});
        fill<double>(*record, x, {0.5, 1.5});

        Variable* empty = f->createVariable("Empty");
        empty->setRank(1);
        empty->topLevel[0]->setType(Type::byIndex(typeDouble));
        empty->setSize(0, 0);
        EXPECT_EQ(f->close(), 0);
        delete f;
        return slurp(path("blocks.edi"));
    }

    // Reads the file; "" when it reads, else the reader's text.
    std::string readBack(const std::string& text)
    {
        spit(path("b.edi"), text);
        File f(path("b.edi"), modeRead | modeWrite);
        f.writeOnClose = false;
        return f.read() == 0 ? std::string() : f.errorText(errFormat);
    }
};

}  // namespace

// One fault per row: the whole message names the place of the fault (the bad token, the extra
// value, the one line that does not hold a row, or where a block ends short), the variable, its
// component when it has several, and what was wrong.
TEST_F(EdiValueBlocks, ADamagedBlockRefusesTheFileWithItsPlaceAndVariable)
{
    const std::string good = written();
    ASSERT_EQ(readBack(good), "");
    const std::string grid =
        " 0.5 1.5 2.5 3.5\n 4.5 5.5 6.5 7.5\n 8.5 9.5 10.5 11.5\n 12.5 13.5 14.5 15.5\n"
        " 16.5 17.5 18.5 19.5\n";
    ASSERT_NE(good.find(grid), std::string::npos);
    struct Row {
        const char* what;
        std::string from, to;  // the damage: the first `from` becomes `to`
        std::string at;        // the fault is at the first `at` from the damage on
        std::string reason;
        bool declared = false;  // the fault is at the first `at` of the file: a declaration
    };
    const std::string c7 = "variable All, component 8 (c7): ";
    const Row rows[] = {
        {"a word in place of a double", " 0.25 -1.5 1e-300<", " 0.25 abc 1e-300<", "abc",
         c7 + "abc is no double value"},
        {"a double with a decimal comma", " 0.25 -1.5 1e-300<", " 0,25 -1.5 1e-300<", "0,25",
         c7 + "0,25 is no double value"},
        {"a double beyond the largest", " 0.25 -1.5 1e-300<", " 0.25 -1.5 1e400<", "1e400",
         c7 + "1e400 is out of the range of double (-1.797693134862316e+308 to 1.797693134862316e+308)"},
        // A real number is written in decimal: no nan, no infinity, no hexadecimal number.
        {"nan for a double", " 0.25 -1.5 1e-300<", " 0.25 nan 1e-300<", "nan", c7 + "nan is no double value"},
        {"an infinity for a double", " 0.25 -1.5 1e-300<", " 0.25 -inf 1e-300<", "-inf",
         c7 + "-inf is no double value"},
        {"a hexadecimal double", " 0.25 -1.5 1e-300<", " 0.25 0x1p3 1e-300<", "0x1p3", c7 + "0x1p3 is no double value"},
        {"NaN for a float", " 0.5 -2.5 1048576<", " 0.5 NaN 1048576<", "NaN",
         "variable All, component 7 (c6): NaN is no float value"},
        {"infinity for an imaginary part", " 1 -1 2 -2 3 -3<", " 1 -1 2 infinity 3 -3<", "infinity",
         "variable All, component 10 (c9): infinity is no dcomplex value"},
        {"a hexadecimal int", " -2147483648 7 2147483647<", " -2147483648 0x7 2147483647<", "0x7",
         "variable All, component 5 (c4): 0x7 is no int value"},
        {"a hexadecimal double on a data line", " 12.5 13.5 14.5 15.5\n", " 12.5 13.5 0xe.8p0 15.5\n", "0xe",
         "variable Grid: 0xe.8p0 is no double value"},
        {"a double missing", " 0.25 -1.5 1e-300<", " 0.25 1e-300<", "</Value>",
         c7 + "2 values where its sizes (3) declare 3"},
        {"a double too many", " 0.25 -1.5 1e-300<", " 0.25 -1.5 1e-300 7<", "7<",
         c7 + "more values than the 3 its sizes (3) declare"},
        {"an empty block", "<Value> 0.25 -1.5 1e-300</Value>", "<Value></Value>", "</Value>",
         c7 + "0 values where its sizes (3) declare 3"},
        {"a second block", "<Value> 0.25 -1.5 1e-300</Value>", "<Value> 0.25 -1.5 1e-300</Value><Value> 1 2 3</Value>",
         "<Value> 1", c7 + "its values are given a second time"},
        {"an int beyond 32 bits", " -2147483648 7 2147483647<", " -2147483648 7 2147483648<", "2147483648<",
         "variable All, component 5 (c4): 2147483648 is out of the range of int (-2147483648 to 2147483647)"},
        {"an int with a fraction", " -2147483648 7 2147483647<", " -2147483648 7.5 2147483647<", "7.5",
         "variable All, component 5 (c4): 7.5 is no int value"},
        {"a long below 32 bits", " 1 -2 3<", " 1 -2147483649 3<", "-2147483649",
         "variable All, component 6 (c5): -2147483649 is out of the range of long (-2147483648 to 2147483647)"},
        {"a short beyond 16 bits", " -32768 0 32767<", " -32768 0 32768<", "32768<",
         "variable All, component 4 (c3): 32768 is out of the range of short (-32768 to 32767)"},
        {"a bool of 2", "<Value> 1 0 1<", "<Value> 1 2 1<", "2 1<",
         "variable All, component 1 (c0): 2 is out of the range of bool (0 to 1)"},
        {"two letters for a char", "<Value> a b c<", "<Value> a bb c<", "bb",
         "variable All, component 2 (c1): bb is no char value"},
        {"a string without quotes", "<Value> \"x1\"", "<Value> x1", "x1",
         "variable All, component 3 (c2): x1 is no string value"},
        {"a string not closed", " \"y 2\" \"\"<", " \"y 2\" \"<", "\"<",
         "variable All, component 3 (c2): \" is no string value"},
        {"a float beyond the largest single", " 0.5 -2.5 1048576<", " 0.5 -2.5 1e+39<", "1e+39",
         "variable All, component 7 (c6): 1e+39 is out of the range of float (-3.402823466385289e+38 to "
         "3.402823466385289e+38)"},
        {"a complex value without its imaginary part", " 1 2 3 4 5 6<", " 1 2 3 4 5<", "</Value>",
         "variable All, component 9 (c8): 2 values and a real part where its sizes (3) declare 3"},
        {"a word for an imaginary part", " 1 -1 2 -2 3 -3<", " 1 -1 2 abc 3 -3<", "abc",
         "variable All, component 10 (c9): abc is no dcomplex value"},
        // Data lines: the one line that does not hold a row is named.
        {"a number deleted from a data line", " 16.5 17.5 18.5 19.5\n", " 16.5 17.5 19.5\n", "16.5",
         "variable Grid: 35 values where its sizes (9 4) declare 36; this is the one line of them that does not "
         "hold 4 values"},
        {"a number added to a data line", " 8.5 9.5 10.5 11.5\n", " 8.5 9.5 10.5 11.5 1\n", "8.5",
         "variable Grid: more values than the 36 its sizes (9 4) declare; this is the one line of them that does "
         "not hold 4 values"},
        {"a data line deleted", " 4.5 5.5 6.5 7.5\n", "", "</Value>",
         "variable Grid: 32 values where its sizes (9 4) declare 36"},
        {"a word on a data line", " 12.5 13.5 14.5 15.5\n", " 12.5 13.5 abc 15.5\n", "abc",
         "variable Grid: abc is no double value"},
        {"half a dcomplex value deleted", " 6 -6.5 7 -7.5 8 -8.5\n", " 6 -6.5 7 8 -8.5\n", "6 -6.5",
         "variable Field: 32 values and a real part where its sizes (11 3) declare 33; this is the one line of "
         "them that does not hold 3 values"},
        // Members of a structure and blocks without values.
        {"a member's value that is no int", "<Value>\n 4 5\n", "<Value>\n 4 x\n", "x\n",
         "variable Record, component 2 (n): x is no int value"},
        {"a member's value too many", " 0.5 1.5\n", " 0.5 1.5 2.5\n", "2.5",
         "variable Record, component 3 (x): more values than the 2 its sizes (2) declare"},
        {"a member's block missing", "<Value>\n 4 5\n        </Value>\n", "", "<Component Name=\"n\"",
         "variable Record, component 2 (n): no values are given where its sizes (2) declare 2", true},
        {"a value of a structure", "\n    <Component Type=\"structure\">\n",
         "\n    <Component Type=\"structure\">\n        <Value> 1</Value>\n", "1</Value>",
         "variable Record, component 1: a component of type structure holds no values"},
        {"a value in a block of no values", "<Value></Value>", "<Value> 1</Value>", "1</Value>",
         "variable Empty: more values than the 0 its sizes (0) declare"},
        {"sizes after the values", "<Value></Value>\n      </Component>\n",
         "<Value></Value>\n      </Component>\n      <Sizes> 2</Sizes>\n", "</Sizes>",
         "variable Empty: its sizes come after its values"},
        {"a size that is no number", "<Sizes> 9 4</Sizes>", "<Sizes> 9 x4</Sizes>", "\n      <Component",
         "variable Grid: the size x4 is no size of a dimension (0 to 4294967295)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string damaged = good;
        const std::size_t from = damaged.find(row.from);
        ASSERT_NE(from, std::string::npos);
        damaged.replace(from, row.from.size(), row.to);
        const std::size_t at = damaged.find(row.at, row.declared ? 0 : from);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(readBack(damaged), "XML I/O error at " + place_of(damaged, at) + ": " + row.reason);
        int h = -1;
        EXPECT_EQ(edi_test::open(h, path("b.edi"), "old"), errFormat);
        EXPECT_EQ(edi_open_error_string(), "XML I/O error at " + place_of(damaged, at) + ": " + row.reason);
        EXPECT_EQ(slurp(path("b.edi")), damaged);  // nothing written back
    }
}

// What common tools make of a file still reads, with the same values: CRLF line ends, values
// wrapped at other places than the rows, the other decimal forms of a number (a plus sign, leading
// zeros, a point without digits on one side, an upper-case exponent).
TEST_F(EdiValueBlocks, LineEndsAndLineBreaksBetweenValuesReadAlike)
{
    const std::string good = written();
    std::string crlf;
    for (const char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string wrapped = good;
    const std::string grid = " 0.5 1.5 2.5 3.5\n 4.5 5.5 6.5 7.5\n";
    ASSERT_NE(wrapped.find(grid), std::string::npos);
    wrapped.replace(wrapped.find(grid), grid.size(), " 0.5 1.5 2.5\n 3.5 4.5\n\t5.5  6.5\n\n 7.5\n");
    std::string numbers = good;
    const std::string ints = " -2147483648 7 2147483647<";
    ASSERT_NE(numbers.find(ints), std::string::npos);
    numbers.replace(numbers.find(ints), ints.size(), " -02147483648 07 +2147483647<");
    const std::string reals = " 0.25 -1.5 1e-300<";
    ASSERT_NE(numbers.find(reals), std::string::npos);
    numbers.replace(numbers.find(reals), reals.size(), " .25 -1. 1.797693134862316E+308<");
    const struct {
        const char* what;
        std::string text;
        double second_real, third_real;
    } cases[] = {{"CRLF line ends", crlf, -1.5, 1e-300},
                 {"rows wrapped anew", wrapped, -1.5, 1e-300},
                 {"other decimal forms", numbers, -1.0, std::numeric_limits<double>::max()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit(path("b.edi"), c.text);
        File f(path("b.edi"), modeRead | modeWrite);
        f.writeOnClose = false;
        ASSERT_EQ(f.read(), 0) << f.errorText(errFormat);
        const Variable* all = f.findVariable("All");
        const Variable* grid = f.findVariable("Grid");
        ASSERT_TRUE(all && grid);
        MultiIterator it(*grid, nullptr, nullptr, nullptr, *grid->topLevel[0]);
        for (int i = 0; i < 36; ++i, it.increment())
            ASSERT_EQ(*static_cast<const double*>(it.element()), i + 0.5) << i;
        const auto* ints_read = static_cast<const std::int32_t*>(all->topLevel[4]->data);
        EXPECT_EQ(ints_read[0], -2147483647 - 1);
        EXPECT_EQ(ints_read[1], 7);
        EXPECT_EQ(ints_read[2], 2147483647);
        EXPECT_EQ(static_cast<const double*>(all->topLevel[7]->data)[1], c.second_real);
        EXPECT_EQ(static_cast<const double*>(all->topLevel[7]->data)[2], c.third_real);
        EXPECT_EQ(static_cast<const std::string*>(all->topLevel[2]->data)[1], "y 2");
        EXPECT_EQ(static_cast<const std::int8_t*>(all->topLevel[1]->data)[2], 'c');
    }
}

// The extremes of every type as the writer writes them read back as they were: the largest
// double's text (16 digits) lies past it and the largest single's past that, yet both are values.
TEST_F(EdiValueBlocks, TheWrittenExtremesOfEachTypeReadBack)
{
    using D = std::numeric_limits<double>;
    using F = std::numeric_limits<float>;
    const std::vector<double> doubles = {D::max(), -D::max(), D::denorm_min(), 1e-307, -0.0, -2.5e-308};
    const std::vector<float> floats = {F::max(), -F::max(), F::denorm_min(), F::min(), -0.0f, -F::denorm_min()};
    const std::vector<std::complex<float>> pairs = {
        {F::max(), -F::max()}, {F::denorm_min(), 1}, {0, 0}, {1, 2}, {3, 4}, {5, 6}};
    const std::vector<std::int16_t> shorts = {-32768, 32767, 0, 1, -1, 2};
    {
        auto* f = new File(path("x.edi"), modeRead | modeWrite);
        Variable* v = f->createVariable("X");
        v->setRank(1);
        v->setComponentCount(4, -1);
        v->topLevel[0]->setType(Type::byIndex(typeDouble));
        v->topLevel[1]->setType(Type::byIndex(typeFloat));
        v->topLevel[2]->setType(Type::byIndex(typeComplex));
        v->topLevel[3]->setType(Type::byIndex(typeShort));
        v->setSize(0, 6);
        fill(*v, *v->topLevel[0], doubles);
        fill(*v, *v->topLevel[1], floats);
        fill(*v, *v->topLevel[2], pairs);
        fill(*v, *v->topLevel[3], shorts);
        ASSERT_EQ(f->close(), 0);
        delete f;
    }
    const std::string text = slurp(path("x.edi"));
    EXPECT_NE(text.find("<Value> 1.797693134862316e+308 -1.797693134862316e+308 "), std::string::npos) << text;
    EXPECT_NE(text.find("<Value> 3.402823466385289e+38 -3.402823466385289e+38 "), std::string::npos) << text;
    File f(path("x.edi"), modeRead | modeWrite);
    f.writeOnClose = false;
    ASSERT_EQ(f.read(), 0) << f.errorText(errFormat);
    const Variable& v = *f.findVariable("X");
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<const double*>(v.topLevel[0]->data)[i], doubles[i]);
        EXPECT_EQ(std::signbit(static_cast<const double*>(v.topLevel[0]->data)[i]), std::signbit(doubles[i]));
        EXPECT_EQ(static_cast<const float*>(v.topLevel[1]->data)[i], floats[i]);
        EXPECT_EQ(static_cast<const std::complex<float>*>(v.topLevel[2]->data)[i], pairs[i]);
        EXPECT_EQ(static_cast<const std::int16_t*>(v.topLevel[3]->data)[i], shorts[i]);
    }
}

// A value no reader takes (nan, an infinity, in a real or in either part of a complex value) is
// not written: closing fails naming the file, the variable, its component and which value it is,
// and the file is neither made nor replaced.
TEST_F(EdiValueBlocks, AValueNoFileHoldsIsNotWritten)
{
    using D = std::numeric_limits<double>;
    const struct {
        const char* what;
        bool inline_values;  // few enough values for the declaration
        int type;
        std::string reason;
    } rows[] = {
        {"nan in a double", true, typeDouble,
         "variable X, component 2 (b): its value 3 is not a finite number (nan or an infinity)"},
        {"an infinity in a double on a data line", false, typeDouble,
         "variable X, component 2 (b): its value 38 is not a finite number (nan or an infinity)"},
        {"an infinity in the imaginary part of a dcomplex", true, typeDcomplex,
         "variable X, component 2 (b): its value 3 is not a finite number (nan or an infinity)"},
        {"nan in a float", false, typeFloat,
         "variable X, component 2 (b): its value 38 is not a finite number (nan or an infinity)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
            std::filesystem::remove(path("x.edi"));
            if (earlier)
                spit(path("x.edi"), "earlier");
            auto* f = new File(path("x.edi"), modeRead | modeWrite);
            Variable* v = f->createVariable("X");
            v->setRank(2);
            v->setComponentCount(2, -1);
            v->topLevel[0]->setType(Type::byIndex(typeInt));
            v->topLevel[0]->name = "a";
            v->topLevel[1]->setType(Type::byIndex(row.type));
            v->topLevel[1]->name = "b";
            v->setSize(0, row.inline_values ? 2 : 10);
            v->setSize(1, row.inline_values ? 2 : 4);
            const std::size_t n = row.inline_values ? 4 : 40;
            const std::size_t bad = row.inline_values ? 2 : 37;
            if (row.type == typeDouble) {
                std::vector<double> x(n, 1.5);
                x[bad] = row.inline_values ? D::quiet_NaN() : -D::infinity();
                fill(*v, *v->topLevel[1], x);
            } else if (row.type == typeFloat) {
                std::vector<float> x(n, 1.5f);
                x[bad] = std::numeric_limits<float>::quiet_NaN();
                fill(*v, *v->topLevel[1], x);
            } else {
                std::vector<std::complex<double>> x(n, {1.5, 2});
                x[bad] = {1, D::infinity()};
                fill(*v, *v->topLevel[1], x);
            }
            EXPECT_EQ(f->close(), errFormat);
            EXPECT_EQ(f->errorText(errFormat), "XML I/O error: cannot write " + path("x.edi") + ": " + row.reason);
            delete f;
            if (earlier)
                EXPECT_EQ(slurp(path("x.edi")), "earlier");
            else
                EXPECT_FALSE(std::filesystem::exists(path("x.edi")));
        }
    }
}
