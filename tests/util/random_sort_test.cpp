// Tests of the random numbers and the index sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/strings/vstr.h"
#include "util/random.h"
#include "util/sorting.h"

namespace zoral {
namespace {

// Checks the uniform generator against an integer recurrence and the normal fill against its
// moments, then checks that the index sorts return 1-based positions into the input, listed in the
// order of its keys. The seed is a double held by the caller and advanced by each RANDOM_UNIFORM
// call, so a sequence depends only on its starting value. The large sort tests draw their input
// from that generator with fixed seeds, which keeps it repeatable. Small cases compare whole index
// lists, large ones verify that the result is a permutation whose keys never decrease.
TEST(RandomUniform, MinimalStandardSequence)
{
    double seed = 1.0;
    EXPECT_DOUBLE_EQ(RANDOM_UNIFORM(seed), 16807.0 / 2147483647.0);
    EXPECT_EQ(seed, 16807.0);
    std::int64_t expected = 16807;
    for (int i = 2; i <= 10000; ++i) {
        const double u = RANDOM_UNIFORM(seed);
        // The product stays below 2^31 * 16807, about 3.6e13, so it fits the 64-bit integer. Each
        // state is also exact as a double, which is why the seeds can be compared for equality.
        expected = expected * 16807 % 2147483647;
        ASSERT_EQ(seed, static_cast<double>(expected)) << "call " << i;
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_EQ(seed, 1043618065.0);  // Park and Miller's published check value
}

TEST(RandomUniform, SeedZeroIsAFixedPointAtOne)
{
    // Zero would stay zero under multiplication. The generator gives the modulus instead, which
    // again reduces to 0 on the next call, so 1.0 repeats.
    double seed = 0.0;
    EXPECT_EQ(RANDOM_UNIFORM(seed), 1.0);
    EXPECT_EQ(seed, 2147483647.0);
    EXPECT_EQ(RANDOM_UNIFORM(seed), 1.0);
}

TEST(RandomNormalFill, StandardNormalMoments)
{
    // The fill value 1e300 makes an element that was never written fail the bound of 10 below.
    std::vector<double> a(200001, 1e300);  // odd: the second number of the last pair is dropped
    RANDOM_NORMAL_FILL(a, static_cast<int>(a.size()));
    double sum = 0.0, sum2 = 0.0;
    for (double v : a) {
        ASSERT_LT(std::fabs(v), 10.0);
        sum += v;
        sum2 += v * v;
    }
    const double mean = sum / a.size();
    // With 200001 samples the standard error of the mean is about 0.0022 and that of the variance
    // about 0.0032, so 0.01 is some three to four errors wide.
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(sum2 / a.size() - mean * mean, 1.0, 0.01);

    double strided[6] = {7, 7, 7, 7, 7, 7};
    RANDOM_NORMAL_FILL(Strided<double>(strided, 2), 3);  // every other element
    EXPECT_EQ(strided[1], 7.0);
    EXPECT_EQ(strided[3], 7.0);
    EXPECT_NE(strided[4], 7.0);
}

std::vector<int> sorted_index(const std::vector<double>& keys)
{
    // No position is -1, so an entry the sort does not write shows up in the comparison.
    std::vector<int> index(keys.size(), -1);
    SORT_INDEX(static_cast<int>(keys.size()), keys, index);
    return index;
}

TEST(SortIndex, SmallCases)
{
    // The smallest key, 1, stands at position 2, then 2 at position 3, then 3 at position 1.
    EXPECT_EQ(sorted_index({3, 1, 2}), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(sorted_index({5}), (std::vector<int>{1}));
    EXPECT_EQ(sorted_index(std::vector<double>(9, 4.0)),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));  // equal keys keep their order
    std::vector<double> descending(20);
    for (int i = 0; i < 20; ++i)
        descending[static_cast<std::size_t>(i)] = 20 - i;
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[static_cast<std::size_t>(i)] = 20 - i;
    EXPECT_EQ(sorted_index(descending), expected);

    std::vector<int> untouched{9, 9};
    SORT_INDEX(0, std::vector<double>{1.0}, untouched);
    EXPECT_EQ(untouched, (std::vector<int>{9, 9}));
}

TEST(SortIndex, LargeInputsGiveAnOrderingPermutation)
{
    double seed = 12345.0;
    for (int n : {10, 11, 57, 1000, 5000}) {
        SCOPED_TRACE(n);
        for (int kind = 0; kind < 3; ++kind) {  // random, few distinct values, all equal
            std::vector<double> keys(static_cast<std::size_t>(n));
            // The seed runs on through the sizes and kinds, so a change to either list changes the
            // later keys. Kind 1 yields only 0 to 4, which forces many ties.
            for (double& k : keys)
                k = kind == 0 ? RANDOM_UNIFORM(seed) : kind == 1 ? std::floor(5 * RANDOM_UNIFORM(seed)) : 1.0;
            const std::vector<int> index = sorted_index(keys);
            std::vector<int> check = index;
            // The sorted copy must read 1 to n, which rules out duplicates and also keeps the
            // subscripts of the next loop in range.
            std::sort(check.begin(), check.end());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(check[static_cast<std::size_t>(i)], i + 1);
            for (int i = 1; i < n; ++i)
                ASSERT_LE(keys[static_cast<std::size_t>(index[i - 1] - 1)],
                          keys[static_cast<std::size_t>(index[i] - 1)]);
        }
    }
}

TEST(SortIndex, StridedKeysAndIndex)
{
    // The -1 entries would sort first if the stride were ignored.
    const double keys[] = {3, -1, 1, -1, 2, -1};  // keys at every other element
    int index[6] = {0, 0, 0, 0, 0, 0};
    SORT_INDEX(3, Strided<const double>(keys, 2), Strided<int>(index, 2));
    EXPECT_EQ(index[0], 2);
    EXPECT_EQ(index[2], 3);
    EXPECT_EQ(index[4], 1);
    EXPECT_EQ(index[1], 0);
}

TEST(SortIndexText, BlankPaddedByteOrder)
{
    const std::vector<std::string> texts{"b   ", "a", "c ", "ab", "a_", "A"};
    std::vector<int> index(texts.size());
    SORT_INDEX_TEXT(static_cast<int>(texts.size()), texts, index);
    // "A" < "a" < "a_" < "ab" (the padding blank before any letter) < "b" < "c"
    EXPECT_EQ(index, (std::vector<int>{6, 2, 5, 4, 1, 3}));
}

TEST(SortIndexText, LargeInputsGiveAnOrderingPermutation)
{
    double seed = 99.0;
    for (int n : {2, 3, 12, 13, 200, 3000}) {
        SCOPED_TRACE(n);
        std::vector<std::string> texts(static_cast<std::size_t>(n));
        for (std::string& t : texts) {
            // Lengths are 1 to 4 over three letters, 120 distinct texts at most, so 200 and 3000
            // texts must contain duplicates.
            const int length = 1 + static_cast<int>(4 * RANDOM_UNIFORM(seed));
            for (int c = 0; c < length; ++c)
                t += static_cast<char>('a' + static_cast<int>(3 * RANDOM_UNIFORM(seed)));
        }
        std::vector<int> index(texts.size());
        SORT_INDEX_TEXT(n, texts, index);
        std::vector<int> check = index;
        std::sort(check.begin(), check.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(check[static_cast<std::size_t>(i)], i + 1);
        auto padded = [](const std::string& s) { return zoral::fixed_text(s, 8); };
        for (int i = 1; i < n; ++i)
            ASSERT_LE(padded(texts[static_cast<std::size_t>(index[i - 1] - 1)]),
                      padded(texts[static_cast<std::size_t>(index[i] - 1)]));
    }
}

}  // namespace
}  // namespace zoral
