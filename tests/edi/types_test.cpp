// types_test.cpp — element types: registry, value text written and read, held-back text, copies.
#include <gtest/gtest.h>

#include <complex>
#include <sstream>

#include "edi/edi_types.h"
#include "edi/multi_array.h"

using namespace EDI;

namespace {

// A one-dimensional array of n elements of the given type, for reading values into.
struct Column {
    // Sizes are set before the type, so setType allocates exactly n elements with no growth slack.
    Column(int type, unsigned n)
    {
        array.setRank(1);
        array.setSize(0, n);
        array.component(0).setType(Type::byIndex(type));
    }
    // Neither the element type nor the index is checked: E must be the storage type of the
    // column's type (std::int32_t for typeInt, std::uint8_t for typeBool) and i must be below n.
    template <class E>
    E& at(std::size_t i)
    {
        return static_cast<E*>(array.component(0).data)[i];
    }
    // Each call builds a fresh iterator at element 0, so a second read overwrites the first one's
    // values. The default count sets no limit of its own, leaving the text or the iterator's end
    // to stop the reading. The result is the number of values read, except for count 0, where it
    // is the number of characters used.
    int read(const std::string& text, unsigned count = ~0u)
    {
        MultiIterator it(array, nullptr, nullptr, nullptr, 0);
        std::string buffer = text;
        return array.component(0).type->readValues(buffer.c_str(), static_cast<int>(buffer.size()), it, count, 0);
    }
    MultiArray array;
};

// E must be the storage type of the given type, as the values go through an untyped pointer. Bools
// are passed as std::uint8_t, since std::vector<bool> has no data().
template <class E>
std::string written(int type, std::vector<E> values)
{
    std::ostringstream os;
    Type::byIndex(type)->writeValues(os, values.data(), static_cast<unsigned>(values.size()));
    return os.str();
}

}  // namespace

TEST(EdiTypes, RegistryByIndexAndName)
{
    const char* names[] = {"void", "bool",  "char",   "string",  "short",    "int",
                           "long", "float", "double", "complex", "dcomplex", "structure"};
    for (int i = 0; i < 12; ++i) {
        // Fatal on null, because the next line dereferences the pointer.
        ASSERT_NE(Type::byIndex(i), nullptr) << i;
        EXPECT_EQ(Type::byIndex(i)->name(), names[i]);
        EXPECT_EQ(Type::byName(names[i]), Type::byIndex(i));
    }
    EXPECT_EQ(Type::byIndex(12), nullptr);
    EXPECT_EQ(Type::byIndex(-1), nullptr);
    EXPECT_EQ(Type::byName("Double"), nullptr);  // names are case-sensitive
    // Four bytes even where the platform's own long has eight.
    EXPECT_EQ(Type::byIndex(typeLong)->size(), 4u);
    EXPECT_EQ(Type::byIndex(typeDcomplex)->size(), 16u);
    EXPECT_TRUE(Type::byIndex(typeString)->objectElements());
}

TEST(EdiTypes, SplitTextHoldsBackIncompleteValues)
{
    // pos counts the characters up to and including the separator after the last complete value,
    // or is -1 when nothing can be released. In "1 2 3" the 3 might go on in the next piece, so
    // pos is 4; dcomplex needs whole pairs, so "1 2 3 4 5" gives 8.
    struct Case {
        int type;
        const char* text;
        int pos;
    };
    const Case cases[] = {
        {typeDouble, "1 2 3", 4},         {typeDouble, "12345", -1}, {typeDouble, "1 2 ", 4},
        {typeDcomplex, "1 2 3 4 5", 8},   {typeDcomplex, "1 2", -1}, {typeDcomplex, "1 2 ", 4},
        {typeString, "\"a\" \"b\" ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Type::byIndex(c.type)->name()) + " '" + c.text + "'");
        std::string text = c.text;
        const std::size_t length = text.size();
        EXPECT_EQ(Type::byIndex(c.type)->splitText(text), c.pos);
        EXPECT_EQ(text.size(), length);
        if (c.pos > 0) {
            // The separator is overwritten with the terminator, which is why the length stays the
            // same.
            EXPECT_EQ(text[c.pos - 1], '\0');
        }
    }
}

TEST(EdiTypes, ReadValuesModes)
{
    Column ints(typeInt, 4);
    // Prefixes choose the base: 0x10 is 16 and 010 is octal 8.
    EXPECT_EQ(ints.read("0x10 010 -7"), 3);
    EXPECT_EQ(ints.at<std::int32_t>(0), 16);
    EXPECT_EQ(ints.at<std::int32_t>(1), 8);
    EXPECT_EQ(ints.at<std::int32_t>(2), -7);
    EXPECT_EQ(ints.read("1 x 3"), 1);
    EXPECT_EQ(ints.read(" 99999999999 -99999999999"), 2);  // saturates at 32 bits
    EXPECT_EQ(ints.at<std::int32_t>(0), 2147483647);
    EXPECT_EQ(ints.at<std::int32_t>(1), -2147483647 - 1);
    // With count 0 the result is a length: two blanks and two digits make 4.
    EXPECT_EQ(ints.read("  42 7", 0), 4);  // one value, iterator not moved
    EXPECT_EQ(ints.at<std::int32_t>(0), 42);

    Column strings(typeString, 2);
    EXPECT_EQ(strings.read(" \"a b\" \"\""), 2);
    EXPECT_EQ(strings.at<std::string>(0), "a b");
    EXPECT_EQ(strings.at<std::string>(1), "");

    Column pairs(typeDcomplex, 2);
    EXPECT_EQ(pairs.read("1.5 2"), 1);
    EXPECT_EQ(pairs.at<std::complex<double>>(0), std::complex<double>(1.5, 2));
    EXPECT_EQ(pairs.read("1.5"), 0);  // a real part alone is no value

    Column bools(typeBool, 3);
    EXPECT_EQ(bools.read("0 5 -1"), 3);
    EXPECT_EQ(bools.at<std::uint8_t>(1), 1);
    EXPECT_EQ(bools.at<std::uint8_t>(2), 1);

    Column more(typeDouble, 2);
    EXPECT_EQ(more.read("1 2 3"), 2);  // stops at the iterator's end
}

TEST(EdiTypes, WriteValuesText)
{
    EXPECT_EQ(written<double>(typeDouble, {1, 2.5, -3}), " 1 2.5 -3");
    // Sixteen significant digits are written; a float is widened to double first, so 0.1f shows
    // its rounding error below.
    EXPECT_EQ(written<double>(typeDouble, {0.1, 1.0 / 3}), " 0.1 0.3333333333333333");
    EXPECT_EQ(written<float>(typeFloat, {0.1f}), " 0.1000000014901161");
    EXPECT_EQ(written<std::complex<double>>(typeDcomplex, {{1, -2}}), " 1 -2");
    EXPECT_EQ(written<std::uint8_t>(typeBool, {1, 0, 1}), " 1 0 1");
    EXPECT_EQ(written<std::int8_t>(typeChar, {'A'}), " A");
    EXPECT_EQ(written<std::string>(typeString, {"x"}), " \"x\"");
}

TEST(EdiTypes, TextThatBreaksTheDocumentIsEscapedAndReadBack)
{
    // Quotes, markup and control bytes in a string, and any byte as a char, come back unchanged.
    const std::string nasty = std::string("a\"b<c&d%e\tf\n") + '\0' + "\xff";
    const std::string text = written<std::string>(typeString, {nasty});
    EXPECT_EQ(text.find_first_of("<&\t\n\xff", 1), std::string::npos) << text;
    Column s(typeString, 1);
    EXPECT_EQ(s.read(text), 1);
    EXPECT_EQ(s.at<std::string>(0), nasty);

    std::vector<std::int8_t> chars;
    for (int b = 0; b < 256; ++b)
        chars.push_back(static_cast<std::int8_t>(b));
    const std::string charText = written<std::int8_t>(typeChar, chars);
    Column c(typeChar, 256);
    // A full count shows that blanks and control bytes are not lost as separators.
    EXPECT_EQ(c.read(charText), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(c.at<std::int8_t>(b), static_cast<std::int8_t>(b)) << b;
}

TEST(EdiTypes, StringCopyHandlesOverlap)
{
    const Type* t = Type::byIndex(typeString);
    std::string* block = static_cast<std::string*>(t->allocate(4));
    block[0] = "a";
    block[1] = "b";
    block[2] = "c";
    // Moving up by one must start at the last element; a forward loop would spread "a" over the
    // whole block.
    t->copy(block + 1, block, 3);
    EXPECT_EQ(block[1], "a");
    EXPECT_EQ(block[2], "b");
    EXPECT_EQ(block[3], "c");
    // The block is now a, a, b, c; moving down needs the opposite order, from the first element,
    // and gives a, b, c, c.
    t->copy(block, block + 1, 3);
    EXPECT_EQ(block[0], "a");
    EXPECT_EQ(block[2], "c");
    t->release(block, 4);
}

TEST(EdiTypes, AllocationLimitRaisesBadAlloc)
{
    const std::size_t old = allocationLimit();
    setAllocationLimit(1024);
    // 1000 doubles take 8000 bytes, over the limit of 1024; the 100 below take 800 and fit.
    EXPECT_THROW(Type::byIndex(typeDouble)->allocate(1000), std::bad_alloc);
    EXPECT_NO_THROW(Type::byIndex(typeDouble)->release(Type::byIndex(typeDouble)->allocate(100), 100));
    // Restored so that the small limit does not reach later tests in this process.
    setAllocationLimit(old);
    // This count times 16 bytes exceeds what std::size_t can hold, so the product must not be
    // trusted to wrap.
    EXPECT_THROW(Type::byIndex(typeDcomplex)->allocate(~std::size_t(0) / 4), std::bad_alloc);
}
