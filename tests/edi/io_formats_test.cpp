// io_formats_test.cpp — choosing a file's storage format: a fresh object for each choice, the
// registry's latest prototype for each new file, and the XML format's texts before any reading.
#include "edi/io_format.h"
#include "edi/io_xml.h"
#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;

namespace {

// A prototype registered under "XML" in place of the built-in one; it counts the files that clone
// it and gives them ordinary XML objects, so every later file of the process behaves as before.
class CountingXml final : public IOGeneric {
public:
    explicit CountingXml(const std::string& name) : IOGeneric(name) {}
    IOGeneric* clone() const override
    {
        ++clones;
        return new IOXML;
    }
    const std::string& errorText(int) override
    {
        static const std::string text = "unknown error";
        return text;
    }
    // A prototype is never opened: nothing below is called on it.
    int readVariableDeclaration(Variable&) override { return 0; }
    int readFolderDeclaration(Folder&) override { return 0; }
    int readFileDeclaration(File&) override { return 0; }
    int writeComponentDeclaration(const Component&, const Variable&) override { return 0; }
    int writeVariableDeclaration(const Variable&, const std::string&) override { return 0; }
    int writeFolderDeclaration(const Folder&, const std::string&) override { return 0; }
    int writeFileDeclaration(const File&, const std::string&) override { return 0; }
    int readVariableData(Variable&) override { return 0; }
    int readFolderData(Folder&) override { return 0; }
    int readFileData(File&) override { return 0; }
    int writeVariableData(const Variable&, const std::string&) override { return 0; }
    int writeFolderData(const Folder&, const std::string&) override { return 0; }
    int writeFileData(const File&, const std::string&) override { return 0; }

    static inline int clones = 0;
};

}  // namespace

class EdiFormats : public ScratchDir {};

TEST_F(EdiFormats, XmlTextsBeforeAnyReading)
{
    File f(path("a.edi"), modeRead | modeWrite);
    ASSERT_NE(f.format, nullptr);
    // No parser yet: the format's own code has no position or reason to tell.
    EXPECT_EQ(f.format->errorText(errFormat), "unknown error");
    EXPECT_EQ(f.format->errorText(-7), "unknown error");
    EXPECT_EQ(f.errorText(errFormat), "unknown error");
    f.writeOnClose = false;
}

TEST_F(EdiFormats, ChoosingXmlAgainGivesAFreshObjectThatStillWrites)
{
    File f(path("again.edi"), modeRead | modeWrite);
    const IOGeneric* first = f.format.get();
    ASSERT_EQ(f.setFormat("XML"), success);
    EXPECT_NE(f.format.get(), first);  // the new object is made before the old one goes
    EXPECT_EQ(f.formatName, "XML");
    f.createVariable("V");
    ASSERT_EQ(f.close(), success);
    // The reopened stream holds the whole document.
    File back(path("again.edi"), modeRead | modeWrite);
    ASSERT_EQ(back.read(), success);
    EXPECT_NE(back.find("V"), nullptr);
    back.writeOnClose = false;
}

TEST_F(EdiFormats, ALaterPrototypeServesEveryLaterFile)
{
    static CountingXml replacement("XML");  // registered for the rest of the process
    EXPECT_EQ(findFormat("XML"), &replacement);
    const int before = CountingXml::clones;
    {
        File f(path("later.edi"), modeRead | modeWrite);
        EXPECT_EQ(CountingXml::clones, before + 1);
        EXPECT_EQ(f.formatName, "XML");
        f.createVariable("W");
        ASSERT_EQ(f.close(), success);
    }
    File back(path("later.edi"), modeRead | modeWrite);
    EXPECT_EQ(CountingXml::clones, before + 2);
    ASSERT_EQ(back.read(), success);
    EXPECT_NE(back.find("W"), nullptr);
    back.writeOnClose = false;
}
