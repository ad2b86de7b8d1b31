// io_xml_values.cpp — the values of the XML reader's Value elements: each block read whole, exactly
// the values its sizes declare, each a value of its type, or the file refused with the place and the
// variable of the fault.
#include <algorithm>
#include <climits>
#include <string>

#include "edi_file.h"
#include "io_xml.h"

namespace {

using Place = EDI::IOXML::Place;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The place after text that starts at p: the parser counts a line end as a new line and every
// character (not every byte of one) as a column.
void advance(Place& p, std::string_view text)
{
    for (const char ch : text) {
        if (ch == '\n') {
            ++p.line;
            p.column = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++p.column;
        }
    }
}

bool before(const Place& a, const Place& b) { return a.line < b.line || (a.line == b.line && a.column < b.column); }

// " (2 3 181 3)": every size of the component, its variable's and then its own, as the file gives them.
std::string sizes_text(const EDI::Component& c)
{
    std::string text = " (";
    for (std::size_t d = 0; d < c.rank(); ++d)
        text += (d == 0 ? "" : " ") + std::to_string(c.size(d));
    return text + ")";
}

std::string values_word(unsigned long long n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

}  // namespace

std::string EDI::IOXML::shown(std::string_view text, std::size_t most)
{
    if (text.size() <= most)
        return std::string(text);
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

EDI::IOXML::Place EDI::IOXML::currentPlace() const
{
    return {static_cast<unsigned long long>(XML_GetCurrentLineNumber(m_parser)),
            static_cast<unsigned long long>(XML_GetCurrentColumnNumber(m_parser))};
}

std::string EDI::IOXML::variableLabel(const MultiArray& v) const
{
    const auto name = m_variableNames.find(&v);
    return "variable " + (name != m_variableNames.end() ? shown(name->second, 80) : std::string("?"));
}

std::string EDI::IOXML::blockName(const Component& c) const
{
    const MultiArray& v = *c.owner;
    std::string text = variableLabel(v);
    // Named when it has a name or is not the only one (of those read so far).
    if (v.componentCount() > 1 || !c.name.empty()) {
        std::size_t i = 0;
        while (i < v.componentCount() && &v.component(i) != &c)
            ++i;
        text += ", component " + std::to_string(i + 1);
        if (!c.name.empty())
            text += " (" + shown(c.name, 80) + ")";
    }
    return text;
}

std::string EDI::IOXML::tooManyDeclared(const Component* c, const MultiArray& v, const std::vector<unsigned>& sizes,
                                        unsigned long long count) const
{
    std::string text = c ? blockName(*c) : variableLabel(v);
    // A component's own sizes come after its variable's.
    std::vector<unsigned> all = c ? v.sizes : std::vector<unsigned>{};
    all.insert(all.end(), sizes.begin(), sizes.end());
    text += ": its sizes (";
    for (std::size_t d = 0; d < all.size(); ++d)
        text += (d == 0 ? "" : " ") + std::to_string(all[d]);
    text += ") declare " + (count == ULLONG_MAX ? "more than " : std::string()) + std::to_string(count) + " values, ";
    if (m_declaredValues > 0)
        text += "with the " + std::to_string(m_declaredValues) + " declared before them ";
    return text + "more than a file of " + std::to_string(m_fileBytes) + " bytes can hold";
}

bool EDI::IOXML::valueFault(Place at, const std::string& text)
{
    m_errorState = readBadValues;
    m_faultPlace = at;
    m_faultText = text;
    m_state = stateUnexpected;
    m_values.reset();
    XML_StopParser(m_parser, XML_FALSE);
    return false;
}

bool EDI::IOXML::sizesAfterValues(const MultiArray& v) const
{
    for (std::size_t i = 0; i < v.componentCount(); ++i) {
        const auto record = m_components.find(&v.component(i));
        if (record != m_components.end() && record->second.valuesGiven)
            return true;
    }
    return false;
}

void EDI::IOXML::startValue(Component& c)
{
    m_values = std::make_unique<MultiIterator>(*c.owner, nullptr, nullptr, nullptr, c);
    ComponentRecord& record = m_components[&c];
    if (record.valuesGiven) {
        valueFault(currentPlace(), blockName(c) + ": its values are given a second time");
        return;
    }
    record.valuesGiven = true;
    m_block = ValueBlock{};
    m_block.component = &c;
    const unsigned tokens = c.type->tokensPerValue();
    // A dimension of size 0 leaves the iterator invalid: the block then holds no values.
    m_block.declared = tokens == 0 || !m_values->valid() ? 0 : c.elementCount();
    // The data form writes one row of the fastest dimension per line.
    if (m_state == stateDataValue)
        m_block.rowTokens = static_cast<unsigned long long>(c.rank() > 0 ? c.size(c.rank() - 1) : 1) * tokens;
}

void EDI::IOXML::closeLine()
{
    ValueBlock& b = m_block;
    if (b.onLine == 0)
        return;
    ++b.lines;
    if (b.rowTokens > 0 && b.onLine != b.rowTokens && b.oddLines++ == 0)
        b.oddLine = b.lineStart;
}

bool EDI::IOXML::takeToken(std::string_view token, Place at)
{
    ValueBlock& b = m_block;
    if (at.line != b.line) {
        closeLine();
        b.line = at.line;
        b.lineStart = at;
        b.onLine = 0;
    }
    ++b.onLine;
    if (b.beyond)
        return true;  // only counted, for the line that holds them
    if (b.part == 0 && b.read >= b.declared) {
        b.beyond = true;
        b.extra = at;
        return true;
    }
    const Type& type = *b.component->type;
    switch (type.readToken(token, m_values->element(0), b.part)) {
    case Type::TokenFit::value:
        break;
    case Type::TokenFit::notAValue:
        return valueFault(at, blockName(*b.component) + ": " + shown(token) + " is no " + type.name() + " value");
    case Type::TokenFit::outOfRange:
        return valueFault(at, blockName(*b.component) + ": " + shown(token) + " is out of the range of " + type.name() +
                                  " (" + type.valueRange() + ")");
    }
    if (++b.part == type.tokensPerValue()) {
        b.part = 0;
        ++b.read;
        m_values->increment();
    }
    return true;
}

void EDI::IOXML::parseValueText(bool all)
{
    if (!m_values || !m_block.component) {
        m_text.clear();
        return;
    }
    const Type& type = *m_block.component->type;
    const bool strings = type.index() == typeString;
    if (!all) {
        // What was held before ends inside a token: unless the new text can end it, nothing more
        // is complete, and the held text is not scanned again (a long run of digits, or a long
        // string, would otherwise be scanned once per piece of it).
        const std::string_view added =
            std::string_view(m_text).substr(m_text.size() - std::min(m_newText, m_text.size()));
        const bool heldString = strings && m_text.size() > added.size() && m_text.front() == '"';
        if (heldString ? added.find('"') == std::string_view::npos
                       : added.find_first_of(" \r\n\t") == std::string_view::npos) {
            // A number held longer than any token: a damaged file, refused before it takes more memory.
            if (!strings && m_text.size() > static_cast<std::size_t>(kMaxToken)) {
                m_errorState = readTokenTooLong;
                XML_StopParser(m_parser, XML_FALSE);
            }
            return;
        }
    }
    const std::string_view text = m_text;
    Place place = m_textPlace;
    std::size_t done = 0;  // the text before it is read
    while (done < text.size()) {
        std::size_t i = done;
        while (i < text.size() && is_blank(text[i]))
            ++i;
        advance(place, text.substr(done, i - done));
        done = i;
        if (i == text.size())
            break;
        std::size_t end = std::string_view::npos;
        if (strings && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            end = close == std::string_view::npos ? close : close + 1;
        } else {
            end = text.find_first_of(" \r\n\t", i);
        }
        if (end == std::string_view::npos) {
            if (!all)
                break;  // the token goes on in the next piece of text
            end = text.size();
        }
        const std::string_view token = text.substr(i, end - i);
        if (!takeToken(token, place))
            return;
        advance(place, token);
        done = end;
    }
    m_text.erase(0, done);
    m_textPlace = place;
}

void EDI::IOXML::endValue()
{
    if (m_errorState != readNoError || !m_block.component)
        return;
    closeLine();
    const ValueBlock& b = m_block;
    const Component& c = *b.component;
    m_values.reset();
    if (!b.beyond && b.read == b.declared && b.part == 0)
        return;
    const unsigned tokens = c.type->tokensPerValue();
    // Of several lines, the one that is not a row is where a value went or came.
    const bool oneLine = b.oddLines == 1 && b.lines > 1;
    const Place at = oneLine ? b.oddLine : b.beyond ? b.extra : currentPlace();
    std::string text = blockName(c) + ": ";
    if (tokens == 0)
        text += "a component of type " + c.type->name() + " holds no values";
    else if (b.beyond)
        text += "more values than the " + std::to_string(b.declared) + " its sizes" + sizes_text(c) + " declare";
    else
        text += values_word(b.read) + (b.part != 0 ? " and a real part" : "") + " where its sizes" + sizes_text(c) +
                " declare " + std::to_string(b.declared);
    if (oneLine)
        text += "; this is the one line of them that does not hold " + values_word(b.rowTokens / tokens);
    valueFault(at, text);
}

bool EDI::IOXML::allValuesGiven()
{
    // Every component that holds values has its block in the file, in its declaration or in the
    // data section; a missing one would leave the values zero.
    const Component* missing = nullptr;
    Place at;
    for (const FolderEntry* entry : m_file->entryTable) {
        const auto* v = dynamic_cast<const Variable*>(entry);
        if (!v)
            continue;
        for (std::size_t i = 0; i < v->componentCount(); ++i) {
            const Component& c = v->component(i);
            if (!c.reference.empty() || c.type->tokensPerValue() == 0 || c.elementCount() == 0)
                continue;
            const auto record = m_components.find(&c);
            if (record != m_components.end() && record->second.valuesGiven)
                continue;
            const Place declared = record != m_components.end() ? record->second.declared : Place{};
            if (!missing || before(declared, at)) {
                missing = &c;
                at = declared;
            }
        }
    }
    if (!missing)
        return true;
    return valueFault(at, blockName(*missing) + ": no values are given where its sizes" + sizes_text(*missing) +
                              " declare " + std::to_string(missing->elementCount()));
}
