// io_xml_write.cpp — the XML format's stream, error texts and the writer of EDI documents.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "edi_escape.h"
#include "edi_file.h"
#include "edi_input.h"
#include "io_xml.h"

const char* const EDI::xmlNamespace = "urn:zoral:edi";

namespace {

int write_in_place(const std::string& name, const std::string& contents, std::string& error)
{
    EDI::InputFault fault;
    const int fd = EDI::openWritableFile(name, fault);
    if (fd < 0) {
        error = "cannot write " + name + ": " + fault.reason;
        return 1;
    }
    int failure = 0;
    for (std::size_t done = 0; done < contents.size() && failure == 0;) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            failure = n == 0 ? EIO : errno;
    }
    if (::close(fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    if (failure == 0)
        return 0;
    error = "cannot write " + name + ": " + std::strerror(failure);
    return 1;
}

EDI::FileWriter& installed_writer()
{
    static EDI::FileWriter writer = write_in_place;
    return writer;
}

EDI::FileStreamMaker& installed_stream_maker()
{
    static EDI::FileStreamMaker maker = nullptr;
    return maker;
}

// ` name="escaped value"`
void attribute(std::ostream& os, const char* name, const std::string& value)
{
    os << ' ' << name << "=\"" << EDI::xmlEscape(value) << '"';
}

void optional_attribute(std::ostream& os, const char* name, const std::string& value)
{
    if (!value.empty())
        attribute(os, name, value);
}

}  // namespace

EDI::IOXML::~IOXML()
{
    close();
    if (m_parser)
        XML_ParserFree(m_parser);
}

void EDI::setFileWriter(FileWriter writer) { installed_writer() = writer ? writer : write_in_place; }
EDI::FileWriter EDI::fileWriter() { return installed_writer(); }
void EDI::setFileStreamMaker(FileStreamMaker maker) { installed_stream_maker() = maker; }
EDI::FileStreamMaker EDI::fileStreamMaker() { return installed_stream_maker(); }

int EDI::IOXML::open(File& f)
{
    IOGeneric::open(f);
    if (f.mode & modeRead) {
        InputFault fault;
        m_input = openRegularFile(f.name, fault);
        if (m_input >= 0)
            return success;
        // A folder, a fifo or a device is never read: a fifo would wait for its writer, a device may
        // never end. What is to be written to one is left to the program's file writer.
        if (!(f.mode & modeWrite) || fault.notRegular())
            f.openFault = fault.reason;
        if (!(f.mode & modeWrite)) {
            close();
            return errFileNotFound;
        }
        if (fault.notRegular())
            return success;
    }
    if (!(f.mode & modeWrite)) {
        close();
        return errFileNotFound;
    }
    // A file to be written: an existing one stays as it is until its whole document replaces it at
    // close. A missing one is tried now, so that a path that cannot take a file is refused at once
    // rather than after the data have been gathered, and removed again at once: a file whose first
    // write fails (a full disk, a termination request) leaves nothing behind.
    // Anything already there, a link or a FIFO too, is left to the writer, which refuses what it
    // does not write with the reason.
    struct stat info {};
    if (::lstat(f.name.c_str(), &info) == 0)
        return success;
    const int fd = ::open(f.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        close();
        return errFileNotFound;
    }
    ::close(fd);
    ::unlink(f.name.c_str());
    return success;
}

int EDI::IOXML::close()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
    return success;
}

const std::string& EDI::IOXML::errorText(int code)
{
    if (code == errFormat && m_writeFailed && m_file) {
        m_errorText = "XML I/O error: " + m_writeError;
        return m_errorText;
    }
    if (code != errFormat || !m_parser) {
        m_errorText = "unknown error";
        return m_errorText;
    }
    // The parser counts columns from 0; a reader counts them from 1. A fault inside a text is at
    // its own place, which the parser has left behind.
    const Place at = m_faultPlace.line != 0 ? m_faultPlace : currentPlace();
    std::string where = "line " + std::to_string(at.line) + ", column " + std::to_string(at.column + 1) + ": ";
    // A fault of the document's structure names the variable it came in or after; the faults of
    // values and entries name their variable, block or entry in their own text.
    const bool own_name =
        m_errorState == readTooManyValues || m_errorState == readBadValues || m_errorState == readBadEntry;
    if (!own_name && !m_faultVariable.empty())
        where += m_faultVariable + ": ";
    if (m_errorState == readParserError) {
        m_errorText = "XML parse error at " + where + XML_ErrorString(XML_GetErrorCode(m_parser));
        return m_errorText;
    }
    // Built at each call: the sizes and faults named are this file's.
    const std::string kStates[] = {
        "success",
        "unexpect start tag",
        "unexpect text",
        "unexpect end tag",
        "out of memory!",
        "",
        m_faultText,
        "unexpect start tag: folders and components nest deeper than " + std::to_string(kMaxDepth) + " levels",
        "a token longer than " + std::to_string(kMaxToken) + " bytes",
        "the size " + m_badSize + " is no size of a dimension (0 to " +
            std::to_string(std::numeric_limits<unsigned>::max()) + ")",
        m_faultText,
        "unexpect start tag: " + m_faultText};
    m_errorText = "XML I/O error at " + where +
                  (m_errorState >= 0 && m_errorState <= readBadEntry ? kStates[m_errorState] : "unknown error");
    return m_errorText;
}

bool EDI::IOXML::valuesInData(const Variable& v)
{
    std::size_t leaves = 0;
    bool ownSizes = false;
    for (std::size_t i = 0; i < v.componentCount(); ++i) {
        const Component& c = v.component(i);
        if (!c.members.empty())
            continue;
        ++leaves;
        ownSizes = ownSizes || c.innerRank() > 0;
    }
    return leaves > v.topLevelCount() || v.elementCount() > 30 || ownSizes;
}

int EDI::IOXML::writeValueElement(const Component& c, bool inlineForm)
{
    if (c.type->index() == typeVoid || c.type->index() == typeStructure)
        return success;
    std::ostream& os = *m_os;
    os << (inlineForm ? "        <Value>" : "        <Value>\n");
    const_MultiIterator it(*c.owner, nullptr, nullptr, nullptr, c);
    unsigned long long done = 0;  // values written before the run
    if (it.valid()) {
        while (!it.atEnd()) {
            const std::size_t run = it.runLength();
            const void* first = it.element();
            if (!first)
                break;
            // Runs are within one allocated block, so they never exceed the unsigned count.
            const auto n = static_cast<unsigned>(std::min<std::size_t>(run, std::numeric_limits<unsigned>::max()));
            const unsigned written = c.type->writeValues(os, first, n);
            if (written < n && os) {
                // A value the reader would refuse: the file is not written at all.
                m_writeFailed = true;
                m_writeError = "cannot write " + (m_file ? m_file->name : std::string()) + ": " + blockName(c) +
                               ": its value " + std::to_string(done + written + 1) +
                               " is not a finite number (nan or an infinity)";
                return errFormat;
            }
            done += written;
            if (!inlineForm)
                os << '\n';
            it.nextRun();
        }
    }
    os << (inlineForm ? "</Value>\n" : "        </Value>\n");
    return success;
}

int EDI::IOXML::writeFileDeclaration(const File& f, const std::string& name)
{
    close();
    m_out.str(std::string());
    m_out.clear();
    m_os = &m_out;
    m_writeFailed = false;
    m_variableNames.clear();
    if (const FileStreamMaker maker = installed_stream_maker()) {
        m_sink = maker();
        m_os = m_sink->open(f.name, m_writeError);
        if (!m_os) {
            m_sink.reset();
            m_os = &m_out;
            m_writeFailed = true;
            return errFormat;
        }
    }
    std::ostream& os = *m_os;
    os.precision(16);
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<EDIFile  xmlns=\"" << xmlNamespace << "\"\n"
       << "          xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
       << "          xsi:schemaLocation=\"" << xmlNamespace << " edi.xsd\">\n"
       << "<!-- ======================== Header section ======================== -->\n"
       << "<Header>\n"
       << "  <Stamps>\n"
       << "    <Version>EDI Version " << f.version << "</Version>\n"
       << "    <Format>" << f.formatName << "</Format>\n"
       << "    <DateTime>" << f.dateTime << "</DateTime>\n"
       << "  </Stamps>\n"
       << "  <Origin>\n"
       << "    <Tool><Name>" << xmlEscape(f.toolName) << "</Name><Version>" << xmlEscape(f.toolVersion)
       << "</Version></Tool>\n"
       << "    <Project>" << xmlEscape(f.project) << "</Project>\n"
       << "    <User>\n"
       << "      <Name>" << xmlEscape(f.userName) << "</Name>\n"
       << "      <Affiliation>" << xmlEscape(f.affiliation) << "</Affiliation>\n"
       << "    </User>\n"
       << "  </Origin>\n"
       << "  <UserText>";
    for (const UserTextLine& line : f.userText) {
        if (line.line)
            os << "<Line>" << xmlEscape(line.text) << "</Line>";
        else
            os << xmlEscape(line.text);
    }
    os << "</UserText>\n"
       << "</Header>\n"
       << "<!-- ===================== Declarations section ===================== -->\n"
       << "<Declarations>\n";
    const int rc = writeFolderDeclaration(f, name);
    os << "</Declarations>\n";
    return rc;
}

int EDI::IOXML::writeFolderDeclaration(const Folder& folder, const std::string& name)
{
    std::ostream& os = *m_os;
    os << "  <Folder";
    attribute(os, "Name", name);
    os << " ID=\"" << folder.id << "\">\n";
    for (const auto& [key, entry] : folder.entries) {
        if (!entry)
            continue;
        const int rc = entry->writeDeclaration(&key);
        if (rc != 0)
            return rc;
    }
    os << "  </Folder>\n";
    return success;
}

int EDI::IOXML::writeVariableDeclaration(const Variable& v, const std::string& name)
{
    std::ostream& os = *m_os;
    m_variableNames[&v] = name;  // for a refusal of its values
    os << "    <Variable";
    attribute(os, "Name", name);
    optional_attribute(os, "Class", v.className);
    os << " ID=\"" << v.id << "\">\n";
    for (const auto& [attName, value] : v.attributes) {
        os << "      <Attribute";
        attribute(os, "Name", attName);
        os << '>' << xmlEscape(value) << "</Attribute>\n";
    }
    os << "      <Sizes>";
    for (unsigned s : v.sizes)
        os << ' ' << s;
    os << "</Sizes>\n";
    for (const std::string& ref : v.domainReferences) {
        if (ref.empty()) {
            os << "      <Domain/>\n";
        } else {
            os << "      <Domain";
            attribute(os, "Reference", ref);
            os << "/>\n";
        }
    }
    if (!v.structure.empty())
        os << "      <Structure>" << xmlEscape(v.structure) << "</Structure>\n";
    m_inlineValues = !valuesInData(v);
    for (const auto& c : v.topLevel) {
        const int rc = writeComponentDeclaration(*c, v);
        if (rc != 0)
            return rc;
    }
    os << "    </Variable>\n";
    return success;
}

int EDI::IOXML::writeComponentDeclaration(const Component& c, const Variable& v)
{
    std::ostream& os = *m_os;
    if (!c.reference.empty()) {
        os << "      <Component";
        attribute(os, "Reference", c.reference);
        os << "/>\n";
        return success;
    }
    os << "      <Component";
    optional_attribute(os, "Name", c.name);
    optional_attribute(os, "Unit", c.unit);
    optional_attribute(os, "Association", c.association);
    attribute(os, "Type", c.type->name());
    os << ">\n";
    if (c.innerRank() > 0) {
        os << "        <Sizes>";
        for (unsigned s : c.innerSizes)
            os << ' ' << s;
        os << "</Sizes>\n";
    }
    if (!c.structureReference.empty()) {
        os << "        <Structure";
        attribute(os, "Reference", c.structureReference);
        os << "/>\n";
    }
    for (const auto& m : c.members) {
        const int rc = writeComponentDeclaration(*m, v);
        if (rc != 0)
            return rc;
    }
    if (m_inlineValues) {
        const int rc = writeValueElement(c, true);
        if (rc != success)
            return rc;
    }
    os << "      </Component>\n";
    return success;
}

int EDI::IOXML::writeFileData(const File& f, const std::string& name)
{
    std::ostream& os = *m_os;
    os << "<!-- ======================== Data section ========================== -->\n"
       << "<Data>\n";
    const int rc = writeFolderData(f, name);
    os << "</Data>\n"
       << "<!-- ================== Application Data section ==================== -->\n"
       << "<ApplicationData>\n";
    for (const auto& [app, text] : f.applicationTexts()) {
        os << "  <Application";
        attribute(os, "Name", app);
        os << '>' << xmlEscape(text) << "</Application>\n";
    }
    os << "</ApplicationData>\n"
       << "</EDIFile>\n";
    if (m_sink) {  // written as it went: kept when whole, else dropped
        const int done = m_sink->finish(rc == success, m_writeError);
        m_sink.reset();
        m_os = &m_out;
        if (rc != 0)
            return rc;
        m_writeFailed = done != 0;
        return m_writeFailed ? errFormat : success;
    }
    if (rc != 0)
        return rc;
    // A file that cannot be written is reported, so that its contents are not lost silently. The
    // document only fails to grow when its memory is exhausted, which is told as such. The text is
    // handed over, not copied: it is the largest thing the writing holds.
    if (!os) {
        m_writeFailed = true;
        m_writeError = "cannot write " + f.name + ": " + std::strerror(ENOMEM);
    } else {
        const std::string document = std::move(m_out).str();
        m_writeFailed = installed_writer()(f.name, document, m_writeError) != 0;
    }
    m_out.str(std::string());
    return m_writeFailed ? errFormat : rc;
}

int EDI::IOXML::writeFolderData(const Folder& folder, const std::string&)
{
    for (const auto& [key, entry] : folder.entries) {
        if (!entry)
            continue;
        const int rc = entry->writeData(&key);
        if (rc != 0)
            return rc;
    }
    return success;
}

int EDI::IOXML::writeVariableData(const Variable& v, const std::string& name)
{
    if (v.topLevelCount() == 0 || !valuesInData(v))
        return success;
    std::ostream& os = *m_os;
    m_variableNames[&v] = name;  // for a refusal of its values
    os << "  <Variable";
    attribute(os, "Name", name);
    os << " RefID=\"" << v.id << "\">\n";
    for (const auto& c : v.topLevel) {
        const int rc = writeComponentData(*c, v);
        if (rc != 0)
            return rc;
    }
    os << "  </Variable>\n";
    return success;
}

int EDI::IOXML::writeComponentData(const Component& c, const Variable& v)
{
    std::ostream& os = *m_os;
    os << "    <Component";
    optional_attribute(os, "Name", c.name);
    optional_attribute(os, "Unit", c.unit);
    attribute(os, "Type", c.type->name());
    os << ">\n";
    if (const int rc = writeValueElement(c, false); rc != success)
        return rc;
    // A referring component is declared by its reference alone, without members, so its data
    // element has none either.
    if (!c.reference.empty()) {
        os << "      </Component>\n";
        return success;
    }
    for (const auto& m : c.members) {
        const int rc = writeComponentData(*m, v);
        if (rc != 0)
            return rc;
    }
    os << "      </Component>\n";
    return success;
}
