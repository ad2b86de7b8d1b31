// codec_test.cpp — the byte forms of attribute values, both ways, and decoding of broken replies.
#include "AttributeCodec.h"
#include "TError.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zoral::values;

using gui_test::dbl;
using gui_test::text;

namespace {

// Checks the byte form of attribute values by encoding into a Buffer and by decoding hand-made
// replies. Numbers travel as 8-byte little-endian doubles, and lengths and counts do too; text is
// its length followed by its bytes. A decoder takes the start and end of the remaining bytes and
// returns the position after what it used, so calls can be chained. The helper encoded turns a
// Buffer into a std::string, which keeps zero bytes and compares directly with pieces built by dbl
// and text.
std::string encoded(const std::function<void(zoral::values::Buffer&)>& encode)
{
    zoral::values::Buffer out;
    encode(out);
    return std::string(out.begin(), out.end());
}

}  // namespace

TEST(Codec, EncodesTheWireBytes)
{
    EXPECT_EQ(gui_test::hex(encoded([](auto& b) { zoral::values::encodeReal(kavro::Real(1.5), b); })),
              "000000000000f83f");
    // The length 3 is sent as the double 3.0, hex 4008 with its low byte first, and then the three
    // letters.
    EXPECT_EQ(gui_test::hex(encoded([](auto& b) { zoral::values::String("abc").encode(b); })),
              "0000000000000840616263");
    EXPECT_EQ(encoded([](auto& b) { zoral::values::String("").encode(b); }), std::string(8, '\0'));
    // A unit value is the number, then the unit's name as text: 2.5, the length 2, and "mm".
    EXPECT_EQ(gui_test::hex(encoded([](auto& b) { zoral::values::encodeUnit(kavro::Unit("mm", 2.5), b); })),
              "0000000000000440"
              "0000000000000040"
              "6d6d");
    zoral::values::RealRows<2> table(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            table[r][c].setValue(r * 10 + c);
    // The count in front is that of values, 3 * 2 = 6, not of rows; the values follow row by row.
    EXPECT_EQ(encoded([&](auto& b) { zoral::values::encodeRealTable(table, b); }),
              dbl(6) + dbl(0) + dbl(1) + dbl(10) + dbl(11) + dbl(20) + dbl(21));
    kavro::Unit nan("m", 0);
    nan.setUnlimited();
    nan.setValue(std::numeric_limits<double>::quiet_NaN());
    // NaN is not sent as such: it goes out as the largest real.
    EXPECT_EQ(encoded([&](auto& b) { zoral::values::encodeUnit(nan, b); }), dbl(kavro::kRealMax) + text("m"));
}

// Halves go towards minus infinity, as in ceil(x - 0.5): 2.5 gives 2 and -2.5 gives -3, where
// std::round would give 3 and -3. The range is symmetric, so the lowest int is never produced and
// -2147483648 becomes -2147483647.
TEST(Codec, DecodesIntegersWithHalvesDownAndClamps)
{
    const std::pair<double, int> cases[] = {{2.5, 2},
                                            {-2.5, -3},
                                            {0.5, 0},
                                            {-0.5, -1},
                                            {1e300, 2147483647},
                                            {-1e300, -2147483647},
                                            {-2147483648.0, -2147483647}};
    for (const auto& [x, want] : cases) {
        kavro::Integer v;
        const std::string b = dbl(x);
        EXPECT_EQ(zoral::values::decodeInteger(v, b.data(), b.data() + 8), b.data() + 8);
        EXPECT_EQ(v.value(), want) << x;
    }
    kavro::Integer v;
    const std::string nan = dbl(std::nan(""));
    // NaN has no nearest integer and cannot be clamped, so it has to be an error.
    EXPECT_THROW(zoral::values::decodeInteger(v, nan.data(), nan.data() + 8), TError);
}

TEST(Codec, BrokenRepliesThrowAndNeverReadPastTheEnd)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(const char*, const char*)> decode;
        QString message;
    };
    kavro::Real r;
    kavro::Item item;
    item.setItems({"a"});
    std::string s;
    zoral::values::RealRows<2> rows;
    const QString doubleText = "Failed to decode double";
    // The lengths and counts promise more than the bytes hold: a text of 10 with 3 bytes, or 2e9
    // table values with none. The error is then that of the missing double or text. An item too
    // short for its length has a message of its own.
    const Case cases[] = {
        {"real cut short", dbl(1).substr(0, 5), [&](auto p, auto e) { zoral::values::decodeReal(r, p, e); },
         doubleText},
        {"text longer than the reply", dbl(10) + "abc", [&](auto p, auto e) { zoral::values::decodeText(s, p, e); },
         doubleText},
        {"text length NaN", dbl(std::nan("")), [&](auto p, auto e) { zoral::values::decodeText(s, p, e); }, doubleText},
        {"item cut short", "abc", [&](auto p, auto e) { zoral::values::decodeItem(item, p, e); },
         "Failed to decode item"},
        {"table count past the end", dbl(2e9), [&](auto p, auto e) { zoral::values::decodeRealTable(rows, p, e); },
         doubleText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.decode(c.bytes.data(), c.bytes.data() + c.bytes.size());
            // Reached when the decoder returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            // The start and the end of the message are compared; what stands between them is left
            // open.
            EXPECT_TRUE(e.message.startsWith(c.message)) << e.message.toStdString();
            EXPECT_TRUE(e.message.endsWith("Please contact support.")) << e.message.toStdString();
        }
    }
}

TEST(Codec, DecodesValuesIntoTheirLimits)
{
    kavro::Real limited(0, 0, 1);
    const std::string b = dbl(7);
    // 7 lies above the upper limit 1 and is clipped to it without an error.
    zoral::values::decodeReal(limited, b.data(), b.data() + 8);
    EXPECT_EQ(limited.value(), 1);

    std::string t;
    const std::string empty = dbl(-3) + "rest";
    // A negative length counts as empty text. Just the 8 length bytes are used, so "rest" remains
    // for the next decoder.
    EXPECT_EQ(zoral::values::decodeText(t, empty.data(), empty.data() + empty.size()), empty.data() + 8);
    EXPECT_EQ(t, "");

    // The count says 7 but six values follow. Whole division by two gives three rows, so the
    // seventh is never asked for, and the table shrinks from five rows to three.
    const std::string table = dbl(7) + dbl(1) + dbl(2) + dbl(3) + dbl(4) + dbl(5) + dbl(6);
    zoral::values::RealRows<2> rows(5);
    zoral::values::decodeRealTable(rows, table.data(), table.data() + table.size());
    ASSERT_EQ(rows.size(), 3u);  // 7 values in rows of two: three rows
    EXPECT_EQ(rows[2][1].value(), 6);

    kavro::Item item;
    item.setItems({"on", "off"});
    const std::string off = text("off");
    zoral::values::decodeItem(item, off.data(), off.data() + off.size());
    EXPECT_EQ(item.currentQString(), "off");
    kavro::Item format;
    format.setItems({"EDI", "KAVRO"});
    const std::string lower = text("kavro");
    zoral::values::decodeItem(format, lower.data(), lower.data() + lower.size());
    EXPECT_EQ(format.currentQString(), "KAVRO");  // the analysis program's own case
    const std::string unknown = text("maybe");
    zoral::values::decodeItem(item, unknown.data(), unknown.data() + unknown.size());
    // An unknown name clears the earlier choice "off" instead of keeping it, and does not throw.
    EXPECT_EQ(item.currentQString(), "");
}

TEST(Codec, UnknownUnitDecodesToZeroWithOneWarning)
{
    gui_test::userMessages().clear();
    kavro::Unit u("mm", 3);
    const std::string b = dbl(2.5) + text("furlong");
    // The unknown name is still consumed to its end, so values after it would decode from the
    // right place.
    EXPECT_EQ(zoral::values::decodeUnit(u, b.data(), b.data() + b.size()), b.data() + b.size());
    EXPECT_EQ(u.value(), 0);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    EXPECT_EQ(gui_test::userMessages()[0].text, "Missing unit for attribute. Values is 2.5...");

    const std::string ghz = dbl(2) + text("GHz");
    zoral::values::decodeUnit(u, ghz.data(), ghz.data() + ghz.size());
    // The value is held in the base unit, so 2 GHz reads as 2e9. The unit comes from the reply,
    // although this object began in mm.
    EXPECT_EQ(u.value(), 2e9);
    EXPECT_EQ(u.unit(), "GHz");
}
