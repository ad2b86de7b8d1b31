// object_input.h — OBJECT_INPUT: one object's parsed items (or, with channel input on, the channel
// view) into its attribute tree.
#pragma once
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

// The item cursor stands before the object's header. Attributes the class does not know are kept
// with their items for writing back; comments stay with the attribute they precede.
void OBJECT_INPUT(std::string_view owner_name, ATTRIBUTE_TREE& tree, int& status);

// True when the tree keeps an attribute of this name that its class does not define (from the
// object file it was read from, or an earlier input).
bool OBJECT_KEEPS_ATTRIBUTE(const ATTRIBUTE_TREE& tree, std::string_view name);
// The names of every such attribute, in the order the tree keeps them.
std::vector<std::string> OBJECT_KEPT_ATTRIBUTES(const ATTRIBUTE_TREE& tree);

// Lowered by a module that has written a tree itself just before it sends "set": the next
// OBJECT_INPUT then reads nothing, succeeds and raises the flag again.
bool& object_input_enabled();

}  // namespace zoral
