// option_list.h — the walk over the optimisers' integer option lists. A list holds key/value
// entries at 1-based positions; a key may jump to another position, and a list ends at its 99. The
// walk refuses a position outside the list and a list whose jumps lead back on themselves (more
// steps than entries), so no option list is ever read past its end or walked for ever.
#pragma once

namespace zoral {

// What one step of the walk asks for next.
struct OptionStep {
    enum Kind { go_on, done, refused };
    Kind kind = done;
    int next = 0;  // the position to read next, for go_on

    static OptionStep go(int position) { return {go_on, position}; }
    static OptionStep end() { return {done, 0}; }
    // The step reported its own error.
    static OptionStep refuse() { return {refused, 0}; }
};

enum class OptionWalkEnd {
    done,           // a step found the end of the list
    refused,        // a step refused an entry (and reported it)
    out_of_bounds,  // the next position lies outside 1..len
    looped,         // more steps than entries: the jumps run in a circle
};

struct OptionWalk {
    OptionWalkEnd end;
    int position;  // the position at which the walk ended
};

// Walks a list of len entries from position first, calling step(p) for each position p read.
template <class Step>
OptionWalk walk_option_list(int len, int first, Step&& step)
{
    int p = first;
    int reads = 0;
    for (;;) {
        if (p < 1 || p > len)
            return {OptionWalkEnd::out_of_bounds, p};
        if (++reads > len)
            return {OptionWalkEnd::looped, p};
        const OptionStep s = step(p);
        if (s.kind == OptionStep::done)
            return {OptionWalkEnd::done, p};
        if (s.kind == OptionStep::refused)
            return {OptionWalkEnd::refused, p};
        p = s.next;
    }
}

// True when the walk ran off the list or in a circle, the two ends every caller refuses alike.
inline bool option_walk_lost(const OptionWalk& w)
{
    return w.end == OptionWalkEnd::out_of_bounds || w.end == OptionWalkEnd::looped;
}

}  // namespace zoral
