// xml_format_test.cpp — the XML layout as written, the reader, escaping and reader failures.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <complex>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <utility>

#include "edi/edi_escape.h"
#include "edi/io_xml.h"
#include "edi_test_util.h"
#include "special_files.h"

using namespace EDI;
using edi_test::ScratchDir;
using edi_test::slurp;
using edi_test::spit;
using zoral_test::answer_in_child;

namespace {

std::string mask_stamp(const std::string& xml)
{
    return std::regex_replace(xml, std::regex(R"(<DateTime>\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ</DateTime>)"),
                              "<DateTime>STAMP</DateTime>");
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<EDIFile  xmlns=\"urn:zoral:edi\"\n"
    "          xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "          xsi:schemaLocation=\"urn:zoral:edi edi.xsd\">\n"
    "<!-- ======================== Header section ======================== -->\n"
    "<Header>\n"
    "  <Stamps>\n"
    "    <Version>EDI Version 1.00.00</Version>\n"
    "    <Format>XML</Format>\n"
    "    <DateTime>STAMP</DateTime>\n"
    "  </Stamps>\n"
    "  <Origin>\n";

const std::string kDeclarations =
    "<!-- ===================== Declarations section ===================== -->\n"
    "<Declarations>\n";

const std::string kDataStart =
    "<!-- ======================== Data section ========================== -->\n"
    "<Data>\n";

const std::string kTail =
    "</Data>\n"
    "<!-- ================== Application Data section ==================== -->\n"
    "<ApplicationData>\n"
    "</ApplicationData>\n"
    "</EDIFile>\n";

}  // namespace

class EdiXml : public ScratchDir {};

TEST_F(EdiXml, MinimalFileLayout)
{
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("t.edi"), "new"), 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(edi_set_tool(&h, "ZORAL", "2.1.0", 5, 5), 0);
    EXPECT_EQ(edi_set_user(&h, "proj", "alice", "", 4, 5, 0), 0);
    ASSERT_EQ(edi_test::create(h, "F", {3}), 0);
    EXPECT_EQ(edi_set_class(&h, "F", "Frequency", 1, 9), 0);
    ASSERT_EQ(edi_test::components(h, "F", {""}, {typeDouble}), 0);
    const int comp = 1, rank = 1, first = 1, count = 3;
    const double f[] = {1e9, 2e9, 3e9};
    ASSERT_EQ(edi_put_double_array(&h, "F\0", &comp, &rank, &first, &count, f, 2), 0);
    ASSERT_EQ(edi_test::close(h), 0);

    const std::string expected = kHead +
                                 "    <Tool><Name>ZORAL</Name><Version>2.1.0</Version></Tool>\n"
                                 "    <Project>proj</Project>\n"
                                 "    <User>\n"
                                 "      <Name>alice</Name>\n"
                                 "      <Affiliation></Affiliation>\n"
                                 "    </User>\n"
                                 "  </Origin>\n"
                                 "  <UserText></UserText>\n"
                                 "</Header>\n" +
                                 kDeclarations + "  <Folder Name=\"" + path("t.edi") +
                                 "\" ID=\"0\">\n"
                                 "    <Variable Name=\"F\" Class=\"Frequency\" ID=\"1\">\n"
                                 "      <Sizes> 3</Sizes>\n"
                                 "      <Component Type=\"double\">\n"
                                 "        <Value> 1000000000 2000000000 3000000000</Value>\n"
                                 "      </Component>\n"
                                 "    </Variable>\n"
                                 "  </Folder>\n"
                                 "</Declarations>\n" +
                                 kDataStart + kTail;
    EXPECT_EQ(mask_stamp(slurp(path("t.edi"))), expected);
}

TEST_F(EdiXml, LargeVariablesGoToTheDataSection)
{
    for (int rows : {6, 7}) {
        SCOPED_TRACE(rows);
        const std::string file = path("d" + std::to_string(rows) + ".edi");
        int h = -1;
        ASSERT_EQ(edi_test::open(h, file, "new"), 0);
        ASSERT_EQ(edi_test::create(h, "D", {rows, 5}), 0);
        ASSERT_EQ(edi_test::components(h, "D", {""}, {typeDouble}), 0);
        std::vector<double> v(static_cast<std::size_t>(rows) * 5);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<double>(i + 1);
        const int comp = 1, rank = 2, first[] = {1, 1}, count[] = {rows, 5};
        ASSERT_EQ(edi_put_double_array(&h, "D\0", &comp, &rank, first, count, v.data(), 2), 0);
        ASSERT_EQ(edi_test::close(h), 0);
        const std::string xml = slurp(file);
        if (rows == 6) {
            EXPECT_NE(xml.find("      <Sizes> 5 6</Sizes>\n"), std::string::npos);
            EXPECT_NE(xml.find("        <Value> 1 2 3 4 5 6 7 8 9"), std::string::npos);
            EXPECT_NE(xml.find(kDataStart + "</Data>\n"), std::string::npos);
        } else {
            EXPECT_NE(xml.find("      <Sizes> 5 7</Sizes>\n      <Component Type=\"double\">\n      </Component>\n"),
                      std::string::npos);
            const std::string data = kDataStart +
                                     "  <Variable Name=\"D\" RefID=\"1\">\n"
                                     "    <Component Type=\"double\">\n"
                                     "        <Value>\n"
                                     " 1 2 3 4 5 6 7\n"
                                     " 8 9 10 11 12 13 14\n"
                                     " 15 16 17 18 19 20 21\n"
                                     " 22 23 24 25 26 27 28\n"
                                     " 29 30 31 32 33 34 35\n"
                                     "        </Value>\n"
                                     "      </Component>\n"
                                     "  </Variable>\n"
                                     "</Data>\n";
            EXPECT_NE(xml.find(data), std::string::npos) << xml;
        }
    }
}

TEST_F(EdiXml, EscapesRoundTrip)
{
    EXPECT_EQ(xmlEscape("a<b\"c%"), "a%3Cb%22c%25");
    EXPECT_EQ(xmlEscape("Horn & feed"), "Horn %26 feed");
    EXPECT_EQ(xmlEscape("caf\xc3\xa9"), "caf\xc3\xa9");  // valid UTF-8 passes
    EXPECT_EQ(xmlEscape("caf\xe9"), "caf%E9");           // a Latin-1 byte does not
    EXPECT_EQ(xmlUnescape("a%3cb%22c%25"), "a<b\"c%");
    EXPECT_EQ(xmlUnescape("50%4"), "50%4");
    EXPECT_EQ(xmlUnescape("%zz"), std::string(1, '\0'));
}

// Builds a file with every element type, folders, attributes, header texts, values inline and
// in the data section, then checks that reading and writing again gives the same document.
TEST_F(EdiXml, RoundTripIsByteIdentical)
{
    const std::string file = path("all.edi");
    {
        auto* f = new File(file, modeRead | modeWrite);
        f->toolName = "ZORAL";
        f->toolVersion = "2.1.0";
        f->project = "Horn & feed <test> 100%";
        f->userName = "alice";
        f->affiliation = "lab \"A\"";
        f->userText = {{"first line", true}, {"bare & text", false}, {"x<y", true}};
        f->applicationData("gui") = "state=1 & more";

        const int types[] = {typeBool, typeChar,  typeString, typeShort,   typeInt,
                             typeLong, typeFloat, typeDouble, typeComplex, typeDcomplex};
        Variable* all = f->createVariable("a<b\"c%");
        all->className = "Generic";
        all->attributes = {{"unit", "m & s"}, {"B", "2"}};
        all->setRank(1);
        all->domainReferences = {"Axis", "Extra"};
        all->setComponentCount(10, -1);
        for (int i = 0; i < 10; ++i) {
            all->topLevel[i]->setType(Type::byIndex(types[i]));
            all->topLevel[i]->name = "c" + std::to_string(i);
        }
        all->topLevel[7]->unit = "V/m";
        all->topLevel[7]->association = "E";
        all->setSize(0, 3);
        auto put = [&](int c, auto values) {
            using E = typename decltype(values)::value_type;
            for (std::size_t i = 0; i < values.size(); ++i)
                static_cast<E*>(all->topLevel[c]->data)[i] = values[i];
        };
        put(0, std::vector<std::uint8_t>{1, 0, 1});
        put(1, std::vector<std::int8_t>{'A', ' ', '<'});
        put(2, std::vector<std::string>{"plain", "q\"uote & <tag>", ""});
        put(3, std::vector<std::int16_t>{-32768, 0, 32767});
        put(4, std::vector<std::int32_t>{-2147483647 - 1, 7, 2147483647});
        put(5, std::vector<std::int32_t>{1, -2, 3});
        put(6, std::vector<float>{0.1f, -2.5f, 1e30f});
        put(7, std::vector<double>{0.1, 1.0 / 3, -1e-300});
        put(8, std::vector<std::complex<float>>{{1, 2}, {0.5f, -0.25f}, {0, 0}});
        put(9, std::vector<std::complex<double>>{{1e9, -1}, {0.125, 3}, {-0.0, 2.5e-10}});

        Variable* axis = f->createVariable("Axis");
        axis->setRank(1);
        axis->topLevel[0]->setType(Type::byIndex(typeDouble));
        axis->setSize(0, 3);

        Variable* big = f->createVariable("Big");  // data section, values crossing read chunks
        big->setRank(2);
        big->topLevel[0]->setType(Type::byIndex(typeDcomplex));
        big->setSize(0, 40);
        big->setSize(1, 100);
        auto* z = static_cast<std::complex<double>*>(big->topLevel[0]->data);
        const std::size_t row = big->topLevel[0]->outerCapacity[1];
        for (unsigned i = 0; i < 40; ++i)
            for (unsigned j = 0; j < 100; ++j)
                z[i * row + j] = {i * 1.25 - 7.5e3, j / 8.0 + 1e-3};

        Variable* own = f->createVariable("Own");  // a component with its own dimension
        own->setRank(1);
        own->setSize(0, 2);
        own->setComponentCount(2, -1);
        own->topLevel[0]->setType(Type::byIndex(typeInt));
        own->topLevel[0]->setInnerRank(1);
        own->topLevel[0]->setInnerSize(0, 3);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                static_cast<std::int32_t*>(own->topLevel[0]->data)[i * own->topLevel[0]->innerCapacity[0] + j] =
                    10 * i + j;
        own->topLevel[1]->reference = "Axis";

        Folder* sub = f->createFolder("sub");
        Variable* rec = sub->createVariable("Rec");  // a structure with members
        rec->structure = "record";
        rec->setComponentCount(1, -1);
        rec->topLevel[0]->setType(Type::byIndex(typeStructure));
        rec->topLevel[0]->structureReference = "RecordType";
        rec->setComponentCount(2, 0);
        rec->topLevel[0]->members[0]->setType(Type::byIndex(typeDouble));
        rec->topLevel[0]->members[0]->name = "x";
        *static_cast<double*>(rec->topLevel[0]->members[0]->data) = 4.5;
        rec->topLevel[0]->members[1]->setType(Type::byIndex(typeString));
        *static_cast<std::string*>(rec->topLevel[0]->members[1]->data) = "s";

        f->createVariable("Scalar");  // a void component writes no value
        ASSERT_EQ(f->close(), 0);
        delete f;
    }
    const std::string first = mask_stamp(slurp(file));
    EXPECT_NE(first.find("Name=\"a%3Cb%22c%25\""), std::string::npos);
    EXPECT_NE(first.find("<Project>Horn %26 feed %3Ctest%3E 100%25</Project>"), std::string::npos);
    EXPECT_NE(first.find("<UserText><Line>first line</Line>bare %26 text<Line>x%3Cy</Line></UserText>"),
              std::string::npos);
    EXPECT_NE(first.find("<Value> A %20 %3C</Value>"), std::string::npos);

    int h = -1;
    ASSERT_EQ(edi_test::open(h, file, "old"), 0);
    ASSERT_EQ(edi_test::close(h), 0);
    EXPECT_EQ(mask_stamp(slurp(file)), first);

    // Spot checks through the flat interface.
    ASSERT_EQ(edi_test::open(h, file, "old"), 0);
    const File* f = fileAt(0);
    EXPECT_EQ(f->project, "Horn & feed <test> 100%");
    EXPECT_EQ(f->userText.size(), 3u);
    EXPECT_TRUE(f->userText[2].line);
    EXPECT_FALSE(f->userText[1].line);
    EXPECT_EQ(f->applicationTexts().at("gui"), "state=1 & more");
    const int comp = 3, rank = 1, one = 1, three = 3;
    char texts[3 * 16];
    int lens[3], longest = 0;
    ASSERT_EQ(edi_get_string_array(&h, "a<b\"c%", &comp, &rank, &one, &three, texts, lens, &longest, 6, 16), 0);
    EXPECT_EQ(std::string(texts + 16, lens[1]), "q\"uote & <tag>");
    std::vector<std::complex<double>> z(4000);
    const int bigComp = 1, rank2 = 2, firsts[] = {1, 1}, counts[] = {100, 40};
    ASSERT_EQ(edi_get_dcomplex_array(&h, "Big", &bigComp, &rank2, firsts, counts, z.data(), 3), 0);
    for (unsigned i = 0; i < 40; ++i)
        for (unsigned j = 0; j < 100; ++j)
            ASSERT_EQ(z[i * 100 + j], std::complex<double>(i * 1.25 - 7.5e3, j / 8.0 + 1e-3));
    char letters[3];
    const int charComp = 2;
    ASSERT_EQ(edi_get_char_array(&h, "a<b\"c%", &charComp, &rank, &one, &three, letters, 6), 0);
    EXPECT_EQ(std::string(letters, 3), "A <");
}

TEST_F(EdiXml, ReaderDetails)
{
    const std::string head = "<?xml version=\"1.0\"?><EDIFile><Header/><Declarations><Folder Name=\"x\" ID=\"0\">";
    // The 2 x 16 values of each component: 1 to 32, and 0.5 to 31.5.
    std::string ints, reals;
    for (int i = 1; i <= 32; ++i) {
        ints += " " + std::to_string(i);
        reals += " " + std::to_string(i - 1) + ".5";
    }
    const std::string doc = head +
                            "<Variable Name=\"V\" ID=\"1\"><Sizes> 2 0x10</Sizes><Domain/><Domain Reference=\"A%41\"/>"
                            "<Component Type=\"int\"/><Component Name=\"second\" Type=\"double\"/></Variable>"
                            "</Folder></Declarations><Data><Variable Name=\"V\" RefID=\"1\">"
                            "<Component><Value>" +
                            ints + "</Value></Component><Component><Value>" + reals +
                            "</Value></Component>"
                            "</Variable></Data><ApplicationData/></EDIFile>";
    spit(path("r.edi"), doc);
    File f(path("r.edi"), modeRead | modeWrite);
    ASSERT_EQ(f.read(), 0);
    auto* v = f.findVariable("V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->sizes, (std::vector<unsigned>{2, 16}));
    EXPECT_EQ(v->domainReferences, (std::vector<std::string>{"", "AA"}));
    EXPECT_EQ(static_cast<std::int32_t*>(v->topLevel[0]->data)[2], 3);
    EXPECT_EQ(static_cast<double*>(v->topLevel[1]->data)[0], 0.5);
    EXPECT_EQ(f.errorText(-1024).substr(0, 16), "XML I/O error at");
    f.writeOnClose = false;
}

TEST_F(EdiXml, BadInputFailsAndLoadsNothing)
{
    const std::string good =
        "<?xml version=\"1.0\"?>\n<EDIFile>\n<Header>\n</Header>\n<Declarations>\n"
        "<Folder Name=\"x\" ID=\"0\">\n<Variable Name=\"V\" ID=\"1\">\n<Sizes> 2</Sizes>\n"
        "<Component Type=\"int\">\n<Value> 1 2</Value>\n</Component>\n</Variable>\n"
        "</Folder>\n</Declarations>\n<Data>\n</Data>\n</EDIFile>\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", "", "XML parse error at "},
        {"cut short", good.substr(0, good.size() / 2), "XML parse error at "},
        {"cut after a complete tag", good.substr(0, good.find("</Folder>")), "XML parse error at "},
        {"unknown header child", "<EDIFile><Header><Foo/></Header></EDIFile>", "unexpect start tag"},
        {"duplicate variable",
         "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Variable Name=\"V\" ID=\"1\"/>"
         "<Variable Name=\"V\" ID=\"2\"/></Folder></Declarations></EDIFile>",
         "XML I/O error at line 1, column 75: unexpect start tag: variable V takes a name already used in its "
         "folder"},
        {"a variable named as a folder",
         "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Folder Name=\"V\" ID=\"1\"/>"
         "<Variable Name=\"V\" ID=\"2\"/></Folder></Declarations></EDIFile>",
         "XML I/O error at line 1, column 73: unexpect start tag: variable V takes a name already used in its "
         "folder"},
        {"unknown data variable", "<EDIFile><Data><Variable Name=\"V\" RefID=\"7\"/></Data></EDIFile>",
         "unexpect start tag"},
        {"repeated entry number",
         "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Variable Name=\"A\" ID=\"1\"/>"
         "<Variable Name=\"B\" ID=\"1\"/></Folder></Declarations></EDIFile>",
         "XML I/O error at line 1, column 75: unexpect start tag: variable B has the ID 1, which another entry "
         "has or no entry can have"},
        {"entry number out of range",
         "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Variable Name=\"A\" ID=\"4000000000\"/>"
         "</Folder></Declarations></EDIFile>",
         "XML I/O error at line 1, column 48: unexpect start tag: variable A has the ID 4000000000, which another "
         "entry has or no entry can have"},
        {"text out of place", "<EDIFile><Header>x<Stamps/></Header><Bad/></EDIFile>", "unexpect start tag"},
        {"not well-formed", "<EDIFile><Header></EDIFile>", "XML parse error at "},
    };
    int other = -1;
    ASSERT_EQ(edi_test::open(other, path("other.edi"), "new"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spit(path("bad.edi"), c.text);
        {
            File f(path("bad.edi"), modeRead | modeWrite);
            EXPECT_EQ(f.read(), -1024);
            EXPECT_NE(f.errorText(-1024).find(c.message), std::string::npos) << f.errorText(-1024);
            f.writeOnClose = false;
        }
        int h = 12345;
        EXPECT_EQ(edi_test::open(h, path("bad.edi"), "old"), -1024);
        EXPECT_EQ(h, 12345);                        // no handle
        EXPECT_EQ(fileTable().size(), 1u);          // the slot was given back
        EXPECT_EQ(slurp(path("bad.edi")), c.text);  // nothing written back
    }
    EXPECT_EQ(edi_test::close(other), 0);
}

TEST_F(EdiXml, RootFolderNumberGivesTheHandle)
{
    spit(path("r.edi"),
         "<EDIFile><Declarations><Folder Name=\"x\" ID=\"3\"><Variable Name=\"V\" ID=\"1\">"
         "<Sizes></Sizes><Component Type=\"int\"><Value> 5</Value></Component></Variable>"
         "</Folder></Declarations></EDIFile>");
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("r.edi"), "old"), 0);
    EXPECT_EQ(h, 3);
    const int comp = 1;
    int value = 0;
    EXPECT_EQ(edi_get_int_value(&h, "V", &comp, &value, 1), 0);
    EXPECT_EQ(value, 5);
}

TEST_F(EdiXml, NestingDepthIsBounded)
{
    std::string doc = "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Variable Name=\"V\" ID=\"1\">";
    for (int i = 0; i < 2000; ++i)
        doc += "<Component Type=\"structure\">";
    for (int i = 0; i < 2000; ++i)
        doc += "</Component>";
    doc += "</Variable></Folder></Declarations></EDIFile>";
    spit(path("deep.edi"), doc);
    File f(path("deep.edi"), modeRead | modeWrite);
    EXPECT_EQ(f.read(), -1024);
    EXPECT_NE(f.errorText(-1024).find("unexpect start tag"), std::string::npos);
    f.writeOnClose = false;
}

// A damaged document is refused with the place the reader got to (line, column from 1), the
// variable it stood in or after, and why; opening it through the flat interface keeps the same text
// for the caller. The longest token is
// read; one byte more is refused before the parser's buffer grows past it.
TEST_F(EdiXml, DamagedDocumentsAreRefusedWithTheirPlaceAndReason)
{
    std::string folders = "<EDIFile><Declarations>";
    const std::size_t deep_column =
        folders.size() + 1 + 1000 * std::string("<Folder Name=\"xNNNN\" ID=\"NNNN\">").size();
    for (int i = 0; i < 1001; ++i) {
        char tag[64];
        std::snprintf(tag, sizeof tag, "<Folder Name=\"x%04d\" ID=\"%4d\">", i, i);
        folders += tag;
    }
    const auto comment = [](long long token_bytes) {
        return "<EDIFile><!--" + std::string(static_cast<std::size_t>(token_bytes - 7), '7') + "--></EDIFile>\n";
    };
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // empty: the document is read
    };
    const Case cases[] = {
        {"cut short", "<?xml version=\"1.0\"?>\n<EDIFile>\n<Header>\n",
         "XML parse error at line 4, column 1: no element found"},
        {"folders past 1000 levels", folders,
         "XML I/O error at line 1, column " + std::to_string(deep_column) +
             ": unexpect start tag: folders and components nest deeper than 1000 levels"},
        // A fault of the document's structure names the variable it stands in, or the one it follows.
        {"a variable cut short",
         "<EDIFile>\n<Declarations>\n<Folder Name=\"x\" ID=\"0\">\n<Variable Name=\"V\" ID=\"1\">\n"
         "<Sizes> 2</Sizes>\n",
         "XML parse error at line 6, column 1: variable V: no element found"},
        {"a component's end tag missing",
         "<EDIFile>\n<Declarations>\n<Folder Name=\"x\" ID=\"0\">\n<Variable Name=\"V\" ID=\"1\">\n"
         "<Sizes> 2</Sizes>\n<Component Type=\"int\">\n<Value> 1 2</Value>\n</Variable>\n</Folder>\n"
         "</Declarations>\n</EDIFile>\n",
         "XML parse error at line 8, column 3: variable V: mismatched tag"},
        {"a folder's end tag missing after its variable",
         "<EDIFile>\n<Declarations>\n<Folder Name=\"x\" ID=\"0\">\n<Variable Name=\"V\" ID=\"1\">\n"
         "<Sizes> 2</Sizes>\n<Component Type=\"int\"/>\n</Variable>\n<Variable Name=\"W\" ID=\"2\"/>\n"
         "</Declarations>\n</EDIFile>\n",
         "XML parse error at line 9, column 3: after variable W: mismatched tag"},
        {"a data variable cut short",
         "<EDIFile>\n<Declarations>\n<Folder Name=\"x\" ID=\"0\">\n<Variable Name=\"V\" ID=\"1\">\n"
         "<Sizes> 2</Sizes>\n<Component Type=\"int\"/>\n</Variable>\n</Folder>\n</Declarations>\n<Data>\n"
         "<Variable RefID=\"1\">\n<Component>\n<Value> 1 2",
         "XML parse error at line 13, column 12: variable V: no element found"},
        {"the longest token", comment(IOXML::kMaxToken), ""},
        {"one byte longer", comment(IOXML::kMaxToken + 1),
         "XML I/O error at line 1, column 10: a token longer than 33554432 bytes"},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spit(path("bad.edi"), c.text);
        {
            File f(path("bad.edi"), modeRead | modeWrite);
            f.writeOnClose = false;
            if (c.message.empty()) {
                EXPECT_EQ(f.read(), 0) << f.errorText(-1024);
                continue;
            }
            EXPECT_EQ(f.read(), -1024);
            EXPECT_EQ(f.errorText(-1024), c.message);
        }
        int h = 12345;
        EXPECT_EQ(edi_test::open(h, path("bad.edi"), "old"), -1024);
        EXPECT_EQ(edi_open_error_string(), c.message);
        EXPECT_EQ(slurp(path("bad.edi")), c.text);
    }
    // A number among the values held past the longest token: refused where the reader got to (a
    // place inside the number, which the parser hands over in pieces).
    const std::string number =
        "<EDIFile><Declarations><Folder Name=\"x\" ID=\"0\"><Variable Name=\"V\" ID=\"1\">"
        "<Sizes> 2</Sizes><Component Type=\"int\"><Value> 1 ";
    spit(path("bad.edi"), number + std::string(static_cast<std::size_t>(IOXML::kMaxToken) + 1, '7') +
                              "</Value></Component></Variable></Folder></Declarations></EDIFile>\n");
    {
        File f(path("bad.edi"), modeRead | modeWrite);
        f.writeOnClose = false;
        EXPECT_EQ(f.read(), -1024);
        const std::string text = f.errorText(-1024);
        EXPECT_EQ(text.rfind("XML I/O error at line 1, column ", 0), 0u) << text;
        const std::size_t column = std::stoul(text.substr(32));
        EXPECT_GT(column, number.size());
        EXPECT_LE(column, number.size() + 1 + static_cast<std::size_t>(IOXML::kMaxToken) + 1);
        EXPECT_EQ(text.substr(text.find(':')), ": variable V: a token longer than 33554432 bytes");
    }
    // A file that cannot be opened at all: its name and the system's reason.
    int h = -1;
    EXPECT_EQ(edi_test::open(h, path("gone/x.edi"), "old"), -2);
    EXPECT_EQ(edi_open_error_string(), "cannot open " + path("gone/x.edi") + ": No such file or directory");
}

namespace {

// edi_open_file in a child process: the result and the open error's text, or nothing for a child
// that waited.
std::optional<std::pair<int, std::string>> open_in_child(const std::string& name, const std::string& status)
{
    const std::optional<std::string> answer = answer_in_child([&] {
        int h = -1;
        const int rc = edi_test::open(h, name, status);
        return std::to_string(rc) + "\n" + edi_open_error_string();
    });
    if (!answer)
        return std::nullopt;
    const std::size_t end = answer->find('\n');
    return std::make_pair(std::stoi(answer->substr(0, end)), answer->substr(end + 1));
}

}  // namespace

// A fifo (nobody writes to it) or a device named as a file to read is refused at once with its
// kind, where a fifo made the opening wait for a writer and a device was read as a damaged
// document; opened to be written, a fifo is not read first (nor waited for) either.
TEST_F(EdiXml, AFifoOrADeviceIsRefusedWithItsKindAndNothingWaits)
{
    ASSERT_EQ(::mkfifo(path("k.fifo").c_str(), 0600), 0);
    const auto refused = [](const std::string& name, const std::string& kind) {
        return "cannot open " + name + ": " + kind + ", not a regular file";
    };
    struct Row {
        std::string status, name;
        int rc;
        std::string error;  // the open error's text, for a refusal
    };
    const std::string fifo = path("k.fifo");
    const Row rows[] = {
        {"old", fifo, -2, refused(fifo, "a FIFO")},
        {"old", "/dev/zero", -2, refused("/dev/zero", "a character device")},
        {"old", "/dev/null", -2, refused("/dev/null", "a character device")},
        {"unknown", fifo, -2, refused(fifo, "a FIFO")},
        {"unknown", "/dev/zero", -2, refused("/dev/zero", "a character device")},
        {"unknown", "/dev/null", -2, refused("/dev/null", "a character device")},
        {"new", fifo, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status + " " + row.name);
        const auto answer = open_in_child(row.name, row.status);
        EXPECT_TRUE(answer) << "the opening waited for the fifo's writer";
        if (!answer)
            continue;
        EXPECT_EQ(answer->first, row.rc);
        if (row.rc != 0)
            EXPECT_EQ(answer->second, row.error);
    }
}

// The library's own writer (for a program that installs none) never writes through a link and
// never waits for a fifo's reader: a link or a fifo with no reader put in the file's place before it
// is closed is refused with the file and the reason, and the file the link names stays byte for byte;
// a fifo with a reader gets the whole document, as a plain file does. Each close runs in a child
// that is killed when it waits.
TEST_F(EdiXml, TheLibrarysOwnWriterNeverFollowsALinkNorWaitsForAFifo)
{
    const std::string file = path("w.edi");
    const auto write = [&](const std::function<void()>& place) {
        return answer_in_child([&] {
            int h = -1;
            if (edi_test::open(h, file, "new") != 0 || edi_test::create(h, "V", {1}) != 0)
                return std::string("not opened");
            place();
            int rc = edi_test::close(h);
            char text[512];
            int len = 0;
            std::string answer = std::to_string(rc);
            if (rc != 0 && edi_error_text(&h, &rc, text, &len, 512) == 0)
                answer += "\n" + std::string(text, static_cast<std::size_t>(len));
            return answer;
        });
    };
    ASSERT_EQ(write([] {}), std::optional<std::string>("0"));
    const std::string plain = slurp(file);
    ASSERT_FALSE(plain.empty());
    const std::string decoy = path("decoy"), fifo_error = "XML I/O error: cannot write " + file;
    struct Row {
        const char* what;
        std::function<void()> place;
        std::string answer;
    };
    const Row rows[] = {
        {"a link to another file",
         [&] {
             std::filesystem::remove(file);
             std::filesystem::create_symlink("decoy", file);
         },
         "-1024\n" + fifo_error +
             ": a symbolic link, which the program does not write through; name the file it links to, or remove "
             "the link"},
        {"a fifo with no reader",
         [&] {
             std::filesystem::remove(file);
             ::mkfifo(file.c_str(), 0600);
         },
         "-1024\n" + fifo_error + ": a FIFO with no reader"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(file);
        spit(decoy, "someone else's\n");
        const std::optional<std::string> answer = write(row.place);
        EXPECT_TRUE(answer) << "the close waited";
        EXPECT_EQ(answer.value_or(""), row.answer);
        EXPECT_EQ(slurp(decoy), "someone else's\n");
    }
    // A reader there before the close gets the whole document (smaller than the fifo's buffer, so
    // that the writer never waits for this reader to read).
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write([] {}), std::optional<std::string>("0")) << "the close waited or failed";
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(mask_stamp(got), mask_stamp(plain));
    EXPECT_TRUE(std::filesystem::is_fifo(file));
}

TEST_F(EdiXml, WriteFailureIsReported)
{
    std::filesystem::create_directories(dir / "gone");
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("gone/w.edi"), "new"), 0);
    ASSERT_EQ(edi_test::create(h, "V", {1}), 0);
    std::filesystem::remove_all(dir / "gone");
    const int rc = edi_test::close(h);
    EXPECT_EQ(rc, -1024);
    char text[256];
    int len = 0;
    EXPECT_EQ(edi_error_text(&h, &rc, text, &len, 256), 0);
    EXPECT_EQ(std::string(text, len),
              "XML I/O error: cannot write " + path("gone/w.edi") + ": No such file or directory");
    EXPECT_EQ(edi_test::close(h), 0);  // the second close gives up and releases the file
    EXPECT_TRUE(fileTable().empty());
}

// A new file whose one write fails (a full disk, a termination request in the program's writer) is
// left neither empty nor at all; a path that cannot take a file is still refused at the opening.
TEST_F(EdiXml, ANewFileWhoseWriteFailsLeavesNothing)
{
    const FileWriter before = fileWriter();
    setFileWriter([](const std::string& name, const std::string&, std::string& error) {
        error = "cannot write " + name + ": No space left on device";
        return 1;
    });
    int h = -1;
    ASSERT_EQ(edi_test::open(h, path("full.edi"), "new"), 0);
    EXPECT_FALSE(std::filesystem::exists(path("full.edi"))) << "nothing is made before the file is written";
    ASSERT_EQ(edi_test::create(h, "V", {1}), 0);
    const int rc = edi_test::close(h);
    setFileWriter(before);
    EXPECT_EQ(rc, -1024);
    EXPECT_EQ(edi_error_string(h, rc), "XML I/O error: cannot write " + path("full.edi") + ": No space left on device");
    EXPECT_EQ(edi_discard_file(&h), 0);
    EXPECT_FALSE(std::filesystem::exists(path("full.edi")));
    h = -1;
    EXPECT_EQ(edi_test::open(h, path("no/such/dir/x.edi"), "new"), -2);
    EXPECT_TRUE(fileTable().empty());
}

// The address space this process has mapped, in bytes (VmSize); -1 when it cannot be read.
long long mapped_bytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmSize:") {
            long long kb = -1;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// A document whose text the memory left cannot hold: the values fit, their text (about three times
// their size) does not. The failure is told as memory, not as a file that cannot be written, and
// nothing is written. In a child process, whose address space is limited.
TEST_F(EdiXml, ADocumentTheMemoryCannotHoldIsToldAsMemory)
{
    const std::string file = path("big.edi");
    const std::optional<std::string> answer = answer_in_child([&] {
        int h = -1;
        constexpr int n = 1 << 20;  // 16 MB of values, some 45 MB of text
        if (edi_test::open(h, file, "new") != 0 || edi_test::create(h, "Z", {n}) != 0 ||
            edi_test::components(h, "Z", {""}, {typeDcomplex}) != 0)
            return std::string("set-up failed");
        std::vector<std::complex<double>> z(n);
        for (int i = 0; i < n; ++i)
            z[static_cast<std::size_t>(i)] = {1.0 / (i + 3), -2.0 / (i + 7)};
        const int comp = 1, rank = 1, first = 1, count = n;
        if (edi_put_dcomplex_array(&h, "Z", &comp, &rank, &first, &count, z.data(), 1) != 0)
            return std::string("put failed");
        const long long mapped = mapped_bytes();
        const rlimit limit{static_cast<rlim_t>(mapped + (24 << 20)), static_cast<rlim_t>(mapped + (24 << 20))};
        if (mapped < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return std::string("no limit set");
        const int rc = edi_test::close(h);
        return std::to_string(rc) + " " + edi_error_string(h, rc);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "-1024 XML I/O error: cannot write " + file + ": Cannot allocate memory");
    EXPECT_FALSE(std::filesystem::exists(file));
}

namespace {

// A file stream as the program installs one: the text goes to the file as it is written, and an
// unfinished file is removed. What it was asked to do is kept for the test.
struct RecordedStream {
    std::string opened;
    int finished = -1;  // -1 never, else 0 dropped, 1 kept
};
RecordedStream& recorded()
{
    static RecordedStream r;
    return r;
}

class TestFileStream final : public FileStream {
public:
    std::ostream* open(const std::string& name, std::string& error) override
    {
        recorded().opened = name;
        name_ = name;
        if (name.ends_with("refused.edi")) {  // as the program's writer refuses a link put there
            error = "Cannot open file " + name + ": refused";
            return nullptr;
        }
        out_.open(name, std::ios::binary);
        return &out_;
    }
    int finish(bool keep, std::string& error) override
    {
        recorded().finished = keep ? 1 : 0;
        out_.close();
        if (!keep)
            std::filesystem::remove(name_);
        if (keep && !out_)
            error = "cannot write " + name_;
        return keep && !out_ ? 1 : 0;
    }
    ~TestFileStream() override
    {
        if (out_.is_open()) {  // never finished
            out_.close();
            std::filesystem::remove(name_);
        }
    }

private:
    std::string name_;
    std::ofstream out_;
};

std::unique_ptr<FileStream> make_test_stream() { return std::make_unique<TestFileStream>(); }

// The file's text with its time of writing masked, for files far too long for a regular expression.
std::string unstamped(std::string text)
{
    const std::size_t at = text.find("<DateTime>"), end = text.find("</DateTime>");
    return at < end && end != std::string::npos ? text.erase(at, end - at) : text;
}

// Writes a file of one dcomplex variable of n values, value i being z(i); returns the close's result
// code and its text.
std::string write_values(const std::string& file, int n, const std::function<std::complex<double>(int)>& z)
{
    int h = -1;
    if (edi_test::open(h, file, "new") != 0 || edi_test::create(h, "Z", {n}) != 0 ||
        edi_test::components(h, "Z", {""}, {typeDcomplex}) != 0)
        return "set-up failed";
    std::vector<std::complex<double>> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = z(i);
    const int comp = 1, rank = 1, first = 1, count = n;
    if (edi_put_dcomplex_array(&h, "Z", &comp, &rank, &first, &count, v.data(), 1) != 0)
        return "put failed";
    const int rc = edi_test::close(h);
    const std::string text = rc == 0 ? "0" : std::to_string(rc) + " " + edi_error_string(h, rc);
    if (rc != 0)
        edi_discard_file(&h);
    return text;
}

}  // namespace

// With a file stream installed the document goes to the file as it is written: the same bytes as a
// document built whole, kept only when whole (a value no file holds drops it), and a file that
// cannot be made is refused before its stream is opened.
TEST_F(EdiXml, AStreamedDocumentIsTheDocumentBuiltWholeAndKeptOnlyWhole)
{
    auto z = [](int i) { return std::complex<double>(1.0 / (i + 3), -2.0 / (i + 7)); };
    ASSERT_EQ(write_values(path("streamed.edi"), 500, z), "0");  // built whole, under the name compared
    std::filesystem::rename(path("streamed.edi"), path("whole.edi"));
    ASSERT_EQ(fileStreamMaker(), nullptr);
    setFileStreamMaker(make_test_stream);
    struct Row {
        const char* name;
        std::string file;
        std::function<std::complex<double>(int)> values;
        std::string answer;
        int finished;
    };
    const Row rows[] = {
        {"whole", path("streamed.edi"), z, "0", 1},
        {"a value no file holds", path("dropped.edi"),
         [&](int i) { return i == 321 ? std::complex<double>(std::nan(""), 0) : z(i); },
         "-1024 XML I/O error: cannot write " + path("dropped.edi") +
             ": variable Z: its value 322 is not a finite number (nan or an infinity)",
         0},
        {"refused by the stream", path("refused.edi"), z,
         "-1024 XML I/O error: Cannot open file " + path("refused.edi") + ": refused", -1},
        {"no such folder", path("gone/x.edi"), z, "set-up failed", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recorded() = {};
        EXPECT_EQ(write_values(row.file, 500, row.values), row.answer);
        EXPECT_EQ(recorded().finished, row.finished);
    }
    setFileStreamMaker(nullptr);
    EXPECT_EQ(recorded().opened, "") << "a file the opening refused is not written";
    EXPECT_TRUE(unstamped(slurp(path("streamed.edi"))) == unstamped(slurp(path("whole.edi"))))
        << "the streamed file differs";
    EXPECT_FALSE(std::filesystem::exists(path("dropped.edi")));
    EXPECT_TRUE(fileTable().empty());
}

// The values fit the memory left and their text, about three times their size, does not: streamed
// to its file the document is written all the same, the same bytes as built whole. In a child
// process, whose address space is limited.
TEST_F(EdiXml, AStreamedDocumentIsWrittenInTheMemoryItsValuesTake)
{
    constexpr int n = 1 << 20;  // 16 MB of values, some 45 MB of text
    auto z = [](int i) { return std::complex<double>(1.0 / (i + 3), -2.0 / (i + 7)); };
    const std::string file = path("streamed.edi");
    ASSERT_EQ(write_values(file, n, z), "0");  // built whole, under the name compared
    std::filesystem::rename(file, path("whole.edi"));
    const std::optional<std::string> answer = answer_in_child([&] {
        setFileStreamMaker(make_test_stream);
        int h = -1;
        if (edi_test::open(h, file, "new") != 0 || edi_test::create(h, "Z", {n}) != 0 ||
            edi_test::components(h, "Z", {""}, {typeDcomplex}) != 0)
            return std::string("set-up failed");
        std::vector<std::complex<double>> v(n);
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = z(i);
        const int comp = 1, rank = 1, first = 1, count = n;
        if (edi_put_dcomplex_array(&h, "Z", &comp, &rank, &first, &count, v.data(), 1) != 0)
            return std::string("put failed");
        std::vector<std::complex<double>>().swap(v);
        const long long mapped = mapped_bytes();
        const rlimit limit{static_cast<rlim_t>(mapped + (24 << 20)), static_cast<rlim_t>(mapped + (24 << 20))};
        if (mapped < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return std::string("no limit set");
        const int rc = edi_test::close(h);
        return rc == 0 ? std::string("0") : std::to_string(rc) + " " + edi_error_string(h, rc);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "0");
    EXPECT_TRUE(unstamped(slurp(file)) == unstamped(slurp(path("whole.edi")))) << "the streamed file differs";
}
