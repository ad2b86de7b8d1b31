// field_sizes_test.cpp — the point count and the memory estimate of a field run on their own: the
// count at the edge of 32 bits, the EDI file's slack, and the refusal texts.
#include <gtest/gtest.h>

#include "class/field_storage/cut_kinds/field_sizes.h"

namespace {

using zoral::FieldRunShape;

FieldRunShape shape(long long a, long long b, bool edi)
{
    FieldRunShape s;
    s.counts = {a, b};
    s.attributes = {"theta_range", "phi_range"};
    s.frequencies = 3;
    s.edi = edi;
    return s;
}

TEST(FieldSizes, PointCountAtTheEdgeOf32Bits)
{
    struct Case {
        long long a, b;
        bool refused;
    };
    // 46340 x 46341 = 2147441940 fits; 46341 x 46341 = 2147488281 does not; 2^31 - 1 points along
    // one cut times 2 cuts is twice the limit, which a 32-bit product would have wrapped to -2.
    const Case cases[] = {
        {46340, 46341, false}, {46341, 46341, true}, {2147483647, 1, false}, {2147483647, 2, true}, {0, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " x " + std::to_string(c.b));
        const FieldRunShape s = shape(c.a, c.b, false);
        EXPECT_EQ(zoral::field_point_count(s), std::max(c.a, 1LL) * std::max(c.b, 1LL));
        const std::string refusal = zoral::field_run_refusal(s, "The cut");
        if (c.refused)
            EXPECT_EQ(refusal, "The cut has " + std::to_string(c.a * c.b) + " points (" + std::to_string(c.a) +
                                   " in theta_range times " + std::to_string(c.b) +
                                   " in phi_range), more than the "
                                   "2147483647 a field can hold");
        else
            EXPECT_EQ(refusal, "");  // a legacy file is written partition by partition: little memory
    }
}

// An EDI file keeps every value with ten spare entries in each dimension, and its text twice.
TEST(FieldSizes, EdiEstimateCountsTheSlackOfEveryDimension)
{
    const FieldRunShape far = shape(181, 3, true);
    const double legacy = zoral::field_run_memory_bytes(shape(181, 3, false));
    // (2 + 10) components x (181 + 10) x (3 + 10) x (3 + 10) frequencies of 16 bytes, and the text of
    // 2 x 543 x 3 values.
    const double variable = 12.0 * 191 * 13 * 13 * 16, text = 2.0 * 543 * 3 * 96;
    EXPECT_DOUBLE_EQ(zoral::field_run_memory_bytes(far) - legacy, variable + text);
    FieldRunShape near = far;
    near.near = true;  // three components and a radius axis of one value
    const double near_legacy = zoral::field_run_memory_bytes(shape(181, 3, false));
    EXPECT_DOUBLE_EQ(zoral::field_run_memory_bytes(near) - near_legacy,
                     13.0 * 191 * 13 * 13 * 11 * 16 + 3.0 * 543 * 3 * 96);
}

}  // namespace
