// attribute_codec.cpp — the binary attribute codec: OBJECT_CHAN_INPUT and its element readers,
// OBJECT_CHAN_OUTPUT, ATT_SET_FROM_TEXT and SET_SEQ_SEQ_ATT. Every count and length from a
// message is checked against the bytes that remain before anything is allocated or copied.
#include "framework/attributes/attribute_codec.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/report/kav_lsi.h"
#include "base/report/reply_port.h"
#include "base/strings/vstr.h"
#include "framework/attributes/getters.h"
#include "framework/attributes/object_writer.h"
#include "framework/object_manager/object_manager.h"
#include "framework/oscheck/text_bounds.h"
#include "framework/parser/object_parser.h"
#include "framework/parser/token_form.h"

namespace zoral {
namespace {

// Reads attribute values from a binary message into an attribute tree and writes them back out as
// replies. A message is a header, whose third record names the attribute, followed by 8-byte
// numbers and texts that are each preceded by their length. CHAN_VIEW_SET or chan_view_take must
// first place the message in the shared codec state; OBJECT_CHAN_INPUT then finds the attribute
// and hands a Reader to the function for its element kind, while OBJECT_CHAN_OUTPUT encodes the
// attribute named in that same view. ATT_SET_FROM_TEXT builds such a message itself and runs it
// through OBJECT_CHAN_INPUT, so values set by the program pass the same checks as received ones.
struct CodecState {
    // The current message. A Reader refers to it without copying, so it must not be replaced while
    // a value is being read.
    std::string view;
    int input_switch = 0;
    int element_index = 1;   // the sequence element or table row being read
    std::string attribute;   // the attribute being read, for a refusal of its texts
    std::string definition;  // the class (or function) of the tree being read
    int attribute_kind = 0;  // its element kind: a text value or a table's cells may be read whole
};

// There is one state for the whole process, created at first use, so the reading of one message
// has to end before the next is set.
CodecState& codec()
{
    static CodecState c;
    return c;
}

// Reads from the view; every read checks what remains and fails instead of reading past the end.
struct Reader {
    const std::string& bytes;
    size_t position;  // bytes consumed so far
    bool number(double& value)
    {
        // The first test keeps the unsigned subtraction in the second from wrapping round to a
        // huge remainder.
        if (bytes.size() < position || bytes.size() - position < 8)
            return fail();
        // Copied bytewise because a number can start at any offset: after a text of 3 bytes, the
        // next one begins 11 bytes past the start of that text's length.
        std::memcpy(&value, bytes.data() + position, 8);
        position += 8;
        return true;
    }
    // Reads a count and refuses it when that many items cannot fit in the rest of the message.
    // With 80 bytes left and at least 8 per item, 10 passes and 11 fails, so callers can allocate
    // n items afterwards. A negative count becomes 0.
    bool count(long long& n, size_t min_bytes_each)
    {
        double v = 0.0;
        if (!number(v))
            return false;
        if (!std::isfinite(v))
            return fail();
        n = codec_round(v);
        if (n < 0)
            n = 0;
        const size_t remaining = bytes.size() - position;
        // Dividing the remainder, rather than multiplying n, avoids overflow when the count is
        // huge.
        if (min_bytes_each > 0 && static_cast<unsigned long long>(n) > remaining / min_bytes_each)
            return fail();
        return true;
    }
    bool text(std::string& value)
    {
        long long n = 0;
        if (!count(n, 1))
            return false;
        // count has already shown that n bytes remain, so the assignment takes exactly n and
        // position stays within the message.
        value.assign(bytes, position, static_cast<size_t>(n));
        position += static_cast<size_t>(n);
        return true;
    }
    // Returns false so that a read can report and leave in one statement.
    bool fail()
    {
        KAV_LSI_MESSAGE("OBJECT_CHAN_INPUT", "FATAL", "Attribute data end before their values");
        return false;
    }
};

// A text past the bound of the texts an object holds (text_bounds.h) is refused, never cut where
// a class module holds it.
// column: the table column of a cell, 0 for a value.
bool text_fits(const std::string& text, int& status, int column = 0)
{
    const std::size_t length = held_text_length(text);
    if (length <= kMaxHeldText)
        return true;
    const CodecState& c = codec();
    // Column 0 is valid for a plain value, a higher column for a table cell. A text inside a
    // structure or sequence matches neither case, so the bound holds there whatever the class is.
    const bool own = column == 0 ? c.attribute_kind == att::generic : c.attribute_kind == att::table;
    if (own && text_held_whole(c.definition, c.attribute, column))
        return true;
    KAV_LSI_ADD_LINE("Attribute  : " + codec().attribute);
    KAV_LSI_MESSAGE("GEN_CHAN_INPUT", "FATAL", long_text_refusal(length));
    status = 1;
    return false;
}

// A number that is not finite cannot be written to an object file and read back.
bool finite_value(double v, int& status)
{
    if (std::isfinite(v))
        return true;
    KAV_LSI_MESSAGE("GEN_CHAN_INPUT", "FATAL", "Invalid real number");
    status = 1;
    return false;
}

// Turns a default into a given value when the message brings something different. With a default
// of 5, a received 5 leaves is_default set, while a 6 clears it and sets given. Callers have to
// compare with the old value, not with one they have already overwritten.
void mark_given_if_changed(GENERIC_VALUE& g, bool differs, bool& given)
{
    if (g.is_default && differs) {
        given = true;
        g.is_default = false;
    }
}

// Reports a reference to the manager of its owner, class object or function instance. For an owner
// of any other kind nothing is recorded and that counts as success.
void record_reference(GENERIC_VALUE& g, int& status)
{
    const AttributeOwner& owner = attribute_owner();
    bool ok = true;
    int st = 0;
    // The index is 1 outside sequences and tables, so a single value takes the first call. In a
    // sequence of three references, element 1 takes the SET variant and elements 2 and 3 the
    // other.
    const bool first = codec().element_index == 1;
    if (owner.kind == 1) {
        if (first)
            OM_SET_REFERENCE(owner.number, g.int_field, g.text, ok, st);
        else
            GEN_REFERENCE(owner.number, g.int_field, g.text, ok, st);
    } else if (owner.kind == 2) {
        if (first)
            OMFNCI_SET_REFERENCE(owner.number, g.int_field, g.text, ok, st);
        else
            OMFNCI_REFERENCE(owner.number, g.int_field, g.text, ok, st);
    }
    // A refused reference also marks the owner as not complete or not active. The result of that
    // call, s2, is not looked at, since status becomes 1 in either case.
    if (!ok || st != 0) {
        int s2 = 0;
        if (owner.kind == 1)
            OM_SET_COMPLETE(owner.number, false, s2);
        else if (owner.kind == 2)
            OMFNCI_SET_ACTIVE(owner.number, false, s2);
        status = 1;
    }
}

void read_generic(GENERIC_VALUE& g, Reader& r, bool& given, int& status);

// Sets has_value after a read that left status at 0, so a refused value does not pass for a
// present one.
void GEN_CHAN_INPUT(GENERIC_VALUE& g, Reader& r, bool& given, int& status)
{
    read_generic(g, r, given, status);
    if (status == 0)
        g.has_value = true;
}

// One generic value from the message, as GEN_CHAN_INPUT takes it.
void read_generic(GENERIC_VALUE& g, Reader& r, bool& given, int& status)
{
    status = 0;
    // A value that was already set counts as given even if the message repeats it unchanged.
    if (!g.is_default)
        given = true;
    double v = 0.0;
    std::string t;
    switch (g.value_kind) {
    case att::integer: {
        // The range is tested before the cast, because converting a double outside the range of
        // int is undefined. The limit is itself an int, so rounding cannot carry an accepted value
        // past it.
        if (!r.number(v) || !std::isfinite(v) || std::fabs(v) > 2147483647.0) {
            status = 1;
            return;
        }
        const int i = static_cast<int>(codec_round(v));
        mark_given_if_changed(g, i != g.int_field, given);
        g.int_field = i;
        return;
    }
    case att::real:
        if (!r.number(v) || !finite_value(v, status))
            return;
        mark_given_if_changed(g, v < g.real || v > g.real, given);  // unordered counts as equal
        g.real = v;
        return;
    case att::text:
        if (!r.text(t)) {
            status = 1;
            return;
        }
        if (!text_fits(t, status))
            return;
        mark_given_if_changed(g, t != g.text, given);
        g.text = t;
        return;
    case att::reference: {
        // Kept because g.text is overwritten before the comparison. Both sides are brought to
        // record length first.
        const std::string old = fixed_text(g.text, kRecordLength);
        if (!r.text(t)) {
            status = 1;
            return;
        }
        // Checked before the object manager hears of it: a refused name leaves no reference behind.
        if (!trim_right(t).empty() && !NAME_CHECK(trim_right(t))) {
            KAV_LSI_MESSAGE("GEN_CHAN_INPUT", "FATAL", "Invalid reference name");
            status = 1;
            return;
        }
        // A blank name passes both checks and is handed on as a reference too.
        if (const std::size_t length = trim_right(t).size(); length > kMaxNameLength) {
            KAV_LSI_ADD_LINE("Attribute  : " + codec().attribute);
            KAV_LSI_MESSAGE("GEN_CHAN_INPUT", "FATAL", long_name_refusal(length));
            status = 1;
            return;
        }
        g.text = t;
        mark_given_if_changed(g, fixed_text(t, kRecordLength) != old, given);
        // Has to come after the text is stored, since record_reference passes g.text on.
        record_reference(g, status);
        return;
    }
    case att::real_unit:
        // Number and unit are both read before anything is stored, so a message that ends between
        // them leaves the old pair intact.
        if (!r.number(v) || !r.text(t)) {
            status = 1;
            return;
        }
        if (!finite_value(v, status))
            return;
        mark_given_if_changed(g, v < g.real || v > g.real, given);
        g.real = v;
        // If the number already differed, is_default is cleared and this call does nothing; it
        // matters when the unit alone has changed.
        mark_given_if_changed(g, fixed_text(t, kRecordLength) != fixed_text(g.text, kRecordLength), given);
        g.text = t;
        return;
    default:
        KAV_LSI_MESSAGE("GEN_CHAN_INPUT", "FATAL", "Invalid data type");
        status = 1;
    }
}

// Members carry no names in the message and are matched purely by their order in the structure.
// The first failure ends the read, and the members before it keep their new values.
void STRUCT_CHAN_INPUT(STRUCT_VALUE& s, Reader& r, bool& given, int& status)
{
    status = 0;
    for (ATTRIBUTE_ENTRY& m : s.members) {
        if (!m.generic) {
            status = 1;
            return;
        }
        GEN_CHAN_INPUT(*m.generic, r, given, status);
        if (status != 0)
            return;
    }
}

// The least a structure can occupy: each member starts with an 8-byte number, be it a value or a
// text length. Three members need 24 bytes, so 240 remaining bytes allow at most 10 elements. The
// minimum of one member keeps the result above 0, because Reader::count skips its check for 0.
size_t struct_min_bytes(const STRUCT_VALUE& s) { return 8 * std::max<size_t>(1, s.members.size()); }

void SEQ_CHAN_INPUT(SEQUENCE_VALUE& q, Reader& r, bool& given, int& status)
{
    status = 0;
    long long n = 0;
    const size_t each = q.element_type == att::elements_struct ? struct_min_bytes(q.struct_template) : 8;
    // The count is checked before the old elements are cleared, so a refused count leaves the
    // sequence as it was.
    if (!r.count(n, each)) {
        status = 1;
        return;
    }
    SEQ_CLEAR_ELEMENTS(q, status);
    if (status != 0)
        return;
    // Each new element starts as a copy of the template, which gives it the value kind that the
    // element readers switch on and the default they compare with.
    if (q.element_type == att::elements_struct)
        q.structs.assign(static_cast<size_t>(n), q.struct_template);
    else
        q.generics.assign(static_cast<size_t>(n), q.generic_template);
    q.count = static_cast<int>(n);
    for (long long i = 0; i < n; ++i) {
        // Counted from 1, since record_reference treats index 1 as the start of the list.
        codec().element_index = static_cast<int>(i + 1);
        if (q.element_type == att::elements_struct)
            STRUCT_CHAN_INPUT(q.structs[i], r, given, status);
        else
            GEN_CHAN_INPUT(q.generics[i], r, given, status);
        if (status != 0)
            break;
        // For a sequence that may be empty, the presence of one element is enough to count as
        // given, even if it equals the default. With n = 0 this line is not reached.
        if (q.may_be_empty)
            given = true;
    }
    // Also reached after a failed element. Without the reset, the next single reference would be
    // recorded as a later element of a list.
    codec().element_index = 1;
}

void TABLE_CHAN_INPUT(SEQUENCE_VALUE& q, Reader& r, int& status)
{
    status = 0;
    long long cells = 0;
    // The number in front of a table counts cells, not rows: 12 cells in 4 columns make 12 / 4 = 3
    // rows. Each cell is taken to need at least 8 bytes.
    if (!r.count(cells, 8)) {
        status = 1;
        return;
    }
    const long long columns = q.struct_template.count();
    // A table without columns gets no rows, which also avoids dividing by zero.
    const long long rows = columns > 0 ? cells / columns : 0;
    SEQ_CLEAR_ELEMENTS(q, status);
    if (status != 0)
        return;
    q.structs.assign(static_cast<size_t>(rows), q.struct_template);
    q.count = static_cast<int>(rows);
    // The break below leaves just the inner loop; the test of status here stops the remaining
    // rows.
    for (long long row = 0; row < rows && status == 0; ++row) {
        codec().element_index = static_cast<int>(row + 1);
        int column = 0;
        for (ATTRIBUTE_ENTRY& cell : q.structs[row].members) {
            // Columns count from 1 because text_fits takes 0 to mean a value outside a table.
            ++column;
            GENERIC_VALUE& g = *cell.generic;
            double v = 0.0;
            bool ok = true;
            if (g.value_kind == att::integer) {
                ok = r.number(v) && std::isfinite(v) && std::fabs(v) <= 2147483647.0;
                if (ok)
                    g.int_field = static_cast<int>(codec_round(v));
            } else if (g.value_kind == att::real) {
                ok = r.number(g.real);
            } else if (g.value_kind == att::text) {
                ok = r.text(g.text) && text_fits(g.text, status, column);
            }
            if (!ok) {
                status = 1;
                break;
            }
        }
    }
    codec().element_index = 1;
}

bool encode_generic(const GENERIC_VALUE& g, std::string& out)
{
    switch (g.value_kind) {
    case att::integer:
        codec_put_number(out, g.int_field);
        return true;
    case att::real:
        codec_put_number(out, g.real);
        return true;
    case att::text:
    case att::reference:
        codec_put_text(out, g.text);
        return true;
    case att::real_unit:
        codec_put_number(out, g.real);
        codec_put_text(out, g.text);
        return true;
    default:
        return false;
    }
}

// On failure the members encoded so far stay in out, so the caller has to discard it.
bool encode_struct(const STRUCT_VALUE& s, std::string& out)
{
    for (const ATTRIBUTE_ENTRY& m : s.members)
        if (!m.generic || !encode_generic(*m.generic, out))
            return false;
    return true;
}

// A stored text keeps at least one character: an all-blank text is stored as one blank.
std::string trimmed_text(std::string_view t)
{
    const std::string_view s = trimmed(t);
    return s.empty() ? std::string(" ") : std::string(s);
}

// ATT_ENCODE_VALUE: one value of the given kind from a number and a text.
bool encode_value(int value_kind, double v, std::string_view t, std::string& out)
{
    switch (value_kind) {
    case att::integer:
    case att::real:
        // The number goes out unrounded even for an integer; rounding is left to the reader, which
        // turns 2.6 into 3.
        codec_put_number(out, v);
        return true;
    case att::text:
    case att::reference:
        codec_put_text(out, trimmed_text(t));
        return true;
    case att::real_unit:
        codec_put_number(out, v);
        codec_put_text(out, trimmed_text(t));
        return true;
    default:
        return false;
    }
}

// Reads values[i] and texts[i] without a check of its own, so callers must first make sure that
// both lists hold at least s.count() entries.
bool encode_members(const STRUCT_VALUE& s, const std::vector<double>& values, const std::vector<std::string>& texts,
                    std::string& out)
{
    for (int i = 0; i < s.count(); ++i)
        if (!s.members[i].generic || !encode_value(s.members[i].generic->value_kind, values[i], texts[i], out))
            return false;
    return true;
}

// Outlives the call so that ATT_SET_FROM_TEXT can assemble one message over several calls, from
// the one marked first to the one marked last.
std::string& message_buffer()
{
    static std::string b;
    return b;
}

}  // namespace

void codec_put_number(std::string& out, double value)
{
    char bytes[8];
    std::memcpy(bytes, &value, 8);  // both programs run on little-endian hosts
    out.append(bytes, 8);
}

// The length is written as an 8-byte number with no terminator after the text, so "abc" takes 8 +
// 3 = 11 bytes.
void codec_put_text(std::string& out, std::string_view text)
{
    codec_put_number(out, static_cast<double>(text.size()));
    out.append(text);
}

std::string codec_record(std::string_view text) { return fixed_text(text, kRecordLength); }

long long codec_round(double value)
{
    // Beyond the range of the result (or not a number) the nearest representable count stands in;
    // callers compare counts with the bytes that remain.
    constexpr double limit = 9.0e18;
    // Written as a negated comparison so that a value that is not a number lands here as well: it
    // is not below 0 either and gives 0, while -1e19 gives -9e18.
    if (!(value > -limit))
        return value < 0 ? -static_cast<long long>(limit) : 0;
    if (value >= limit)
        return static_cast<long long>(limit);
    // Halves are rounded away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<long long>(value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5));
}

void CHAN_VIEW_SET(std::string_view buffer, int switch_value)
{
    codec().view.assign(buffer);
    codec().input_switch = switch_value;
}

// Does the same as CHAN_VIEW_SET but takes over the caller's string instead of copying it, so the
// caller must not rely on its contents afterwards.
void chan_view_take(std::string&& buffer, int switch_value)
{
    codec().view = std::move(buffer);
    codec().input_switch = switch_value;
}

// Returns a reference, so callers can change the switch as well as read it.
int& channel_input_switch() { return codec().input_switch; }

const std::string& channel_view() { return codec().view; }

void OBJECT_CHAN_INPUT(std::string_view owner_name, ATTRIBUTE_TREE& tree, int& status)
{
    constexpr std::string_view routine = "OBJECT_CHAN_INPUT";
    const std::string& view = codec().view;
    // A message that starts with this word carries no value to read here; it succeeds and leaves
    // the tree untouched.
    if (view.compare(0, 6, "update") == 0) {
        status = 0;
        return;
    }
    // Tested before the name is cut out, since substr throws when its start lies past the end of
    // the view.
    if (view.size() < kHeaderLength) {
        KAV_LSI_MESSAGE(routine, "FATAL", " Invalid attribute data");
        status = 1;
        return;
    }
    const std::string name = view.substr(2 * kRecordLength, kRecordLength);
    int number = 0, st = 0;
    if (tree.kind == att::tree_class)
        OM_FIND(owner_name, number, st);
    else if (tree.kind == att::tree_function)
        OMFNCI_FIND(owner_name, number, st);
    if (st != 0) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Object not found: " + std::string(owner_name));
        status = 1;
        return;
    }
    // Has to be set before a reader runs, because record_reference takes the owner from here. Kind
    // 0, used for any other tree, means that references are not recorded.
    attribute_owner() = {tree.kind == 1 || tree.kind == 2 ? tree.kind : 0, number};
    status = 0;
    int index = -1;
    // The name in the message fills a whole record, so each tree name is brought to the same
    // length before comparing.
    for (int i = 0; i < tree.count(); ++i)
        if (fixed_text(tree.names[i], kRecordLength) == name) {
            index = i;
            break;
        }
    if (index < 0) {
        KAV_LSI_MESSAGE(routine, "FATAL", "Invalid attribute name");
        status = 1;
        return;
    }
    ATTRIBUTE_ENTRY& e = tree.entries[index];
    std::string definition;  // the class, or the function of an instance: whose reader takes the texts
    int found = 0;
    if (tree.kind == att::tree_class)
        OM_GET_CLASS(number, definition, found);
    else if (tree.kind == att::tree_function)
        OMFNCI_GET_FUNCTION(number, definition, found);
    // These three fields have to be in place before the value is read: text_fits uses them to
    // decide whether a long text may be kept and to name the attribute in a refusal.
    codec().attribute = trim_right(tree.names[index]);
    codec().definition = trim_right(definition);
    codec().attribute_kind = e.element_kind;
    Reader r{view, kHeaderLength};
    bool given = false;
    switch (e.element_kind) {
    case att::generic:
        GEN_CHAN_INPUT(*e.generic, r, given, status);
        break;
    case att::structure:
        STRUCT_CHAN_INPUT(*e.structure, r, given, status);
        break;
    case att::sequence:
        SEQ_CHAN_INPUT(*e.sequence, r, given, status);
        break;
    case att::table:
        TABLE_CHAN_INPUT(*e.sequence, r, status);
        // A table has no comparison with defaults, so receiving one counts as given even when it
        // has no rows.
        given = true;
        break;
    default:
        KAV_LSI_MESSAGE(routine, "FATAL", "Invalid data type");
        status = 1;
        return;
    }
    if (status != 0) {
        lsi().fatal_state = false;  // the value's reader reported the cause; this names the attribute's failure
        KAV_LSI_MESSAGE(routine, "FATAL", " Invalid attribute data");
        status = 1;
        return;
    }
    // The flags change after a complete read. After a failure they keep their old state, although
    // some members or elements may already hold new values.
    tree.read[index] = true;
    tree.defined[index] = true;
    tree.given[index] = given;
}

// Encodes a value in the order in which the input readers take it apart. A false result can leave
// part of the value in out.
bool encode_attribute_value(const ATTRIBUTE_ENTRY& e, std::string& out)
{
    switch (e.element_kind) {
    case att::generic:
        return e.generic && encode_generic(*e.generic, out);
    case att::structure:
        return e.structure && encode_struct(*e.structure, out);
    case att::sequence: {
        const SEQUENCE_VALUE& q = *e.sequence;
        if (q.count == 0 && !q.may_be_empty) {  // the class default stands in for the missing element
            codec_put_number(out, 1);
            return q.element_type == att::elements_struct ? encode_struct(q.struct_template, out)
                                                          : encode_generic(q.generic_template, out);
        }
        // The reader relies on this number to know how many elements follow, so q.count must equal
        // the length of the list written below; SEQ_CHAN_INPUT sets both from the same n.
        codec_put_number(out, q.count);
        if (q.element_type == att::elements_struct) {
            for (const STRUCT_VALUE& s : q.structs)
                if (!encode_struct(s, out))
                    return false;
        } else {
            for (const GENERIC_VALUE& g : q.generics)
                if (!encode_generic(g, out))
                    return false;
        }
        return true;
    }
    case att::table: {
        const SEQUENCE_VALUE& q = *e.sequence;
        // Counts cells, as TABLE_CHAN_INPUT expects: 3 rows of 4 columns give 12.
        codec_put_number(out, static_cast<double>(q.structs.size()) * q.struct_template.count());
        for (const STRUCT_VALUE& row : q.structs)
            for (const ATTRIBUTE_ENTRY& cell : row.members) {
                const GENERIC_VALUE& g = *cell.generic;
                if (g.value_kind == att::integer)
                    codec_put_number(out, g.int_field);
                else if (g.value_kind == att::real)
                    codec_put_number(out, g.real);
                else if (g.value_kind == att::text)
                    codec_put_text(out, g.text);
            }
        return true;
    }
    default:
        return false;
    }
}

void OBJECT_CHAN_OUTPUT(const ATTRIBUTE_TREE& tree, int& status)
{
    const std::string& view = codec().view;
    codec().input_switch = 0;
    // Failure is assumed from the start, so a short view, an unknown name or a value that cannot
    // be encoded all return 1 without sending anything.
    status = 1;
    if (view.size() < kHeaderLength)
        return;
    const std::string name = view.substr(2 * kRecordLength, kRecordLength);
    for (int i = 0; i < tree.count(); ++i) {
        if (fixed_text(tree.names[i], kRecordLength) != name)
            continue;
        std::string out = codec_record("answer");
        if (!encode_attribute_value(tree.entries[i], out))
            return;
        status = reply_write(out);
        if (status == 0)
            reply_mark_written();
        return;
    }
}

// Builds a message over one or more calls and applies it on the last. A sequence of plain values
// goes in one call with all its elements; a sequence of structures or a table takes one call per
// element or row. A table of 3 rows and 2 columns needs three calls with count 6, first set for
// row 1 and last for row 3.
void ATT_SET_FROM_TEXT(std::string_view object_name, ATTRIBUTE_TREE& tree, std::string_view attribute,
                       const std::vector<double>& values, const std::vector<std::string>& texts, bool first, bool last,
                       int count, int& status)
{
    status = 0;
    const int index = tree.find(attribute);
    if (index < 0) {
        status = 1;
        return;
    }
    std::string& buffer = message_buffer();
    // Places the attribute name in the third record, where OBJECT_CHAN_INPUT looks for it.
    if (first)
        buffer = codec_record("") + codec_record("") + codec_record(attribute);
    const ATTRIBUTE_ENTRY& e = tree.entries[index];
    // The shorter of the two lists sets the limit, so one test covers the indexing of both.
    const size_t room = std::min(values.size(), texts.size());
    bool ok = true;
    switch (e.element_kind) {
    case att::generic:
        ok = room >= 1 && encode_value(e.generic->value_kind, values[0], texts[0], buffer);
        break;
    case att::structure:
        ok = room >= static_cast<size_t>(e.structure->count()) && encode_members(*e.structure, values, texts, buffer);
        break;
    case att::sequence:
    case att::table: {
        const SEQUENCE_VALUE& q = *e.sequence;
        if (e.element_kind == att::sequence && q.element_type == att::elements_generic) {
            ok = count >= 0 && room >= static_cast<size_t>(count);
            if (ok) {
                codec_put_number(buffer, count);
                for (int i = 0; i < count && ok; ++i)
                    ok = encode_value(q.generic_template.value_kind, values[i], texts[i], buffer);
            }
        } else {
            // The count stands once, ahead of all elements, so later calls add just their own
            // members.
            if (first)
                codec_put_number(buffer, count);
            ok = room >= static_cast<size_t>(q.struct_template.count()) &&
                 encode_members(q.struct_template, values, texts, buffer);
        }
        break;
    }
    default:
        ok = false;
    }
    // The unfinished message stays in the buffer until a call with first set starts a new one.
    if (!ok) {
        status = 1;
        return;
    }
    if (last) {
        // Replaces whatever message the shared view held. The switch is put back to 0 on the next
        // line, before the value is read.
        CHAN_VIEW_SET(buffer, 1);
        codec().input_switch = 0;
        OBJECT_CHAN_INPUT(object_name, tree, status);
    }
}

// Suits attributes that hold one value. The count of 0 is not used in the branches for a generic
// value or a structure.
void ATT_SET_FROM_TEXT(std::string_view object_name, ATTRIBUTE_TREE& tree, std::string_view attribute, double value,
                       std::string_view text, int& status)
{
    status = 0;
    ATT_SET_FROM_TEXT(object_name, tree, attribute, std::vector<double>{value},
                      std::vector<std::string>{std::string(text)}, true, true, 0, status);
}

// Sends everything in one call, so for a sequence of structures or a table the lists can describe
// just one element or row.
void ATT_SET_FROM_TEXT(std::string_view object_name, ATTRIBUTE_TREE& tree, std::string_view attribute,
                       const std::vector<double>& values, const std::vector<std::string>& texts, int count, int& status)
{
    status = 0;
    ATT_SET_FROM_TEXT(object_name, tree, attribute, values, texts, true, true, count, status);
}

// Replaces element k of a nested sequence or one row of a table. A message carries the whole
// attribute, so all m elements are read first, the k-th is exchanged, and the full set is sent
// again.
void SET_SEQ_SEQ_ATT(std::string_view owner_name, ATTRIBUTE_TREE& tree, std::string_view attribute, int k,
                     const std::vector<double>& values, const std::vector<std::string>& units, int& status)
{
    status = 0;
    int m = 0;
    GET_SEQ_SEQ_NEL(tree, attribute, m, status);
    if (status != 0)
        return;
    const size_t n = values.size();
    std::vector<std::vector<double>> value_columns(m);
    std::vector<std::vector<std::string>> unit_columns(m);
    for (int j = 1; j <= m; ++j) {
        std::vector<double> v;
        std::vector<std::string> t;
        int got = 0;
        GET_SEQ_SEQ_ATT(tree, attribute, j, v, t, got, status);
        if (status != 0)
            return;
        // The length of the new values sets the length for every element: longer ones are cut, and
        // shorter ones are filled with 0 and empty texts.
        v.resize(n);
        t.resize(n);
        value_columns[j - 1] = v;
        unit_columns[j - 1] = t;
    }
    // k counts from 1. Nothing has been sent yet, so a wrong k leaves the attribute unchanged.
    if (k < 1 || k > m) {  // an element the attribute does not have
        status = 1;
        return;
    }
    value_columns[k - 1] = values;
    unit_columns[k - 1] = units;
    // There may be fewer units than values; the missing ones become empty texts so that both lists
    // have n entries.
    unit_columns[k - 1].resize(n);
    // A table's count is its cell count (rows x columns), a sequence's its element count.
    const ATTRIBUTE_ENTRY& e = tree.entries[tree.find(attribute)];
    const int count = e.element_kind == att::table ? m * e.sequence->struct_template.count() : m;
    // With m = 3, the call for j = 1 opens the message and the one for j = 3 applies it. If an
    // earlier call fails, the loop ends before the message is applied and the tree keeps its old
    // elements.
    for (int j = 1; j <= m && status == 0; ++j)
        ATT_SET_FROM_TEXT(owner_name, tree, attribute, value_columns[j - 1], unit_columns[j - 1], j == 1, j == m, count,
                          status);
}

}  // namespace zoral
