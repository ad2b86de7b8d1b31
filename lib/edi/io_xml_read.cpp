// io_xml_read.cpp — the event-driven reader of EDI XML documents (a state machine over Expat).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "edi_escape.h"
#include "edi_file.h"
#include "io_xml.h"

namespace {

// The first read, and the least one; a token still open after a read makes the next read as long
// as what the parser holds, so that a long token is rescanned a bounded number of times (the parser
// scans an open token again from its start at every read).
constexpr long long kChunk = 8192;

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** atts)
{
    static_cast<EDI::IOXML*>(user)->handleEvent(EDI::IOXML::startTag, name, atts, nullptr, 0);
}

void XMLCALL on_end(void* user, const XML_Char*)
{
    static_cast<EDI::IOXML*>(user)->handleEvent(EDI::IOXML::endTag, nullptr, nullptr, nullptr, 0);
}

void XMLCALL on_text(void* user, const XML_Char* text, int length)
{
    static_cast<EDI::IOXML*>(user)->handleEvent(EDI::IOXML::characters, nullptr, nullptr, text, length);
}

// Everything else the parser passes (declarations, comments, white space between tags): only the
// place where the parser got to is taken.
void XMLCALL on_other(void* user, const XML_Char*, int) { static_cast<EDI::IOXML*>(user)->markProgress(); }

// The numbers of a Sizes text (decimal, 0x hexadecimal or leading-0 octal), each token a whole
// number. A token that is no number, a negative number or one beyond 32 bits is a size no
// dimension can have: it is put in bad (as written), and the sizes before it are returned.
std::vector<unsigned> parse_sizes(const std::string& text, std::string& bad)
{
    std::vector<unsigned> sizes;
    bad.clear();
    const char* p = text.c_str();
    while (true) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (*p == '\0')
            break;
        const char* token_end = p + std::strcspn(p, " \t\n\r");
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(p, &end, 0);
        // strtoull takes a sign (and negates); a size has none.
        if (*p == '-' || *p == '+' || end != token_end || errno == ERANGE || v > UINT_MAX) {
            bad = EDI::IOXML::shown(std::string_view(p, static_cast<std::size_t>(token_end - p)));
            break;
        }
        sizes.push_back(static_cast<unsigned>(v));
        p = token_end;
    }
    return sizes;
}

// The product of the sizes and a start value, saturated at the largest unsigned long long.
unsigned long long product_of(const std::vector<unsigned>& sizes, unsigned long long start)
{
    unsigned long long n = start;
    for (unsigned s : sizes) {
        if (s != 0 && n > ULLONG_MAX / s)
            return ULLONG_MAX;
        n *= s;
    }
    return n;
}

// Small files may declare a little more than they hold (values of void and structure components
// take no bytes).
constexpr unsigned long long kDeclaredSlack = 1ull << 16;

}  // namespace

bool EDI::IOXML::declareValues(unsigned long long count)
{
    const unsigned long long limit = std::max(m_fileBytes, kDeclaredSlack);
    if (count <= limit && m_declaredValues <= limit - count) {
        m_declaredValues += count;
        return true;
    }
    m_errorState = readTooManyValues;
    XML_StopParser(m_parser, XML_FALSE);
    return false;
}

bool EDI::IOXML::is(const char* element) const { return m_element == element; }

EDI::IOXML::State EDI::IOXML::followTag()
{
    const State from = m_state;
    if (m_kind == endTag) {
        // The parser pairs every end tag with an open start tag, and each open one left its state;
        // with none open (only before the document element) the reader stays at the start.
        m_state = stateStart;
        if (!m_returnStates.empty()) {
            m_state = m_returnStates.back();
            m_returnStates.pop_back();
        }
        return from;
    }
    // Which element may start where. The EDIFile element holds Header and Declarations only before
    // its data section, ApplicationData only in it, and Data in both.
    enum Sections { bothSections, declarationsOnly, dataOnly };
    struct Transition {
        State from;
        const char* element;
        State to;
        Sections sections = bothSections;
    };
    static constexpr Transition kTransitions[] = {
        {stateStart, "EDIFile", stateEdiFile},
        {stateEdiFile, "Header", stateHeader, declarationsOnly},
        {stateEdiFile, "Declarations", stateDeclarations, declarationsOnly},
        {stateEdiFile, "Data", stateData},
        {stateEdiFile, "ApplicationData", stateApplicationData, dataOnly},
        {stateHeader, "Stamps", stateStamps},
        {stateHeader, "UserText", stateUserText},
        {stateHeader, "Origin", stateOrigin},
        {stateStamps, "Version", stateVersion},
        {stateStamps, "Format", stateFormat},
        {stateStamps, "DateTime", stateDateTime},
        {stateUserText, "Line", stateLine},
        {stateOrigin, "Tool", stateTool},
        {stateOrigin, "Project", stateProject},
        {stateOrigin, "User", stateUser},
        {stateTool, "Name", stateToolName},
        {stateTool, "Version", stateToolVersion},
        {stateUser, "Name", stateUserName},
        {stateUser, "Affiliation", stateAffiliation},
        {stateDeclarations, "Folder", stateFolder},
        {stateFolder, "Folder", stateFolder},
        {stateFolder, "Variable", stateVariable},
        {stateVariable, "Sizes", stateVariableSizes},
        {stateVariable, "Domain", stateDomain},
        {stateVariable, "Structure", stateVariableStructure},
        {stateVariable, "Attribute", stateAttribute},
        {stateVariable, "Component", stateComponent},
        {stateComponent, "Sizes", stateComponentSizes},
        {stateComponent, "Structure", stateComponentStructure},
        {stateComponent, "Value", stateValue},
        {stateComponent, "Component", stateComponent},
        {stateData, "Variable", stateDataVariable},
        {stateDataVariable, "Component", stateDataComponent},
        {stateDataComponent, "Value", stateDataValue},
        {stateDataComponent, "Component", stateDataComponent},
        {stateApplicationData, "Application", stateApplication},
    };
    const Sections excluded = m_dataSection ? declarationsOnly : dataOnly;
    m_state = stateUnexpected;
    for (const Transition& t : kTransitions) {
        if (t.from == from && t.sections != excluded && is(t.element)) {
            m_returnStates.push_back(from);
            m_state = t.to;
            break;
        }
    }
    return from;
}

int EDI::IOXML::badSize()
{
    m_errorState = readBadSize;
    XML_StopParser(m_parser, XML_FALSE);
    return unexpected();
}

int EDI::IOXML::entryFault(const std::string& text)
{
    m_errorState = readBadEntry;
    m_faultPlace = currentPlace();  // the start tag's, before the parser moves on
    m_faultText = text;
    XML_StopParser(m_parser, XML_FALSE);
    return unexpected();
}

int EDI::IOXML::unexpected()
{
    m_state = stateUnexpected;
    return errInternal;
}

void EDI::IOXML::readAttributes()
{
    m_attName.clear();
    m_attReference.clear();
    m_attClass.clear();
    m_attType.clear();
    m_attUnit.clear();
    m_attAssociation.clear();
    m_attId = 0;
    for (const XML_Char** a = m_atts; a && a[0]; a += 2) {
        const std::string_view key = a[0];
        if (key == "Name")
            m_attName = a[1];
        else if (key == "Reference")
            m_attReference = a[1];
        else if (key == "Class")
            m_attClass = a[1];
        else if (key == "Type")
            m_attType = a[1];
        else if (key == "Unit")
            m_attUnit = a[1];
        else if (key == "Association")
            m_attAssociation = a[1];
        else if (key == "ID" || key == "RefID") {
            const char* text = a[1];
            while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
                ++text;
            // A number no handle could address is kept out of range, so it is refused.
            m_attId = *text == '-' ? ULLONG_MAX : std::strtoull(text, nullptr, 0);
        }
    }
    m_attName = xmlUnescape(m_attName);
    m_attReference = xmlUnescape(m_attReference);
    m_attClass = xmlUnescape(m_attClass);
    m_attType = xmlUnescape(m_attType);
    m_attUnit = xmlUnescape(m_attUnit);
    m_attAssociation = xmlUnescape(m_attAssociation);
}

bool EDI::IOXML::numberEntry(FolderEntry& entry)
{
    if (m_attId > static_cast<unsigned long long>(maxEntryId))
        return false;
    return m_file->setEntryId(entry, static_cast<int>(m_attId));
}

void EDI::IOXML::push(State state, Group group, FolderEntry* entry)
{
    m_stack.push_back({state, group, entry, nullptr});
}

void EDI::IOXML::pushComponent(State state, Component* component)
{
    m_stack.push_back({state, groupComponent, nullptr, component});
}

bool EDI::IOXML::tooDeep() const { return m_stack.size() >= kMaxDepth; }

void EDI::IOXML::pop()
{
    if (m_stack.size() > 1)
        m_stack.pop_back();  // the file stays at the bottom
}

void EDI::IOXML::fillComponent(Component& c)
{
    if (const Type* t = Type::byName(m_attType))
        c.setType(t);
    c.name = m_attName;
    c.unit = m_attUnit;
    c.association = m_attAssociation;
    c.reference = m_attReference;
    m_components[&c].declared = currentPlace();
}

void EDI::IOXML::flushUserText(File& f)
{
    if (!m_text.empty())
        f.userText.push_back({xmlUnescape(m_text), false});
    m_text.clear();
}

void EDI::IOXML::markProgress()
{
    const XML_Index at = XML_GetCurrentByteIndex(m_parser);
    if (at >= 0)
        m_lastEventEnd = static_cast<long long>(at) + XML_GetCurrentByteCount(m_parser);
}

void EDI::IOXML::handleEvent(EventKind kind, const XML_Char* name, const XML_Char** atts, const char* text, int length)
{
    if (m_errorState != readNoError)
        return;  // the parser may report a last event after it was stopped
    markProgress();
    try {
        m_kind = kind;
        if (kind == startTag) {
            m_element = name;
            m_atts = atts;
        } else if (kind == characters) {
            if (m_text.empty())
                m_textPlace = currentPlace();
            m_text.append(text, static_cast<std::size_t>(length));
            m_newText = static_cast<std::size_t>(length);
        }
        const StackItem top = m_stack.back();
        switch (top.group) {
        case groupFile:
            if (m_dataSection)
                readFileData(*m_file);
            else
                readFileDeclaration(*m_file);
            break;
        case groupFolder: {
            auto* folder = dynamic_cast<Folder*>(top.entry);
            if (m_dataSection)
                readFolderData(*folder);
            else
                readFolderDeclaration(*folder);
            break;
        }
        case groupVariable: {
            auto* variable = dynamic_cast<Variable*>(top.entry);
            if (m_dataSection)
                readVariableData(*variable);
            else
                readVariableDeclaration(*variable);
            break;
        }
        case groupComponent:
            if (m_dataSection)
                readComponentData(*top.component);
            else
                readComponentDeclaration(*top.component);
            break;
        }
        m_atts = nullptr;
        if (kind != characters)
            m_text.clear();
        if (m_state == stateUnexpected && m_errorState == readNoError) {
            m_errorState = readUnexpectedStartTag + static_cast<int>(kind);
            XML_StopParser(m_parser, XML_FALSE);
        } else if (m_state == stateUnexpected) {
            XML_StopParser(m_parser, XML_FALSE);  // a routine named the reason; the first one stands
        }
    } catch (const std::bad_alloc&) {
        m_errorState = readOutOfMemory;
        XML_StopParser(m_parser, XML_FALSE);
    }
}

int EDI::IOXML::parseDocument(File& f)
{
    m_parser = XML_ParserCreate("UTF-8");
    if (!m_parser)
        return errFormat;
    m_errorState = readNoError;
    m_dataSection = false;
    m_state = stateStart;
    m_stack.clear();
    m_returnStates.clear();
    m_counters.clear();
    m_file = &f;
    f.setEntryId(f, 0);
    push(stateStart, groupFile, &f);
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, on_start, on_end);
    XML_SetCharacterDataHandler(m_parser, on_text);
    XML_SetDefaultHandlerExpand(m_parser, on_other);
    struct stat info {};
    m_fileBytes = m_input >= 0 && ::fstat(m_input, &info) == 0 && info.st_size > 0
                      ? static_cast<unsigned long long>(info.st_size)
                      : 0;
    m_declaredValues = 0;
    m_block = ValueBlock{};
    m_faultPlace = Place{};
    m_faultText.clear();
    m_components.clear();
    m_variableNames.clear();
    m_lastVariable = nullptr;
    m_faultVariable.clear();
    if (m_input >= 0)
        ::lseek(m_input, 0, SEEK_SET);
    m_parsing = true;
    m_lastEventEnd = 0;
    long long fed = 0;  // bytes handed to the parser so far
    int result = success;
    while (true) {
        // The parser keeps the open token (everything after the last event) and scans it again at
        // every read: reading at least as much as it holds keeps the total scan linear in the file.
        const long long open = fed - m_lastEventEnd;
        if (open >= kMaxToken) {  // all of it fed, and still no end
            m_errorState = readTokenTooLong;
            result = errFormat;
            break;
        }
        // At most half the longest token, so that a read of character data never looks like a
        // token too long, nor more than would take the open token past the longest.
        const long long chunk = std::min(std::clamp(open, kChunk, kMaxToken / 2), kMaxToken - open);
        void* buffer = XML_GetBuffer(m_parser, static_cast<int>(chunk));
        if (!buffer) {
            m_errorState = readOutOfMemory;
            result = errFormat;
            break;
        }
        // A regular file gives the whole chunk until its end; a read that fails ends the input
        // there, and the parser then finds the document cut short.
        long long n = 0;
        while (m_input >= 0 && n < chunk) {
            const ssize_t got = ::read(m_input, static_cast<char*>(buffer) + n, static_cast<std::size_t>(chunk - n));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            n += got;
        }
        fed += n;
        // The end of the file always ends the document, so a cut-short file never passes.
        const bool last = n == 0;
        if (XML_ParseBuffer(m_parser, static_cast<int>(n), last) == XML_STATUS_ERROR) {
            if (m_errorState == readNoError)
                m_errorState = readParserError;
            result = errFormat;
            break;
        }
        if (last)
            break;
    }
    if (result == success && !allValuesGiven())
        result = errFormat;
    if (result != success && m_lastVariable)
        m_faultVariable = (m_currentVariable ? "" : "after ") + variableLabel(*m_lastVariable);
    m_parsing = false;
    m_values.reset();
    m_currentVariable = nullptr;
    m_applicationText = nullptr;
    return result;
}

int EDI::IOXML::readFileDeclaration(File& f)
{
    if (!m_parsing)
        return m_parser ? errInternal : parseDocument(f);  // a format object reads once
    if (m_kind == characters)
        return success;  // user text waits for the next tag
    const State left = followTag();
    if (m_kind == startTag) {
        switch (m_state) {
        case stateData:
            m_dataSection = true;
            break;
        case stateLine:
            flushUserText(f);
            break;
        case stateFolder:  // the root folder is the file itself: its Name is not used
            readAttributes();
            if (!numberEntry(f))
                return unexpected();
            push(stateFolder, groupFolder, &f);
            break;
        default:
            break;
        }
    } else {
        switch (left) {
        case stateUserText:
            flushUserText(f);
            break;
        case stateLine:
            f.userText.push_back({xmlUnescape(m_text), true});
            break;
        case stateToolName:
            f.toolName = xmlUnescape(m_text);
            break;
        case stateToolVersion:
            f.toolVersion = xmlUnescape(m_text);
            break;
        case stateProject:
            f.project = xmlUnescape(m_text);
            break;
        case stateUserName:
            f.userName = xmlUnescape(m_text);
            break;
        case stateAffiliation:
            f.affiliation = xmlUnescape(m_text);
            break;
        default:
            break;  // the file keeps the stamps it was made with
        }
    }
    return m_state == stateUnexpected ? errInternal : success;
}

int EDI::IOXML::readFolderDeclaration(Folder& folder)
{
    if (m_kind == characters)
        return success;
    if (m_kind == startTag && tooDeep()) {
        m_errorState = readTooDeep;
        return unexpected();
    }
    followTag();
    if (m_kind == endTag) {
        pop();
        return success;
    }
    if (m_state != stateFolder && m_state != stateVariable)
        return errInternal;
    readAttributes();
    // A folder or variable the reader cannot declare is named in the refusal.
    const std::string entry = (m_state == stateFolder ? "folder " : "variable ") + shown(m_attName, 80);
    if (folder.find(m_attName))
        return entryFault(entry + " takes a name already used in its folder");
    const auto unnumbered = [&] {
        return entryFault(entry + " has the ID " + std::to_string(m_attId) +
                          ", which another entry has or no entry can have");
    };
    if (m_state == stateFolder) {
        Folder* child = folder.createFolder(m_attName);
        if (!child || !numberEntry(*child))
            return unnumbered();
        push(stateFolder, groupFolder, child);
    } else {
        Variable* v = folder.createVariable(m_attName);
        if (!v || !numberEntry(*v))
            return unnumbered();
        if (!m_attClass.empty())
            v->className = m_attClass;
        m_variableNames[v] = m_attName;
        m_currentVariable = v;
        m_lastVariable = v;
        m_counters.push_back(0);
        push(stateVariable, groupVariable, v);
    }
    m_attName.clear();
    m_attType.clear();
    m_attId = 0;
    m_domainCounter = 0;
    return success;
}

int EDI::IOXML::readVariableDeclaration(Variable& v)
{
    if (m_kind == characters)
        return success;
    if (m_kind == startTag && m_state == stateVariable)
        readAttributes();  // of every element inside the variable, before its name is looked at
    const State left = followTag();
    if (m_kind == startTag) {
        if (m_state == stateComponent) {
            const auto n = static_cast<std::size_t>(m_counters.back());
            if (v.topLevelCount() < n + 1)
                v.setComponentCount(n + 1, -1);
            m_counters.push_back(0);
            Component& c = *v.topLevel[n];
            fillComponent(c);
            pushComponent(stateComponent, &c);
        }
        return m_state == stateUnexpected ? errInternal : success;
    }
    switch (left) {
    case stateVariable:
        m_currentVariable = nullptr;
        m_counters.pop_back();
        pop();
        break;
    case stateVariableSizes: {
        const std::vector<unsigned> sizes = parse_sizes(m_text, m_badSize);
        if (!m_badSize.empty())
            return badSize();
        if (sizesAfterValues(v)) {  // the values read would no longer be those of the sizes
            valueFault(currentPlace(), variableLabel(v) + ": its sizes come after its values");
            return errInternal;
        }
        const unsigned long long count = product_of(sizes, 1);
        if (!declareValues(count)) {
            m_faultText = tooManyDeclared(nullptr, v, sizes, count);
            return unexpected();
        }
        v.setRank(sizes.size());
        for (std::size_t d = 0; d < sizes.size(); ++d)
            v.setSize(d, sizes[d]);
        break;
    }
    case stateDomain:
        if (v.domainReferences.size() < m_domainCounter + 1)
            v.domainReferences.resize(m_domainCounter + 1);
        v.domainReferences[m_domainCounter++] = m_attReference;
        break;
    case stateVariableStructure:
        v.structure = xmlUnescape(m_text);
        break;
    case stateAttribute:
        v.attributes[m_attName] = xmlUnescape(m_text);
        break;
    default:
        break;
    }
    return m_state == stateUnexpected ? errInternal : success;
}

int EDI::IOXML::readComponentDeclaration(Component& c)
{
    if (m_kind == characters) {
        if (m_state == stateValue)
            parseValueText(false);
        return success;
    }
    const State left = followTag();
    if (m_kind == startTag) {
        switch (m_state) {
        case stateComponentStructure:
            readAttributes();
            break;
        case stateValue:
            startValue(c);
            break;
        case stateComponent: {
            if (tooDeep()) {
                m_errorState = readTooDeep;
                return unexpected();
            }
            readAttributes();
            const auto n = static_cast<std::size_t>(m_counters.back());
            if (c.members.size() < n + 1)
                c.setMemberCount(n + 1);
            m_counters.push_back(0);
            Component& member = *c.members[n];
            fillComponent(member);
            pushComponent(stateComponent, &member);
            break;
        }
        default:
            break;
        }
        return m_state == stateUnexpected ? errInternal : success;
    }
    switch (left) {
    case stateComponent:
        pop();
        m_counters.pop_back();
        ++m_counters.back();
        break;
    case stateComponentSizes: {
        const std::vector<unsigned> sizes = parse_sizes(m_text, m_badSize);
        if (!m_badSize.empty())
            return badSize();
        if (sizesAfterValues(*c.owner)) {
            valueFault(currentPlace(), blockName(c) + ": its sizes come after the values of its variable");
            return errInternal;
        }
        const unsigned long long count = product_of(sizes, product_of(c.owner->sizes, 1));
        if (!declareValues(count)) {
            m_faultText = tooManyDeclared(&c, *c.owner, sizes, count);
            return unexpected();
        }
        c.setInnerRank(sizes.size());
        for (std::size_t d = 0; d < sizes.size(); ++d)
            c.setInnerSize(d, sizes[d]);
        break;
    }
    case stateComponentStructure:
        c.structureReference = m_attReference;
        break;
    case stateValue:
        parseValueText(true);
        endValue();
        break;
    default:
        break;
    }
    return m_state == stateUnexpected ? errInternal : success;
}

int EDI::IOXML::readFileData(File& f)
{
    if (m_kind == characters)
        return success;
    const State left = followTag();
    if (m_kind == startTag) {
        if (m_state == stateDataVariable) {
            readAttributes();
            const int id = m_attId > static_cast<unsigned long long>(maxEntryId) ? -1 : static_cast<int>(m_attId);
            auto* v = dynamic_cast<Variable*>(f.entryAt(id));
            if (!v)
                return unexpected();  // the RefID names no variable
            m_currentVariable = v;
            m_lastVariable = v;
            m_counters.push_back(0);
            m_domainCounter = 0;
            push(stateDataVariable, groupVariable, v);
        } else if (m_state == stateApplication) {
            readAttributes();
            m_applicationText = &f.applicationData(m_attName);
        }
    } else if (left == stateApplication) {
        if (m_applicationText)
            m_applicationText->append(xmlUnescape(m_text));
        m_applicationText = nullptr;
    }
    return m_state == stateUnexpected ? errInternal : success;
}

int EDI::IOXML::readFolderData(Folder&)
{
    return unexpected();  // no folder is ever open in the data section
}

int EDI::IOXML::readVariableData(Variable& v)
{
    if (m_kind == characters)
        return success;
    followTag();
    if (m_kind == startTag) {
        if (m_state == stateDataComponent) {
            const auto n = static_cast<std::size_t>(m_counters.back());
            if (n >= v.topLevelCount())
                return unexpected();  // the data name more components than were declared
            m_counters.push_back(0);
            pushComponent(stateDataComponent, v.topLevel[n].get());
        }
        return m_state == stateUnexpected ? errInternal : success;
    }
    m_currentVariable = nullptr;
    m_counters.pop_back();
    pop();
    return success;
}

int EDI::IOXML::readComponentData(Component& c)
{
    if (m_kind == characters) {
        if (m_state == stateDataValue)
            parseValueText(false);
        return success;
    }
    const State left = followTag();
    if (m_kind == startTag) {
        if (m_state == stateDataValue) {
            startValue(c);
        } else if (m_state == stateDataComponent) {
            const auto n = static_cast<std::size_t>(m_counters.back());
            if (n >= c.members.size())
                return unexpected();  // more members than the component was declared with
            m_counters.push_back(0);
            pushComponent(stateDataComponent, c.members[n].get());
        }
        return m_state == stateUnexpected ? errInternal : success;
    }
    if (left == stateDataComponent) {
        pop();
        m_counters.pop_back();
        ++m_counters.back();
    } else if (left == stateDataValue) {
        parseValueText(true);
        endValue();
    }
    return m_state == stateUnexpected ? errInternal : success;
}
