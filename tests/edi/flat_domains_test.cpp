// flat_domains_test.cpp — domain references and reshaping: dimensions and slices.
#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;
using edi_test::TextList;

// Drives the flat edi_ calls on one scratch file and compares status codes, domain names, sizes
// and values with what a caller should see. SetUp opens the file as new and leaves its handle in
// h, which the helpers and tests then pass by address. Positions are one-based and the first
// dimension varies fastest, while the stored domain list runs the other way round. Negative codes
// are refusals, and the reshaping tests read values back after each successful change.
class EdiFlatDomains : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can rely on an open
        // h.
        ASSERT_EQ(edi_test::open(h, path("a.edi"), "new"), 0);
    }
    // ASSERT_EQ needs a void function, and a failure leaves only this helper, not the calling
    // test. The name count is passed apart from the rank because tests give fewer or more domains
    // than dimensions.
    void with_domains(const std::string& name, std::vector<int> sizes, const std::vector<std::string>& domains)
    {
        const TextList d(domains, 8);
        const int rank = static_cast<int>(sizes.size()), m = static_cast<int>(domains.size());
        ASSERT_EQ(edi_create_variable_with_domains(&h, name.data(), &rank, sizes.data(), &m, d.rows.data(),
                                                   d.lens.data(), static_cast<int>(name.size()), 8),
                  0);
    }
    int find(const std::string& var, const std::string& domain)
    {
        return edi_find_domain(&h, var.data(), domain.data(), static_cast<int>(var.size()),
                               static_cast<int>(domain.size()));
    }
    std::vector<std::string> domains(const std::string& var, int& result)
    {
        // count goes in as the room available and comes out as the number of names, which bounds
        // the loop below.
        int rank = 8, sizes[8], count = 8, lens[8], longest = 0;
        char names[8 * 8];
        result = edi_get_domains(&h, var.data(), &rank, sizes, &count, names, lens, &longest,
                                 static_cast<int>(var.size()), 8);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(edi_test::cell(names, i, 8, lens[i]));
        return out;
    }
    int h = -1;
};

TEST_F(EdiFlatDomains, FindAndList)
{
    int rc = 0;
    with_domains("V", {2, 3, 4}, {"A", "B"});
    // Two names for three dimensions cover the first two in caller order. Stored slowest first,
    // that is an empty entry for size 4, then B for 3 and A for 2.
    EXPECT_EQ(fileAt(0)->findVariable("V")->domainReferences, (std::vector<std::string>{"", "B", "A"}));
    EXPECT_EQ(domains("V", rc), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(find("V", "A"), 1);
    EXPECT_EQ(find("V", "B"), 2);
    EXPECT_EQ(find("V", "C"), -12);

    // A third name on a rank of 2 is kept, and lookup reports it at position 3.
    with_domains("W", {2, 3}, {"A", "B", "X"});
    EXPECT_EQ(find("W", "X"), 3);
    EXPECT_EQ(domains("W", rc), (std::vector<std::string>{"A", "B", "X"}));

    EXPECT_EQ(edi_rename_domain(&h, "V", "A", "E", 1, 1, 1), 0);
    EXPECT_EQ(find("V", "E"), 1);
    EXPECT_EQ(find("V", "B"), 2);
    EXPECT_EQ(edi_rename_domain(&h, "V", "Q", "E", 1, 1, 1), -12);
}

TEST_F(EdiFlatDomains, CheckDomains)
{
    // A and B are one-dimensional, so they can serve as domains of sizes 3 and 2; M is a matrix
    // and cannot. The later variables refer to them by name.
    with_domains("A", {3}, {});
    with_domains("B", {2}, {});
    with_domains("M", {3, 2}, {});
    with_domains("Good", {3, 2}, {"A", "B"});
    with_domains("ToMatrix", {3, 2}, {"A", "M"});
    with_domains("WrongSize", {3, 5}, {"A", "B"});
    with_domains("NoDomain", {3, 2}, {"A"});
    struct Case {
        const char* var;
        int result;
        int domainSize2;
    };
    // A domain of the wrong size still reports its real size, 2 against the variable's 5, while a
    // matrix or an absent second domain reports 0.
    const Case cases[] = {{"Good", 0, 2}, {"ToMatrix", -10, 0}, {"WrongSize", -13, 2}, {"NoDomain", -12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var);
        int rank = 2, sizes[2], domainSizes[2];
        const std::string v = c.var;
        EXPECT_EQ(edi_check_domains(&h, v.data(), &rank, sizes, domainSizes, static_cast<int>(v.size())), c.result);
        EXPECT_EQ(domainSizes[0], 3);
        EXPECT_EQ(domainSizes[1], c.domainSize2);
    }
}

TEST_F(EdiFlatDomains, InsertAndRemoveDimension)
{
    with_domains("V", {3, 2}, {"A", "B"});
    ASSERT_EQ(edi_test::components(h, "V", {""}, {typeDouble}), 0);
    const int comp = 1, rank = 2, first[] = {1, 1}, all[] = {3, 2};
    const double v[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(edi_put_double_array(&h, "V", &comp, &rank, first, all, v, 1), 0);

    const int pos = 1, size = 4, tooFar = 4;
    // The refused position must leave the rank at 2, or the sizes checked after the next insert
    // would not be 4, 3, 2.
    EXPECT_EQ(edi_insert_dimension(&h, "V", &tooFar, "G", &size, 1, 1), -32);
    ASSERT_EQ(edi_insert_dimension(&h, "V", &pos, "F", &size, 1, 1), 0);
    int r = 3, sizes[3];
    EXPECT_EQ(edi_get_sizes(&h, "V", &r, sizes, 1), 0);
    EXPECT_EQ(std::vector<int>(sizes, sizes + 3), (std::vector<int>{4, 3, 2}));
    int rc = 0;
    EXPECT_EQ(domains("V", rc), (std::vector<std::string>{"F", "A", "B"}));
    // Holding F at index 1 and taking all of A and B must return the original six values in their
    // old order.
    const int rank3 = 3, first3[] = {1, 1, 1}, one3[] = {1, 3, 2};
    double out[6];
    EXPECT_EQ(edi_get_double_array(&h, "V", &comp, &rank3, first3, one3, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>(v, v + 6)));

    ASSERT_EQ(edi_remove_dimension(&h, "V", "F", 1, 1), 0);
    // r is the room on entry and the rank on return, so it is set again before each use.
    r = 3;
    EXPECT_EQ(edi_get_sizes(&h, "V", &r, sizes, 1), 0);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(domains("V", rc), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(edi_get_double_array(&h, "V", &comp, &rank, first, all, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>(v, v + 6)));
    EXPECT_EQ(edi_remove_dimension(&h, "V", "F", 1, 1), -12);

    // A new slow dimension in the middle keeps every value at its other indices.
    const int middle = 2, two = 2;
    ASSERT_EQ(edi_insert_dimension(&h, "V", &middle, "M", &two, 1, 1), 0);
    EXPECT_EQ(domains("V", rc), (std::vector<std::string>{"A", "M", "B"}));
    // With M held at 1, the counts 3, 1, 2 select six values that must match the original order.
    const int firstM[] = {1, 1, 1}, countM[] = {3, 1, 2};
    EXPECT_EQ(edi_get_double_array(&h, "V", &comp, &rank3, firstM, countM, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>(v, v + 6)));
}

TEST_F(EdiFlatDomains, Slices)
{
    ASSERT_EQ(edi_test::create(h, "V", {3}), 0);
    ASSERT_EQ(edi_test::components(h, "V", {""}, {typeDouble}), 0);
    const int comp = 1, rank = 1, one = 1, three = 3;
    const double v[] = {10, 20, 30};
    ASSERT_EQ(edi_put_double_array(&h, "V", &comp, &rank, &one, &three, v, 1), 0);
    const int dim = 1, pos = 2, two = 2, five = 5;
    // Two slices at position 2 push 20 and 30 to positions 4 and 5, while positions 2 and 3 still
    // read 20 and 30.
    ASSERT_EQ(edi_insert_slices(&h, "V", &dim, &pos, &two, 1), 0);
    double out[5];
    ASSERT_EQ(edi_get_double_array(&h, "V", &comp, &rank, &one, &five, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{10, 20, 30, 20, 30}));
    const int bad = 2, far = 7;
    EXPECT_EQ(edi_insert_slices(&h, "V", &bad, &pos, &two, 1), -32);
    EXPECT_EQ(edi_remove_slices(&h, "V", &dim, &far, &one, 1), -32);
    // Dropping three slices from position 2 removes 20, 30, 20 and leaves 10 and the last 30.
    ASSERT_EQ(edi_remove_slices(&h, "V", &dim, &pos, &three, 1), 0);
    ASSERT_EQ(edi_get_double_array(&h, "V", &comp, &rank, &one, &two, out, 1), 0);
    EXPECT_EQ(std::vector<double>(out, out + 2), (std::vector<double>{10, 30}));
}
