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
// The field variable holds each value once (16 bytes), however few values a dimension has; its text
// is written as it is made. A beam axis multiplies the values.
TEST(FieldSizes, EdiEstimateHoldsEachValueOnce)
{
    struct Case {
        const char* name;
        long long a, b;
        bool near;
        long long beams;
        double values;
    };
    const Case cases[] = {
        {"far, 181 x 3", 181, 3, false, 0, 2.0 * 181 * 3 * 3},
        {"far, one phi value", 18001, 1, false, 0, 2.0 * 18001 * 3},
        {"near: three components", 181, 3, true, 0, 3.0 * 181 * 3 * 3},
        {"a grid with 4 beams", 11, 11, false, 4, 2.0 * 121 * 3 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldRunShape edi = shape(c.a, c.b, true), legacy = shape(c.a, c.b, false);
        edi.near = legacy.near = c.near;
        if (c.beams > 0) {
            edi.beam_axis = legacy.beam_axis = true;
            edi.beams = legacy.beams = c.beams;
        }
        EXPECT_DOUBLE_EQ(zoral::field_run_memory_bytes(edi) - zoral::field_run_memory_bytes(legacy), c.values * 16);
    }
}

}  // namespace
