// attribute_codec.h — attribute values in the binary form of data mode: reading a write request
// into a tree, answering a read request, and the channel view the input reads from.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/attributes/attribute_tree.h"

namespace zoral {

constexpr size_t kRecordLength = 132;
constexpr size_t kHeaderLength = 3 * kRecordLength;  // request, object name, attribute name

// Primitive items: a number is 8 bytes of an IEEE double (little-endian); a text is its length as
// a number followed by the bytes.
void codec_put_number(std::string& out, double value);
void codec_put_text(std::string& out, std::string_view text);
std::string codec_record(std::string_view text);  // blank-padded to 132 bytes
// A number as a count or integer: rounded half away from zero.
long long codec_round(double value);

// The bytes the next object input reads (a copy of the message) and the channel-input switch.
void CHAN_VIEW_SET(std::string_view buffer, int switch_value);
// The same for a message handed over whole: the view is the message itself, not a copy.
void chan_view_take(std::string&& buffer, int switch_value);
int& channel_input_switch();
const std::string& channel_view();

// Stores the attribute named in record 3 of the channel view into the tree.
void OBJECT_CHAN_INPUT(std::string_view owner_name, ATTRIBUTE_TREE& tree, int& status);
// Answers a read request: "answer" and the value of the attribute named in record 3, into the reply.
void OBJECT_CHAN_OUTPUT(const ATTRIBUTE_TREE& tree, int& status);
// The value of one attribute in the binary form (what OBJECT_CHAN_OUTPUT sends after "answer").
bool encode_attribute_value(const ATTRIBUTE_ENTRY& entry, std::string& out);

// Replaces the members of element k (1-based) of a sequence or table of structs.
void SET_SEQ_SEQ_ATT(std::string_view owner_name, ATTRIBUTE_TREE& tree, std::string_view attribute, int k,
                     const std::vector<double>& values, const std::vector<std::string>& units, int& status);

}  // namespace zoral
