// flat_values_test.cpp — single values, ranges and domain boxes; types, bounds and name rules.
#include <complex>

#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;
using edi_test::TextList;

// Checks how values travel through the flat edi_ calls: singly, as index ranges, and as boxes
// whose axes are chosen by domain name. SetUp opens a new file in h, and the range and box tests
// start from the same 3 by 2 variable D. Expected results follow from the first caller dimension
// varying fastest, so element (t, p) of D starts as t + 3(p - 1). Refusals are told apart by code:
// -32 for a bad index, count, rank or component number, -30 for a type mismatch, -12 for an
// unknown domain.
class EdiFlatValues : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    }
    // A double variable of caller sizes (3, 2) holding 1..6, domains Theta (3) and Phi (2).
    void make_theta_phi()
    {
        // The row width of 8 given here must match the last argument of the create call; the 1
        // before it is the length of the name "D".
        const TextList names({"Theta", "Phi"}, 8);
        const int rank = 2, sizes[] = {3, 2}, two = 2;
        ASSERT_EQ(
            edi_create_variable_with_domains(&h, "D", &rank, sizes, &two, names.rows.data(), names.lens.data(), 1, 8),
            0);
        // The component must be declared as double before the put below, since a variable without
        // a declared type refuses values with -30.
        ASSERT_EQ(edi_test::components(h, "D", {""}, {typeDouble}), 0);
        const int comp = 1, first[] = {1, 1};
        const double v[] = {1, 2, 3, 4, 5, 6};
        ASSERT_EQ(edi_put_double_array(&h, "D", &comp, &rank, first, sizes, v, 1), 0);
    }
    int h = -1;
    // Component numbers start at 1. It is a named member because the calls take its address.
    const int comp = 1;
};

TEST_F(EdiFlatValues, RangeInCallerOrder)
{
    make_theta_phi();
    // Theta 2 to 3 and Phi 1 to 2 pick 2, 3 from the first column and 5, 6 from the second.
    const int rank = 2, first[] = {2, 1}, count[] = {2, 2};
    double out[6] = {};
    EXPECT_EQ(edi_get_double_array(&h, "D", &comp, &rank, first, count, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{2, 3, 5, 6}));
    // Six values would fill D exactly, yet a box of rank 1 is refused because the rank must match
    // the variable's.
    const int rank1 = 1, one = 1, six = 6;
    // Zeros make an accidental write visible: the final read would then find 0 instead of 1.
    const double v[6] = {};
    EXPECT_EQ(edi_put_double_array(&h, "D", &comp, &rank1, &one, &six, v, 1), -32);
    const std::int32_t iv[6] = {};
    const int all[] = {3, 2}, ones[] = {1, 1};
    EXPECT_EQ(edi_put_int_array(&h, "D", &comp, &rank, ones, all, iv, 1), -30);
    const int zero = 0;
    EXPECT_EQ(edi_put_double_array(&h, "D", &zero, &rank, ones, all, v, 1), -32);
    EXPECT_EQ(edi_get_double_array(&h, "D", &comp, &rank, ones, all, out, 1), 0);
    EXPECT_EQ(out[0], 1);  // nothing was changed by the refused calls
}

TEST_F(EdiFlatValues, OutOfRangeBoxesAreRefused)
{
    make_theta_phi();
    const int rank = 2;
    struct Box {
        int first[2];
        int count[2];
    };
    // In turn: a start of 0, a count of 0, Theta running to 3 + 2 - 1 = 4 past 3, Phi running to 2
    // + 2 - 1 = 3 past 2, and a Theta count of 4 from the start.
    const Box boxes[] = {{{0, 1}, {1, 1}}, {{1, 1}, {0, 1}}, {{3, 1}, {2, 1}}, {{1, 2}, {1, 2}}, {{1, 1}, {4, 2}}};
    double out[16];
    for (const Box& b : boxes) {
        EXPECT_EQ(edi_get_double_array(&h, "D", &comp, &rank, b.first, b.count, out, 1), -32);
        EXPECT_EQ(edi_put_double_array(&h, "D", &comp, &rank, b.first, b.count, out, 1), -32);
    }
    // The box follows the order of the names given, so counts 3, 3 ask for three Phi values where
    // only two exist. An unknown name and a repeated one fail with different codes.
    const TextList names({"Phi", "Theta"}, 8), unknown({"Phi", "Psi"}, 8), twice({"Phi", "Phi"}, 8);
    const int first[] = {1, 1}, count[] = {2, 3}, tooMany[] = {3, 3};
    EXPECT_EQ(
        edi_get_double_domain(&h, "D", &comp, &rank, names.rows.data(), names.lens.data(), first, tooMany, out, 1, 8),
        -32);
    EXPECT_EQ(
        edi_get_double_domain(&h, "D", &comp, &rank, unknown.rows.data(), unknown.lens.data(), first, count, out, 1, 8),
        -12);
    EXPECT_EQ(
        edi_get_double_domain(&h, "D", &comp, &rank, twice.rows.data(), twice.lens.data(), first, count, out, 1, 8),
        -32);
}

TEST_F(EdiFlatValues, DomainBoxTransposes)
{
    make_theta_phi();
    const int rank = 2, first[] = {1, 1};
    // With Phi named first it varies fastest, so the counts swap to 2, 3 and the values come out
    // as 1, 4, 2, 5, 3, 6. Naming the domains in D's own order gives the plain sequence.
    const TextList swapped({"Phi", "Theta"}, 8), own({"Theta", "Phi"}, 8);
    const int swappedCount[] = {2, 3}, ownCount[] = {3, 2};
    double out[6] = {};
    EXPECT_EQ(edi_get_double_domain(&h, "D", &comp, &rank, swapped.rows.data(), swapped.lens.data(), first,
                                    swappedCount, out, 1, 8),
              0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(
        edi_get_double_domain(&h, "D", &comp, &rank, own.rows.data(), own.lens.data(), first, ownCount, out, 1, 8), 0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // Input in swapped order must land by domain, not by position: 40 is Phi 2, Theta 1, which is
    // the fourth element in D's own order.
    const double in[] = {10, 40, 20, 50, 30, 60};
    EXPECT_EQ(edi_put_double_domain(&h, "D", &comp, &rank, swapped.rows.data(), swapped.lens.data(), first,
                                    swappedCount, in, 1, 8),
              0);
    const int all[] = {3, 2};
    EXPECT_EQ(edi_get_double_array(&h, "D", &comp, &rank, first, all, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{10, 20, 30, 40, 50, 60}));
    // The file is written on close, so the XML can be read only afterwards. It lists the domains
    // slowest first, Phi before Theta.
    ASSERT_EQ(edi_test::close(h), 0);
    const std::string xml = edi_test::slurp(path("a.edi"));
    EXPECT_NE(xml.find("      <Domain Reference=\"Phi\"/>\n      <Domain Reference=\"Theta\"/>\n"), std::string::npos);
}

TEST_F(EdiFlatValues, SingleValuesOfEveryType)
{
    const char* names[] = {"i", "b", "c", "f", "d", "x", "z", "s"};
    const int types[] = {typeInt, typeBool, typeChar, typeFloat, typeDouble, typeComplex, typeDcomplex, typeString};
    for (int k = 0; k < 8; ++k) {
        // An empty size list makes a scalar, the rank that the single-value calls need.
        ASSERT_EQ(edi_test::create(h, names[k], {}), 0);
        ASSERT_EQ(edi_test::components(h, names[k], {""}, {types[k]}), 0);
    }
    // 256 has a zero low byte, so a flag cut down to one byte would turn false; it must come back
    // as 1.
    const std::int32_t i = -5, flag = 256;
    const char c = 'q';
    const float f = 1.5f;
    const double d = 2.25;
    const std::complex<float> x(1, -1);
    const std::complex<double> z(3, 4);
    EXPECT_EQ(edi_put_int_value(&h, "i", &comp, &i, 1), 0);
    EXPECT_EQ(edi_put_bool_value(&h, "b", &comp, &flag, 1), 0);
    EXPECT_EQ(edi_put_char_value(&h, "c", &comp, &c, 1), 0);
    EXPECT_EQ(edi_put_float_value(&h, "f", &comp, &f, 1), 0);
    EXPECT_EQ(edi_put_double_value(&h, "d", &comp, &d, 1), 0);
    EXPECT_EQ(edi_put_complex_value(&h, "x", &comp, &x, 1), 0);
    EXPECT_EQ(edi_put_dcomplex_value(&h, "z", &comp, &z, 1), 0);
    EXPECT_EQ(edi_put_string_value(&h, "s", &comp, "text ", 1, 5), 0);
    // Refused for its type; the -5 stored in i before it must survive, as the read after reopening
    // shows.
    EXPECT_EQ(edi_put_double_value(&h, "i", &comp, &d, 1), -30);
    ASSERT_EQ(edi_test::close(h), 0);  // through the file and back
    ASSERT_EQ(edi_test::open(h, path("a.edi"), "old"), 0);

    std::int32_t gi = 0, gb = 0;
    char gc = 0;
    float gf = 0;
    double gd = 0;
    std::complex<float> gx;
    std::complex<double> gz;
    EXPECT_EQ(edi_get_int_value(&h, "i", &comp, &gi, 1), 0);
    EXPECT_EQ(edi_get_bool_value(&h, "b", &comp, &gb, 1), 0);
    EXPECT_EQ(edi_get_char_value(&h, "c", &comp, &gc, 1), 0);
    EXPECT_EQ(edi_get_float_value(&h, "f", &comp, &gf, 1), 0);
    EXPECT_EQ(edi_get_double_value(&h, "d", &comp, &gd, 1), 0);
    EXPECT_EQ(edi_get_complex_value(&h, "x", &comp, &gx, 1), 0);
    EXPECT_EQ(edi_get_dcomplex_value(&h, "z", &comp, &gz, 1), 0);
    // Exact comparison is sound here because these values have exact binary forms and should lose
    // nothing on the way through text.
    EXPECT_EQ(gi, -5);
    EXPECT_EQ(gb, 1);
    EXPECT_EQ(gc, 'q');
    EXPECT_EQ(gf, 1.5f);
    EXPECT_EQ(gd, 2.25);
    EXPECT_EQ(gx, x);
    EXPECT_EQ(gz, z);
    char buf[3];
    int len = 0;
    // Status 1 marks a cut text: the buffer gets three characters, while len reports the full 5,
    // trailing blank included.
    EXPECT_EQ(edi_get_string_value(&h, "s", &comp, buf, &len, 1, 3), 1);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(std::string(buf, 3), "tex");
}

TEST_F(EdiFlatValues, ComponentRulesAndNames)
{
    ASSERT_EQ(edi_test::create(h, "abcd", {2}), 0);
    const int rank = 1, one = 1, two = 2;
    const double v[] = {1, 2};
    EXPECT_EQ(edi_put_double_array(&h, "abcd", &comp, &rank, &one, &two, v, 4), -30);  // never declared: void
    EXPECT_EQ(edi_put_string_value(&h, "abcd", &comp, "x", 4, 1), -32);                // rank 1
    ASSERT_EQ(edi_test::components(h, "abcd", {""}, {typeDouble}), 0);
    // A fixed-width name of 132 characters, with a NUL after "abcd" and blanks behind it, must
    // resolve to the same variable as the plain name.
    std::string padded = std::string("abcd") + '\0' + std::string(127, ' ');
    EXPECT_EQ(edi_put_double_array(&h, padded.data(), &comp, &rank, &one, &two, v, 132), 0);
    const std::complex<double> z[2];
    // Complex data for a double component gives -10, unlike the -30 an int array gets.
    EXPECT_EQ(edi_put_dcomplex_array(&h, padded.data(), &comp, &rank, &one, &two, z, 132), -10);
    ASSERT_EQ(edi_test::create(h, "S", {}), 0);
    ASSERT_EQ(edi_test::components(h, "S", {""}, {typeDouble}), 0);
    const int rank0 = 0;
    const double s = 7;
    double back = 0;
    // Rank 0 has no indices to read, so null pointers for first and count are accepted and one
    // value is written.
    EXPECT_EQ(edi_put_double_array(&h, "S", &comp, &rank0, nullptr, nullptr, &s, 1), 0);
    EXPECT_EQ(edi_get_double_value(&h, "S", &comp, &back, 1), 0);
    EXPECT_EQ(back, 7);
}

TEST_F(EdiFlatValues, StringsAndBools)
{
    ASSERT_EQ(edi_test::create(h, "S", {2}), 0);
    ASSERT_EQ(edi_test::components(h, "S", {""}, {typeString}), 0);
    const TextList in({"ab", "abcdef"}, 8);
    const int rank = 1, one = 1, two = 2, three = 3;
    ASSERT_EQ(edi_put_string_array(&h, "S", &comp, &rank, &one, &two, in.rows.data(), in.lens.data(), 1, 8), 0);
    char out[8];
    // The fill character shows which bytes the call leaves alone. In cells of 4, "ab" keeps its
    // two fill characters and "abcdef" is cut to "abcd", but lens and longest still give the full
    // lengths.
    std::memset(out, '#', sizeof out);
    int lens[2], longest = 0;
    EXPECT_EQ(edi_get_string_array(&h, "S", &comp, &rank, &one, &two, out, lens, &longest, 1, 4), 1);
    EXPECT_EQ(lens[0], 2);
    EXPECT_EQ(lens[1], 6);
    EXPECT_EQ(std::string(out, 8), "ab##abcd");
    EXPECT_EQ(longest, 6);

    ASSERT_EQ(edi_test::create(h, "B", {3}), 0);
    ASSERT_EQ(edi_test::components(h, "B", {""}, {typeBool}), 0);
    // Any nonzero flag is true, negative ones included, and reads back as 1.
    const std::int32_t flags[] = {0, 5, -1};
    std::int32_t got[3];
    EXPECT_EQ(edi_put_bool_array(&h, "B", &comp, &rank, &one, &three, flags, 1), 0);
    EXPECT_EQ(edi_get_bool_array(&h, "B", &comp, &rank, &one, &three, got, 1), 0);
    EXPECT_EQ(std::vector<int>(got, got + 3), (std::vector<int>{0, 1, 1}));
}
