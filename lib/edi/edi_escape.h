// edi_escape.h — the %-escapes that keep every text of an EDI XML file well-formed.
#pragma once
#include <string>
#include <string_view>

namespace EDI {

// Replaces every byte that would break the document or change on reading (< > " % &, control
// bytes, bytes that are not part of a valid UTF-8 character allowed in XML) by '%' and two
// upper-case hex digits. Valid UTF-8 text passes unchanged.
std::string xmlEscape(std::string_view text);

// Undoes %XY escapes (either hex case; a non-hex digit counts as 0); a '%' with fewer than two
// bytes after it stays as it is.
std::string xmlUnescape(std::string_view text);

// Appends the text of one char value: printable ASCII as itself, any other byte as %XY, so that
// every byte reads back as the character written.
void appendCharText(std::string& out, char c);

}  // namespace EDI
