// xml_reader_nesting_test.cpp — which element the XML reader takes where: every element in the
// places it may stand, end tags going back to the element around them, and refusals with their
// whole message.
#include <string>

#include "edi_test_util.h"

using namespace EDI;
using edi_test::ScratchDir;
using edi_test::spit;

namespace {

// These fragments are open-ended: this one leaves EDIFile, Declarations and the folder r open, so
// a test can append folders or variables and then close with kFolderEnd. The fragments below are
// built from this pair, and objects of one source file are initialized from top to bottom, so the
// pair has to stay above them.
const std::string kFolder = "<EDIFile><Declarations><Folder Name=\"r\" ID=\"0\">";
const std::string kFolderEnd = "</Folder></Declarations></EDIFile>";
// Leaves the variable V open inside r. Text built on it has to end in kVariableEnd, which closes
// the variable first and then the three elements around it.
const std::string kVariable = kFolder + "<Variable Name=\"V\" ID=\"1\">";
const std::string kVariableEnd = "</Variable>" + kFolderEnd;
// V of two values with an int component and a structure of one double, then the data section opened.
const std::string kData = kVariable +
                          "<Sizes> 2</Sizes><Component Type=\"int\"/><Component Type=\"structure\">"
                          "<Component Type=\"double\"/></Component></Variable></Folder></Declarations><Data>";
// Closes two elements, because kData has already ended its variable, folder and declarations
// before opening Data. That also makes it the right ending for a document that starts with a bare
// EDIFile and Data.
const std::string kDataEnd = "</Data></EDIFile>";

}  // namespace

// Adds nothing to ScratchDir; it gives the tests here their suite name and the path() they write
// their document under.
class EdiXmlNesting : public ScratchDir {};

// Documents of one line; in a refused one the reader stops at the start tag that may not stand
// there, and the message names the column just after it and the variable it stands in.
TEST_F(EdiXmlNesting, ElementsAreTakenWhereTheyMayStandAndRefusedElsewhere)
{
    struct Case {
        const char* what;
        // The three parts are joined without separators to make the document. For a refusal, the
        // middle part must be exactly the offending start tag, since the expected column is
        // computed from the lengths of the first two parts. A document that should read goes whole
        // into the first part.
        std::string before, refused, after;  // refused empty: the document reads
    };
    // The rows that read come first, then the refusals. Several refusals put a finished child
    // before the bad tag, to show that its end tag restores the rules of the parent: Affiliation
    // stays refused in a Tool after Name, though a User takes it. The data rows depend on the
    // counts in kData: it declares two components, the second with one member, so a third
    // component or a second member is one too many.
    const Case cases[] = {
        {"every header element in its place",
         "<EDIFile><Header><Stamps><Version>v</Version><Format>f</Format><DateTime>d</DateTime></Stamps>"
         "<Origin><Tool><Name>t</Name><Version>1</Version></Tool><Project>p</Project>"
         "<User><Name>u</Name><Affiliation>a</Affiliation></User></Origin>"
         "<UserText>a<Line>b</Line>c</UserText></Header></EDIFile>",
         "", ""},
        {"after an end tag the next element stands in the one around it",
         "<EDIFile><Header><Origin><Tool><Name/></Tool><User><Name/></User><Project/></Origin><Stamps/></Header>"
         "<Declarations/><Header/><Data/><Data/><ApplicationData><Application Name=\"a\"/><Application Name=\"b\"/>"
         "</ApplicationData><Data/></EDIFile>",
         "", ""},
        {"folders and variables in folders",
         kFolder +
             "<Folder Name=\"s\" ID=\"2\"><Folder Name=\"t\" ID=\"3\"/><Variable Name=\"V\" ID=\"1\"/></Folder>"
             "<Variable Name=\"W\" ID=\"4\"/>" +
             kFolderEnd,
         "", ""},
        {"every element of a variable declaration",
         kVariable +
             "<Attribute Name=\"k\">w</Attribute><Sizes> 2</Sizes><Domain/><Structure>s</Structure>"
             "<Component Type=\"structure\"><Sizes/><Structure Reference=\"R\"/>"
             "<Component Type=\"int\"><Value> 1 2</Value></Component></Component>"
             "<Domain Reference=\"D\"/><Component Type=\"double\"><Value> 3 4</Value></Component>" +
             kVariableEnd,
         "", ""},
        {"data of the declared components and members",
         kData +
             "<Variable RefID=\"1\"><Component><Value> 1 2</Value></Component>"
             "<Component><Component><Value> 3 4</Value></Component></Component></Variable>" +
             kDataEnd,
         "", ""},
        {"text in every element",
         "<EDIFile>t<Header>t<Stamps>t</Stamps>t</Header>t<Declarations>t<Folder Name=\"r\" ID=\"0\">t"
         "<Variable Name=\"V\" ID=\"1\">t<Component Type=\"int\">t<Value> 5</Value>t</Component>t</Variable>t</Folder>t"
         "</Declarations>t<Data>t</Data>t<ApplicationData>t</ApplicationData>t</EDIFile>",
         "", ""},

        {"another document element", "", "<Header>", "</Header>"},
        {"EDIFile inside EDIFile", "<EDIFile>", "<EDIFile>", "</EDIFile></EDIFile>"},
        {"Stamps outside the header", "<EDIFile>", "<Stamps/>", "</EDIFile>"},
        {"an unknown header element", "<EDIFile><Header>", "<Foo/>", "</Header></EDIFile>"},
        {"a stamp inside a stamp", "<EDIFile><Header><Stamps><Version>", "<Format/>",
         "</Version></Stamps></Header></EDIFile>"},
        {"a Line outside UserText", "<EDIFile><Header><Origin>", "<Line/>", "</Origin></Header></EDIFile>"},
        {"a Line inside a Line", "<EDIFile><Header><UserText><Line>", "<Line/>",
         "</Line></UserText></Header></EDIFile>"},
        {"a user's Affiliation in the Tool after its Name", "<EDIFile><Header><Origin><Tool><Name/>", "<Affiliation/>",
         "</Tool></Origin></Header></EDIFile>"},
        {"a tool's Version in the User after its Name", "<EDIFile><Header><Origin><User><Name/>", "<Version/>",
         "</User></Origin></Header></EDIFile>"},
        {"a variable outside a folder", "<EDIFile><Declarations>", "<Variable Name=\"V\" ID=\"1\"/>",
         "</Declarations></EDIFile>"},
        {"a folder in a variable", kVariable, "<Folder Name=\"f\" ID=\"2\"/>", kVariableEnd},
        {"a Value in the variable after its component", kVariable + "<Component Type=\"int\"/>", "<Value/>",
         kVariableEnd},
        {"a Domain in the component after its member",
         kVariable + "<Component Type=\"structure\"><Component Type=\"int\"/>", "<Domain/>",
         "</Component>" + kVariableEnd},
        {"an element inside Sizes", kVariable + "<Sizes>", "<Sizes/>", "</Sizes>" + kVariableEnd},
        {"an element inside an Attribute", kVariable + "<Attribute Name=\"a\">", "<Component/>",
         "</Attribute>" + kVariableEnd},
        {"an element inside a Value", kVariable + "<Component Type=\"int\"><Value>", "<Value/>",
         "</Value></Component>" + kVariableEnd},
        {"the header after the data section", "<EDIFile><Data/>", "<Header/>", "</EDIFile>"},
        {"declarations after the data section", "<EDIFile><Data/>", "<Declarations/>", "</EDIFile>"},
        {"application data before the data section", "<EDIFile>", "<ApplicationData/>", "</EDIFile>"},
        {"a folder in the data section", "<EDIFile><Data>", "<Folder Name=\"f\" ID=\"2\"/>", kDataEnd},
        {"a variable in the application data", "<EDIFile><Data/><ApplicationData>", "<Variable RefID=\"0\"/>",
         "</ApplicationData></EDIFile>"},
        {"an element inside an Application", "<EDIFile><Data/><ApplicationData><Application Name=\"a\">",
         "<Application Name=\"b\"/>", "</Application></ApplicationData></EDIFile>"},
        {"a Value straight in a data variable", kData + "<Variable RefID=\"1\">", "<Value/>", "</Variable>" + kDataEnd},
        {"more data components than were declared",
         kData + "<Variable RefID=\"1\"><Component/><Component><Component/></Component>", "<Component/>",
         "</Variable>" + kDataEnd},
        {"more data members than were declared", kData + "<Variable RefID=\"1\"><Component/><Component><Component/>",
         "<Component/>", "</Component></Variable>" + kDataEnd},
        {"Sizes in a data component", kData + "<Variable RefID=\"1\"><Component>", "<Sizes/>",
         "</Component></Variable>" + kDataEnd},
        {"a data component inside a Value", kData + "<Variable RefID=\"1\"><Component><Value>", "<Component/>",
         "</Value></Component></Variable>" + kDataEnd},
    };
    for (const Case& c : cases) {
        // The rows share one assertion block, so the trace is what tells a failure message which
        // row it came from.
        SCOPED_TRACE(c.what);
        const std::string doc = c.before + c.refused + c.after;
        spit(path("n.edi"), doc);
        File f(path("n.edi"), modeRead | modeWrite);
        // The file is opened for writing as well, so writing on close is switched off before the
        // read; the test is about reading alone.
        f.writeOnClose = false;
        // An empty middle part marks a document that must read. On failure the reader's own
        // message is printed, and the refusal checks below are skipped.
        if (c.refused.empty()) {
            EXPECT_EQ(f.read(), 0) << f.errorText(-1024);
            continue;
        }
        // The same code that read() returns is passed to errorText() to get the message for it.
        EXPECT_EQ(f.read(), -1024);
        // A variable opened before the refused tag (V, declared or in the data) is still open there,
        // and the message names it.
        const bool in_variable = c.before.find("<Variable") != std::string::npos;
        // Columns count from 1, so the one just after the tag is both lengths plus one. For Stamps
        // outside the header, 9 characters of EDIFile and 9 of the Stamps tag give column 19.
        EXPECT_EQ(f.errorText(-1024), "XML I/O error at line 1, column " +
                                          std::to_string(c.before.size() + c.refused.size() + 1) + ": " +
                                          (in_variable ? "variable V: " : "") + "unexpect start tag");
    }
}

// What an end tag goes back to decides where the elements after it go: a Value after a member's end
// belongs to the enclosing component, a Line's text and the text around it keep their order.
TEST_F(EdiXmlNesting, ElementsAfterAnEndTagBelongToTheElementAroundIt)
{
    // The header needs to stand inside the document element, so EDIFile is opened here and its 9
    // characters are cut from kFolder, which then starts at Declarations. kFolderEnd still closes
    // all three elements.
    spit(path("n.edi"),
         "<EDIFile><Header><UserText>a<Line>b</Line>c<Line>d</Line></UserText>"
         "<Origin><Tool><Name>t</Name><Version>1</Version></Tool><User><Name>u</Name></User>"
         "</Origin></Header>" +
             kFolder.substr(std::string("<EDIFile>").size()) +
             "<Folder Name=\"s\" ID=\"2\"><Variable Name=\"In\" ID=\"3\"/></Folder>"
             "<Variable Name=\"V\" ID=\"1\"><Sizes> 2</Sizes><Component Name=\"outer\" Type=\"int\">"
             "<Component Name=\"m\" Type=\"double\"><Value> 5 6</Value></Component><Value> 7 8</Value></Component>"
             "<Domain Reference=\"D\"/></Variable>" +
             kFolderEnd);
    File f(path("n.edi"), modeRead | modeWrite);
    f.writeOnClose = false;
    ASSERT_EQ(f.read(), 0) << f.errorText(-1024);
    // The text splits at the Line tags into a, b, c and d, with no empty piece after the last
    // Line. The assertion also guards the indexing below.
    ASSERT_EQ(f.userText.size(), 4u);
    // The flag tells text that stood inside a Line from text directly in UserText.
    const std::pair<std::string, bool> lines[] = {{"a", false}, {"b", true}, {"c", false}, {"d", true}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.userText[i].text, lines[i].first);
        EXPECT_EQ(f.userText[i].line, lines[i].second);
    }
    // Tool and User both hold a Name, so these checks show that the second one went to the user
    // and did not replace the tool's.
    EXPECT_EQ(f.toolName, "t");
    EXPECT_EQ(f.toolVersion, "1");
    EXPECT_EQ(f.userName, "u");
    const Variable* v = f.findVariable("V");
    ASSERT_NE(v, nullptr);
    // The Domain follows the end of the outer component, so its reference has to land on the
    // variable.
    EXPECT_EQ(v->domainReferences, std::vector<std::string>{"D"});
    // The component m must be counted as a member of outer, not as a second top-level component.
    ASSERT_EQ(v->topLevelCount(), 1u);
    const Component& outer = *v->topLevel[0];
    EXPECT_EQ(outer.name, "outer");
    ASSERT_EQ(outer.members.size(), 1u);
    EXPECT_EQ(outer.members[0]->name, "m");
    // The values 7 and 8 come after the end tag of m, so they belong to outer, and index 1 holds
    // 8. The cast has to match the declared type int.
    EXPECT_EQ(static_cast<const std::int32_t*>(outer.data)[1], 8);
    // Still 5, the first of the member's own values: the later Value did not overwrite them.
    EXPECT_EQ(static_cast<const double*>(outer.members[0]->data)[0], 5.0);
    EXPECT_EQ(f.findVariable("In"), nullptr);  // inside the folder s, not the root
}
