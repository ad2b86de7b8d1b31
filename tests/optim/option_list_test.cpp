// option_list_test.cpp — the optimisers' option-list walk: the positions it visits, where it ends,
// and its refusal of lists that run off their end or jump in a circle.
#include <gtest/gtest.h>

#include <vector>

#include "optim/option_list.h"

namespace zoral {
namespace {

// A small option grammar like the solvers': 99 ends the list, 7 jumps to the position in its
// value, 0 is refused by the step itself, any other key takes a key/value pair.
struct WalkCase {
    const char* what;
    std::vector<int> list;
    OptionWalkEnd end;
    int position;
    std::vector<int> visited;
};

TEST(OptionList, WalksEndsAndRefusals)
{
    const WalkCase cases[] = {
        {"plain list", {1, 10, 2, 20, 99}, OptionWalkEnd::done, 5, {1, 3, 5}},
        {"jump forward over junk", {7, 5, -3, -3, 3, 30, 99}, OptionWalkEnd::done, 7, {1, 5, 7}},
        {"jump back before the end", {1, 0, 7, 9, 99, 0, 0, 0, 7, 5}, OptionWalkEnd::done, 5, {1, 3, 9, 5}},
        {"no 99: runs off the end", {1, 10, 2, 20}, OptionWalkEnd::out_of_bounds, 5, {1, 3}},
        {"jump past the end", {7, 12, 99}, OptionWalkEnd::out_of_bounds, 12, {1}},
        {"jump before the start", {7, 0, 99}, OptionWalkEnd::out_of_bounds, 0, {1}},
        {"jump to itself", {1, 10, 7, 3, 99}, OptionWalkEnd::looped, 3, {1, 3, 3, 3, 3}},
        {"two jumps in a circle", {7, 3, 7, 1, 99}, OptionWalkEnd::looped, 3, {1, 3, 1, 3, 1}},
        {"refused by the step", {1, 10, 0, 0, 99}, OptionWalkEnd::refused, 3, {1, 3}},
        {"empty list", {}, OptionWalkEnd::out_of_bounds, 1, {}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int len = static_cast<int>(c.list.size());
        std::vector<int> visited;
        const OptionWalk w = walk_option_list(len, 1, [&](int p) {
            visited.push_back(p);
            const int key = c.list[static_cast<std::size_t>(p) - 1];
            if (key == 99)
                return OptionStep::end();
            if (key == 0)
                return OptionStep::refuse();
            if (key == 7)
                return OptionStep::go(c.list[static_cast<std::size_t>(p)]);
            return OptionStep::go(p + 2);
        });
        EXPECT_EQ(w.end, c.end);
        EXPECT_EQ(w.position, c.position);
        EXPECT_EQ(visited, c.visited);
        // The walk never reads more positions than the list has entries.
        EXPECT_LE(visited.size(), c.list.size());
        EXPECT_EQ(option_walk_lost(w), c.end == OptionWalkEnd::out_of_bounds || c.end == OptionWalkEnd::looped);
    }
}

}  // namespace
}  // namespace zoral
