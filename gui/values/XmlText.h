// XmlText.h — the text of an XML document the program writes to a file it keeps. QDom writes an
// element's attributes in the order of its hash table, whose seed every process draws anew, so two
// windows writing the same document would write different bytes; this writer puts them in the
// order of their names, with QDom's layout otherwise (one element a line, indent spaces a level,
// text kept as it is), so the same document gives the same bytes in every process.
#pragma once
#include <QString>

class QDomDocument;

namespace zoral::values {

// The whole document: its XML declaration when it has one, its document type, then its nodes; a
// document without nodes gives the empty text (its type alone would not read as XML).
// Characters that XML cannot carry (control characters other than tab, line feed and carriage
// return, lone surrogates, U+FFFE and U+FFFF) are written as U+FFFD, so the text always reads
// again. Walks the document without recursion, however deep it is.
QString xmlText(const QDomDocument& document, int indent = 1);

}  // namespace zoral::values
