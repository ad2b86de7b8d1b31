// sorting.cpp — index sorts: quicksort with median of three finished by one insertion pass for
// real keys, and Singleton's quicksort (Comm. ACM 12, 1969, algorithm 347) for texts.
#include "util/sorting.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace zoral {
namespace {

// Texts compared as if blank-padded to a common length, in unsigned character order.
int compare_padded(const std::string& a, const std::string& b)
{
    const std::size_t n = std::max(a.size(), b.size());
    // Trailing blanks therefore do not count: "ab" and "ab  " compare equal. A tab, being lower
    // than the blank, puts its text before the same text without it.
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

}  // namespace

// Only index is rearranged; the keys stay where they are and are read through it, so key(index(1))
// is the smallest at the end. Equal keys are certain to keep their input order only for n below
// 10, where the insertion pass does all the work.
void SORT_INDEX(int n, Strided<const double> key, Strided<int> index)
{
    if (n < 1)
        return;
    for (int j = 1; j <= n; ++j)
        index(j) = j;
    auto k = [&](int p) { return key(index(p)); };
    auto swap_at = [&](int p, int q) { std::swap(index(p), index(q)); };
    if (n >= 10) {
        // Ranges of 9 or fewer are left to the insertion pass; the smaller part is always sorted
        // first, so the pending ranges never exceed log2(n).
        std::array<std::pair<int, int>, 64> stack;
        int top = 0;
        int l = 1, r = n;
        while (true) {
            const int m = (l + r) / 2;
            if (k(m) < k(l))
                swap_at(m, l);
            // Together with the swap above this puts the median of the three at m and leaves k(l)
            // <= k(m) <= k(r), the bounds the scans below rely on. Keys 5, 7, 3 at l, m, r become
            // 3, 5, 7 through the else branch.
            if (k(r) < k(m)) {
                const int at_m = index(m);
                if (k(l) <= k(r)) {
                    index(m) = index(r);
                } else {
                    index(m) = index(l);
                    index(l) = index(r);
                }
                index(r) = at_m;
            }
            const double v = k(m);
            int i = l, j = r;
            while (true) {  // keys equal to v stop both scans, so neither leaves [l, r]
                do
                    ++i;
                while (k(i) < v);
                do
                    --j;
                while (v < k(j));
                if (j <= i)
                    break;
                swap_at(i, j);
            }
            // The scans end either with j = i, on a key equal to v that is already in place and
            // belongs to neither part, or with j = i - 1, where the parts touch.
            const int left = i - l, right = r - j;
            if (left >= 10 && right >= 10) {
                if (left > right) {
                    stack[static_cast<std::size_t>(top++)] = {l, i - 1};
                    l = j + 1;
                } else {
                    stack[static_cast<std::size_t>(top++)] = {j + 1, r};
                    r = i - 1;
                }
            } else if (left >= 10) {
                // The right part is short, so it is not stacked; the final pass puts it in order.
                r = i - 1;
            } else if (right >= 10) {
                l = j + 1;
            } else if (top > 0) {
                std::tie(l, r) = stack[static_cast<std::size_t>(--top)];
            } else {
                break;
            }
        }
    }
    // No key in an earlier range exceeds one in a later range, so an entry moves only within its
    // own short range.
    for (int p = 2; p <= n; ++p) {
        const int t = index(p);
        const double kt = key(t);
        int q = p;
        while (q > 1 && k(q - 1) > kt) {
            index(q) = index(q - 1);
            --q;
        }
        index(q) = t;
    }
}

// Runs as a small state machine: start varies the pivot fraction, partition splits the range and
// stacks the larger part, check chooses between splitting and insertion, and pop takes the next
// pending range or ends the sort. Positions in index count from 1, elements of texts from 0.
void SORT_INDEX_TEXT(int n, std::span<const std::string> texts, Strided<int> index)
{
    if (n < 1)
        return;
    for (int j = 1; j <= n; ++j)
        index(j) = j;
    if (n == 1)
        return;
    auto text = [&](int p) -> const std::string& { return texts[static_cast<std::size_t>(index(p) - 1)]; };
    auto swap_at = [&](int p, int q) { std::swap(index(p), index(q)); };

    std::array<std::pair<int, int>, 64> stack;
    int top = 0;
    double r = 0.375;  // pivot fraction, varied from range to range
    int i = 1, j = n;
    enum class Step { start, partition, check, pop } step = Step::start;
    while (true) {
        switch (step) {
        case Step::start:
            if (i == j) {
                step = Step::pop;
                break;
            }
            // The fraction climbs in small steps and drops back once past the threshold: 0.375
            // gives 0.4140625, and later 0.609375 gives 0.390625. It stays well inside 0 to 1, so
            // ij lies within the range.
            r = r <= 0.5898437 ? r + 0.0390625 : r - 0.21875;
            step = Step::partition;
            break;
        case Step::partition: {
            int k = i;
            const int ij = i + static_cast<int>((j - i) * r);
            const std::string* t = &text(ij);
            if (compare_padded(text(i), *t) > 0) {
                swap_at(ij, i);
                // t points at a text, not at a position, so it must be fetched again after each
                // swap that changes position ij.
                t = &text(ij);
            }
            int q = j;
            if (compare_padded(text(j), *t) < 0) {
                swap_at(ij, j);
                t = &text(ij);
                // The entry just brought in from j may be smaller than the one at i, so the lower
                // pair needs a second check.
                if (compare_padded(text(i), *t) > 0) {
                    swap_at(ij, i);
                    t = &text(ij);
                }
            }
            const std::string pivot = *t;  // the swaps below move entries, not the pivot's text
            while (true) {
                // The entries at i and j bound both scans, and stopping on equal texts keeps them
                // inside the range even when all texts are the same.
                do
                    --q;
                while (compare_padded(text(q), pivot) > 0);
                do
                    ++k;
                while (compare_padded(text(k), pivot) < 0);
                if (k > q)
                    break;
                swap_at(q, k);
            }
            if (q - i > j - k) {
                stack[static_cast<std::size_t>(top++)] = {i, q};
                i = k;
            } else {
                stack[static_cast<std::size_t>(top++)] = {k, j};
                j = q;
            }
            step = Step::check;
            break;
        }
        case Step::check:
            if (j - i >= 11) {
                step = Step::partition;
            } else if (i == 1) {
                // A range at position 1 has no entry before it to stop an insertion, so it is
                // split further, down to a single entry.
                step = Step::start;
            } else {
                // Short range: insertion, with the entry at i - 1 (never greater) as the stop.
                for (int p = i; p <= j - 1; ++p) {
                    const int t = index(p + 1);
                    const std::string& tt = texts[static_cast<std::size_t>(t - 1)];
                    if (compare_padded(text(p), tt) > 0) {
                        int q = p;
                        // There is no test against i: an earlier split left nothing greater at i -
                        // 1, so the strict comparison fails there at the latest.
                        while (compare_padded(tt, text(q)) < 0) {
                            index(q + 1) = index(q);
                            --q;
                        }
                        index(q + 1) = t;
                    }
                }
                step = Step::pop;
            }
            break;
        case Step::pop:
            if (top == 0)
                return;
            std::tie(i, j) = stack[static_cast<std::size_t>(--top)];
            step = Step::check;
            break;
        }
    }
}

}  // namespace zoral
