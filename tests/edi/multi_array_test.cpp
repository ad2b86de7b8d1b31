// multi_array_test.cpp — capacities, reallocation, slices, iterators and the flat component list.
#include <gtest/gtest.h>

#include <algorithm>

#include "edi/edi_file.h"
#include "edi/multi_array.h"

using namespace EDI;

namespace {

double* doubles(MultiArray& a, std::size_t comp = 0) { return static_cast<double*>(a.component(comp).data); }

std::vector<double> walk(const_MultiIterator it)
{
    std::vector<double> seen;
    for (; it.valid() && !it.atEnd(); it.increment())
        seen.push_back(*static_cast<const double*>(it.element()));
    return seen;
}

void fill_1d(MultiArray& a, std::vector<double> v)
{
    a.setRank(1);
    a.component(0).setType(Type::byIndex(typeDouble));
    a.setSize(0, static_cast<unsigned>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        doubles(a)[i] = v[i];
}

std::vector<double> values_1d(const MultiArray& a)
{
    return walk(const_MultiIterator(a, nullptr, nullptr, nullptr, 0));
}

}  // namespace

TEST(EdiMultiArray, NewArrayIsOneVoidElement)
{
    MultiArray a;
    EXPECT_EQ(a.rank(), 0u);
    EXPECT_EQ(a.elementCount(), 1u);
    ASSERT_EQ(a.topLevelCount(), 1u);
    EXPECT_EQ(a.componentType(0)->name(), "void");
    const_MultiIterator it(a, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(it.valid());
    EXPECT_EQ(it.runLength(), 1u);
    it.increment();
    EXPECT_TRUE(it.atEnd());
}

TEST(EdiMultiArray, CapacitiesGrowAndKeepValues)
{
    MultiArray a;
    a.setRank(2);
    a.component(0).setType(Type::byIndex(typeDouble));
    a.setSize(0, 3);
    a.setSize(1, 4);
    const Component& c = a.component(0);
    EXPECT_EQ(c.outerCapacity, (std::vector<unsigned>{13, 14}));
    EXPECT_EQ(c.allocatedCount, 182u);
    const_MultiIterator it(a, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(it.stride(), (std::vector<std::size_t>{14, 1}));
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            doubles(a)[i * 14 + j] = 10 * i + j;
    EXPECT_EQ(walk(it).size(), 12u);

    a.setSize(1, 15);  // capacity 14 -> 18, rows re-laid
    EXPECT_EQ(a.component(0).outerCapacity[1], 18u);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(doubles(a)[i * 18 + j], 10 * i + j);
    a.setSize(0, 20);  // the slowest dimension: a linear copy
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(doubles(a)[i * 18 + j], 10 * i + j);
}

// A variable is declared with its whole shape before its components get their types: the block
// holds exactly those sizes (a field of 2 x 18001 x 3 x 3 values, not 12 x 18011 x 13 x 13), the
// values sit at their indices, and a dimension grown afterwards keeps them.
TEST(EdiMultiArray, AComponentTypedAfterItsSizesHoldsThemExactly)
{
    struct Shape {
        const char* name;
        std::vector<unsigned> sizes;
        std::size_t inner;  // own dimensions of the component, given before its type
    };
    const Shape shapes[] = {
        {"a far-field cut", {3, 3, 18001, 2}, 0},
        {"one value", {1}, 0},
        {"an empty dimension", {4, 0, 2}, 0},
        {"an own dimension", {5, 3}, 1},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        MultiArray a;
        const std::size_t outer = s.sizes.size() - s.inner;
        a.setRank(outer);
        for (std::size_t d = 0; d < outer; ++d)
            a.setSize(d, s.sizes[d]);
        Component& c = a.component(0);
        c.setInnerRank(s.inner);
        for (std::size_t d = 0; d < s.inner; ++d)
            c.setInnerSize(d, s.sizes[outer + d]);
        c.setType(Type::byIndex(typeDcomplex));
        std::size_t exact = 1;
        for (unsigned n : s.sizes)
            exact *= std::max(n, 1u);
        EXPECT_EQ(c.allocatedCount, exact);
        std::vector<unsigned> caps = c.outerCapacity;
        caps.insert(caps.end(), c.innerCapacity.begin(), c.innerCapacity.end());
        std::vector<unsigned> floor1 = s.sizes;
        for (unsigned& n : floor1)
            n = std::max(n, 1u);
        EXPECT_EQ(caps, floor1);
    }

    MultiArray a;  // values in place, then the slow and a fast dimension grown
    a.setRank(2);
    a.setSize(0, 3);
    a.setSize(1, 4);
    a.component(0).setType(Type::byIndex(typeDouble));
    MultiIterator fill(a, nullptr, nullptr, nullptr, 0);
    for (double n = 0; !fill.atEnd(); fill.increment(), ++n)
        *static_cast<double*>(fill.element()) = n;
    EXPECT_EQ(walk(const_MultiIterator(a, nullptr, nullptr, nullptr, 0)),
              (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    a.setSize(1, 5);  // capacity 4 -> 5 + 10: the rows are laid out again
    a.setSize(0, 4);  // capacity 3 -> 4 + 10: a linear copy
    EXPECT_EQ(a.component(0).outerCapacity, (std::vector<unsigned>{14, 15}));
    const std::vector<unsigned> last{3, 4};
    EXPECT_EQ(walk(const_MultiIterator(a, nullptr, &last, nullptr, 0)),
              (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// A component's capacities describe its block: their product is the count it holds room for. A
// type it cannot take, its sizes too many to count, is refused with that invariant kept, its old
// capacities and count as they were; sizes it can hold then type it as a component never refused.
// (setSize refuses such sizes before they are set, counting the growth step's slack, so the sizes
// are written into the component's fields here, as a shape declared whole would hold them.)
TEST(EdiMultiArray, ATypeRefusedForItsCountKeepsTheCapacities)
{
    MultiArray a;
    a.setRank(3);
    Component& c = a.component(0);
    const std::vector<unsigned> capacities = c.outerCapacity;
    const std::size_t count = c.allocatedCount;
    c.outerSizes = {1u << 31, 1u << 31, 1u << 31};  // 2^93 elements
    EXPECT_THROW(c.setType(Type::byIndex(typeDouble)), std::bad_alloc);
    EXPECT_EQ(c.outerCapacity, capacities);
    EXPECT_EQ(c.allocatedCount, count);
    EXPECT_EQ(c.type->index(), typeVoid);
    EXPECT_EQ(c.data, nullptr);

    c.outerSizes = {2, 3, 1};
    c.setType(Type::byIndex(typeDouble));
    EXPECT_EQ(c.outerCapacity, (std::vector<unsigned>{2, 3, 1}));
    EXPECT_EQ(c.allocatedCount, 6u);
}

TEST(EdiMultiArray, InsertAndRemoveSlices)
{
    MultiArray a;
    fill_1d(a, {10, 20, 30});
    a.insertSlices(0, 1, 2);
    EXPECT_EQ(values_1d(a), (std::vector<double>{10, 20, 30, 20, 30}));
    MultiArray b;
    fill_1d(b, {10, 20, 30});
    b.removeSlices(0, 1, 1);
    EXPECT_EQ(values_1d(b), (std::vector<double>{10, 30}));

    // Along the slow dimension of a 2-d array, with strings (object copies).
    MultiArray s;
    s.setRank(2);
    s.component(0).setType(Type::byIndex(typeString));
    s.setSize(0, 3);
    s.setSize(1, 2);
    auto* str = static_cast<std::string*>(s.component(0).data);
    const std::size_t row = s.component(0).outerCapacity[1];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            str[i * row + j] = std::to_string(i) + std::to_string(j);
    s.removeSlices(0, 0, 1);
    str = static_cast<std::string*>(s.component(0).data);
    EXPECT_EQ(s.sizes, (std::vector<unsigned>{2, 2}));
    EXPECT_EQ(str[0], "10");
    EXPECT_EQ(str[row + 1], "21");
}

TEST(EdiMultiArray, InvalidBoxesYieldNothing)
{
    MultiArray a;
    fill_1d(a, {1, 2, 3});
    const std::vector<unsigned> one{1}, two{2}, four{4}, zero{0};
    struct Box {
        const std::vector<unsigned>* first;
        const std::vector<unsigned>* last;
        const std::vector<unsigned>* cur;
    };
    const Box boxes[] = {{&one, &one, &one}, {&two, &one, &two}, {&zero, &four, &zero}, {&zero, &two, &two}};
    for (const Box& b : boxes) {
        const_MultiIterator it(a, b.first, b.last, b.cur, 0);
        EXPECT_FALSE(it.valid());
        EXPECT_FALSE(it.atEnd());
        EXPECT_EQ(it.element(), nullptr);
    }
}

TEST(EdiMultiArray, OwnDimensionsRunFastest)
{
    MultiArray a;
    a.setRank(1);
    a.component(0).setType(Type::byIndex(typeDouble));
    a.setSize(0, 3);
    a.component(0).setInnerRank(1);
    a.component(0).setInnerSize(0, 2);
    const_MultiIterator it(a, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(it.last(), (std::vector<unsigned>{3, 2}));
    EXPECT_EQ(it.stride(), (std::vector<std::size_t>{12, 1}));
    std::vector<std::size_t> offsets;
    for (; !it.atEnd(); it.increment())
        offsets.push_back(it.offset());
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 12, 13, 24, 25}));
}

TEST(EdiMultiArray, FlatListIsBreadthFirst)
{
    MultiArray a;
    a.setComponentCount(2, -1);
    a.topLevel[0]->name = "A";
    a.topLevel[1]->name = "B";
    a.setComponentCount(2, 0);
    a.topLevel[0]->members[0]->name = "A1";
    a.topLevel[0]->members[1]->name = "A2";
    const char* order[] = {"A", "B", "A1", "A2"};
    ASSERT_EQ(a.componentCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.component(i).name, order[i]);
        EXPECT_EQ(a.component(i).index, static_cast<int>(i));
    }
}

TEST(EdiMultiArray, DomainIteratorWalksInNameOrder)
{
    Variable v;
    v.setRank(3);
    v.domainReferences = {"Frequency", "Theta", "Phi"};
    v.component(0).setType(Type::byIndex(typeDouble));
    v.setSize(0, 2);
    v.setSize(1, 3);
    v.setSize(2, 2);
    MultiIterator fill(v, nullptr, nullptr, nullptr, 0);
    for (double n = 0; !fill.atEnd(); fill.increment(), ++n)
        *static_cast<double*>(fill.element()) = n;
    // Storage value = 6 f + 2 t + p; walking (Phi, Frequency, Theta) runs Theta fastest.
    DomainIterator it(v, {"Phi", "Frequency", "Theta"}, {0, 0, 0}, {2, 2, 3}, {0, 0, 0}, 0);
    ASSERT_TRUE(it.valid());
    EXPECT_EQ(it.runLength(), 1u);
    std::vector<double> seen;
    for (; !it.atEnd(); it.nextRun())
        seen.push_back(*static_cast<const double*>(it.element()));
    const std::vector<double> expected{0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11};
    EXPECT_EQ(seen, expected);
    DomainIterator twice(v, {"Phi", "Phi", "Theta"}, {0, 0, 0}, {2, 2, 3}, {0, 0, 0}, 0);
    EXPECT_FALSE(twice.valid());
}

TEST(EdiMultiArray, RunsForwardAndBackward)
{
    MultiArray a;
    a.setRank(2);
    a.component(0).setType(Type::byIndex(typeInt));
    a.setSize(0, 3);
    a.setSize(1, 4);
    MultiIterator fill(a, nullptr, nullptr, nullptr, 0);
    for (int n = 0; !fill.atEnd(); fill.increment(), ++n)
        *static_cast<int*>(fill.element()) = n;
    // The box rows 1..2, columns 1..3: runs of 3 forwards, then the same elements backwards.
    const std::vector<unsigned> first{1, 1}, last{3, 4}, end{2, 3};
    const_MultiIterator fwd(a, &first, &last, nullptr, 0);
    std::vector<int> runs;
    for (; !fwd.atEnd(); fwd.nextRun()) {
        EXPECT_EQ(fwd.runLength(), 3u);
        runs.push_back(*static_cast<const int*>(fwd.element()));
    }
    EXPECT_EQ(runs, (std::vector<int>{5, 9}));
    const_MultiIterator back(a, &first, &last, &end, 0);
    std::vector<int> seen;
    for (; !back.atEnd(); back.decrement())
        seen.push_back(*static_cast<const int*>(back.element()));
    EXPECT_EQ(seen, (std::vector<int>{11, 10, 9, 7, 6, 5}));
    const_MultiIterator prev(a, &first, &last, &end, 0);
    EXPECT_EQ(prev.runPosition(), 2u);
    prev.previousRun();
    EXPECT_EQ(*static_cast<const int*>(prev.element()), 7);
}
