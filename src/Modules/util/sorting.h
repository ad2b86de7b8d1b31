// sorting.h — index sorts: the keys stay where they are and an index vector puts them in order.
#pragma once
#include <span>
#include <string>
#include "util/strided.h"

namespace zoral {

// index(1..n) := a permutation with key(index(1)) <= ... <= key(index(n)); n < 1 leaves index as
// it was. Equal keys keep their order for n <= 9 only.
void SORT_INDEX(int n, Strided<const double> key, Strided<int> index);

// The same for texts compared as blank-padded byte strings in character-code order (a name that is
// a prefix of another sorts first). texts holds at least n entries.
void SORT_INDEX_TEXT(int n, std::span<const std::string> texts, Strided<int> index);

}  // namespace zoral
