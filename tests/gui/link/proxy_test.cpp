// proxy_test.cpp — the command proxy and data-mode transfer against the scripted fake: command
// texts, unique names, twin life cycle, the bytes of a write, failures inside data mode.
#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "TError.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QDomDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace gui_test;

namespace {

// Builds the reply that the tests script for "browse real objects": a header record, the number of
// objects as a double, then for each object its name record, its type record and a zero. An empty
// vector still gives a complete frame, with the count 0 and no entries.
std::string objectList(const std::vector<std::pair<std::string, std::string>>& objects)
{
    // The count comes from the vector itself, so it agrees with the entries appended after it.
    std::string list = record("objects") + dbl(static_cast<double>(objects.size()));
    for (const auto& [n, t] : objects)
        list += record(n) + record(t) + dbl(0);
    return frame(list);
}

// The reply scripted for record("browse functions all"). Each function is listed with the type
// get_field, since the tests that use this list depend on the names alone.
std::string functionList(const std::vector<std::string>& names)
{
    std::string list = record("functions") + dbl(static_cast<double>(names.size()));
    for (const std::string& n : names)
        list += record(n) + record("get_field");
    return frame(list);
}

// The messages after the directory request, as the test wants to compare them.
std::vector<std::string> sent(const FakeAnalysis& fake)
{
    // Works on a copy, so a test can still read the fake's full list. Traced: a directory request,
    // "copy a b" and "quit" come back as just "copy a b".
    std::vector<std::string> m = fake.messages();
    if (!m.empty())
        m.erase(m.begin());
    // Emptiness is tested again because the erase may have removed the only message, and back() on
    // an empty vector is undefined. The "quit" is dropped only when it is there, so the helper
    // also works before the session has ended.
    if (!m.empty() && m.back() == "quit")
        m.pop_back();
    return m;
}

// Installs the mirror factory before the proxy is created, so that mirror classes can be made as
// soon as the proxy is in use. The tests queue their scripted replies on the fake before they call
// this.
std::shared_ptr<zoral::link::ZoralProxy> proxyOver(FakeAnalysis& fake)
{
    zoral::mirrors::installMirrorFactory();
    zoral::link::ZoralProxy::create(fake.channel());
    return zoral::link::ZoralProxy::instance();
}

}  // namespace

// Each call to uniqueName or uniquePrefix uses up one scripted object list. The replies are
// therefore queued in exactly the order of the calls, and adding a case in the middle of only one
// of the two loops would shift every later answer.
TEST(Proxy, UniqueNamesCountOnFromTheTakenName)
{
    struct Case {
        std::string wanted, type;
        std::vector<std::pair<std::string, std::string>> taken;
        std::string expected;
    };
    // A free name is returned unchanged, and names are compared with regard to case, so "Horn" is
    // free beside "horn". A taken name that ends in an underscore and digits counts on from that
    // number: horn_0007 gives horn_0008, and horn_9999 grows to horn_10000. Tails such as "cd" or
    // "x1y2" are not numbers, so _0001 is appended to the whole name. An empty wanted name starts
    // from "my_", the type and _0001.
    const Case cases[] = {
        {"", "spherical_cut", {}, "my_spherical_cut_0001"},
        {"", "spherical_cut", {{"my_spherical_cut_0001", "spherical_cut"}}, "my_spherical_cut_0002"},
        {"horn", "", {{"horn", "t"}}, "horn_0001"},
        {"horn", "", {{"horn", "t"}, {"horn_0001", "t"}}, "horn_0002"},
        {"horn_0007", "", {{"horn_0007", "t"}}, "horn_0008"},
        {"ab_cd", "", {{"ab_cd", "t"}}, "ab_cd_0001"},
        {"feed_x1y2", "", {{"feed_x1y2", "t"}}, "feed_x1y2_0001"},
        {"horn_9999", "", {{"horn_9999", "t"}}, "horn_10000"},
        {"Horn", "", {{"horn", "t"}}, "Horn"},
    };
    FakeAnalysis fake;
    for (const Case& c : cases)
        fake.script("browse real objects", objectList(c.taken));
    // Answers for the two prefix calls: in the first list the number 1 is in use, so 2 is
    // expected; in the second it is free again, so 1 is expected. The result depends on the
    // current list and not on what was handed out before.
    fake.script("browse real objects", objectList({{"exportSwe1_", "t"}}));
    fake.script("browse real objects", objectList({{"x", "t"}}));
    auto proxy = proxyOver(fake);
    for (const Case& c : cases)
        EXPECT_EQ(proxy->uniqueName(c.wanted, c.type), c.expected) << c.wanted;
    EXPECT_EQ(proxy->uniquePrefix("exportSwe"), "exportSwe2_");
    EXPECT_EQ(proxy->uniquePrefix("exportSwe"), "exportSwe1_");
}

// The last argument of createMirror decides whether an object has a twin in the analysis program.
// With 0 the creation looks up a free name and sends a create command, and releasing the last
// pointer sends the delete. With 2 nothing is sent for the object at all, which is why "x" appears
// in no message.
TEST(Proxy, MirrorTwinIsCreatedAndDeletedWithTheObject)
{
    FakeAnalysis fake;
    auto proxy = proxyOver(fake);
    {
        // The pointer lives in an inner block so that it is released, and the delete sent, before
        // the session ends and the messages are compared.
        zoral::link::ClassBasePtr lp = zoral::mirrors::createMirror("linear_profile", "", 0);
        ASSERT_TRUE(lp);
        EXPECT_EQ(lp->name(), "my_linear_profile_0001");
        zoral::link::ClassBasePtr detached = zoral::mirrors::createMirror("linear_profile", "x", 2);
    }
    fake.endSession();
    const std::vector<std::string> expected = {"browse real objects",
                                               "command object my_linear_profile_0001 create linear_profile",
                                               "browse real objects", "command object my_linear_profile_0001 delete"};
    EXPECT_EQ(sent(fake), expected);
}

// Compares whole command strings, so quoting and blanks count, down to the trailing blank after
// the last function name of the kmd command. In the expected list a fresh "browse real objects"
// follows the copy, the prefix delete and both reads, while the writes, the directory change and
// the final delete of everything have none.
TEST(Proxy, SendsExactCommandTexts)
{
    FakeAnalysis fake;
    // Consumed by writeKmdFile, which asks for the functions and appends their names to its
    // command.
    fake.script(record("browse functions all"), functionList({"c_00000", "c_00001"}));
    auto proxy = proxyOver(fake);
    proxy->copyObject("a", "b");
    proxy->deleteObjectsWithPrefix("exp1_");
    proxy->readAllFiles("horn file.kob");
    proxy->readFilesWithPrefix("f.kob", "p1_");
    proxy->writeFilesWithPrefix("f.kob", "p1_");
    proxy->writeAllFiles("all.kob");
    proxy->writeKmdFile("run.kmd");
    proxy->customizeDirectory("/tmp/w");
    proxy->deleteAllObjects();
    fake.endSession();
    const std::vector<std::string> expected = {"copy a b",
                                               "browse real objects",
                                               "command prefixdelete exp1_",
                                               "browse real objects",
                                               "files listall horn file.kob",
                                               "files read all \"horn file.kob\"",
                                               "browse real objects",
                                               "files read prefixall p1_ \"f.kob\"",
                                               "browse real objects",
                                               "files write prefixall p1_ f.kob",
                                               "files write all all.kob",
                                               record("browse functions all"),
                                               "files write kmd \"run.kmd\" \"run.kmd\" c_00000 c_00001 ",
                                               "customize directory /tmp/w",
                                               "command deleteall"};
    EXPECT_EQ(sent(fake), expected);
}

// Object names, types and prefixes are put into blank-separated command texts, so "foo delete"
// would turn into a name followed by another word. Such input must raise TError before a message
// leaves.
TEST(Proxy, RefusesNamesThatWouldChangeTheCommand)
{
    FakeAnalysis fake;
    auto proxy = proxyOver(fake);
    // One example for each rule: a blank, an empty name, a leading digit, a hyphen, a quote and a
    // letter outside ASCII. Each is tried both as the name to create and as the target of a copy.
    for (const char* bad : {"foo delete", "", "1abc", "a-b", "a\"b", "caf\xc3\xa9"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(proxy->createObject(bad, "linear_profile"), TError);
        EXPECT_THROW(proxy->copyObject("a", bad), TError);
    }
    EXPECT_THROW(proxy->createObject("ok", "linear_profile delete"), TError);
    EXPECT_THROW(proxy->deleteObjectsWithPrefix("x y"), TError);
    // The counterpart of the refusals: dots, underscores and digits after the first character are
    // allowed.
    EXPECT_TRUE(zoral::link::isValidObjectName("my.horn_1"));
    fake.endSession();
    // An exception alone would not show that the check comes first; the empty list does.
    EXPECT_TRUE(sent(fake).empty());
}

// createFunction takes the lowest free number, not the highest plus one: with 00000 and 00001
// listed it picks c_00002, and with only 00001 listed it picks c_00000. It asks for the list anew
// on each call, hence the two scripted lists.
TEST(Proxy, FunctionInstancesAndCalculate)
{
    FakeAnalysis fake;
    fake.script(record("browse functions all"), functionList({"c_00000", "c_00001"}));
    fake.script(record("browse functions all"), functionList({"c_00001"}));
    // The first reply has blanks around the number, which must still parse as 3.5. The second is
    // an error text, for which calculate returns 0 instead of throwing.
    fake.script("calculate", frame(" 3.5 "));
    fake.script("calculate", frame("error Cannot evaluate"));
    auto proxy = proxyOver(fake);
    EXPECT_EQ(proxy->createFunction("horn1", "get_field", "cut1"), "c_00002");
    EXPECT_EQ(proxy->createFunction("horn1", "get_modes", ""), "c_00000");
    EXPECT_EQ(proxy->channel()->calculate("a * x + 1", {"a", "x"}, {2, 1.5}), 3.5);
    EXPECT_EQ(proxy->channel()->calculate("2*3", {}, {}), 0);
    proxy->channel()->calculate("y", {"y"}, {1234567});
    fake.endSession();
    const std::vector<std::string> m = sent(fake);
    // An ASSERT, because the fixed indices below would otherwise run past the end. m[0] and m[4]
    // are the two function lists, and m[8] to m[10] the three calculations.
    ASSERT_EQ(m.size(), 11u);
    EXPECT_EQ(m[1], record("command function c_00002 create get_field horn1 "));
    EXPECT_EQ(m[2], record("command function c_00002 set (cut1) "));
    EXPECT_EQ(m[3], record("command function c_00002 activate "));
    EXPECT_EQ(m[5], record("command function c_00000 create get_modes horn1 "));
    EXPECT_EQ(m[8], "calculate a*x+1 a x  2 1.5 ");  // blanks would split the expression
    // Without variables the command still carries a name and a value, "dummy" and 0.
    EXPECT_EQ(m[9], "calculate 2*3 dummy 0");
    // Values are written with six significant digits, so 1234567 arrives as 1.23457e+06.
    EXPECT_EQ(m[10], "calculate y y  1.23457e+06 ");
}

// An object that exists under the same name with another type cannot simply be filled in:
// writeObject deletes it and creates it again as a linear_profile in command mode, and only then
// enters data mode for the members.
TEST(Proxy, WritesAnObjectInDataMode)
{
    FakeAnalysis fake;
    // Listed with another type (the delete looks again).
    fake.script("browse real objects", objectList({{"lp", "coor_sys"}}));
    fake.script("browse real objects", objectList({{"lp", "coor_sys"}}));
    auto proxy = proxyOver(fake);
    auto lp = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
        zoral::mirrors::createMirror("linear_profile", "lp", 2));
    lp->setValueByPath("input_radius", QVariant::fromValue(kavro::Unit("mm", 12.5)));
    lp->setValueByPath("length", QVariant::fromValue(kavro::Unit("m", 0.1)));
    EXPECT_TRUE(proxy->writeObject(lp));
    fake.endSession();
    const std::vector<std::string> m = sent(fake);
    ASSERT_EQ(m.size(), 11u);
    EXPECT_EQ(m[0], "browse real objects");
    EXPECT_EQ(m[1], "browse real objects");  // the delete looks again
    EXPECT_EQ(m[2], "command object lp delete");
    EXPECT_EQ(m[3], "command object lp create linear_profile");
    EXPECT_EQ(m[4], "data_mode");
    // A length travels as the number in its own unit followed by the unit's name, so 12.5 mm is
    // sent as 12.5 and not as metres.
    EXPECT_EQ(m[5], record("set_object") + record("lp") + record("input_radius") + dbl(12.5) + text("mm"));
    EXPECT_EQ(m[5].size(), 414u);
    // This member was not set by the test: a write sends it with its default, 0 m, and not just
    // the members that changed.
    EXPECT_EQ(m[6], record("set_object") + record("lp") + record("output_radius") + dbl(0) + text("m"));
    // One byte shorter than m[5]. Records have a fixed width whatever the name in them, so the
    // difference is the unit "m" with one character against "mm" with two.
    EXPECT_EQ(m[7].size(), 413u);
    // The members are followed by one update_object, still inside data mode; the object list is
    // read again after the return to command mode.
    EXPECT_EQ(m[8], record("update_object") + record("lp"));
    EXPECT_EQ(m[9], "cui_mode");
    EXPECT_EQ(m[10], "browse real objects");
}

// Covers both ways a transfer can fail: a refused write is reported through the transmitError
// signal, a broken reply to a read is thrown as TError. In both cases "cui_mode" must still be
// sent, or later commands would be taken as data.
TEST(Proxy, AFailureInDataModeStillReturnsToCommandMode)
{
    FakeAnalysis fake;
    // The second object's first member is refused, and refused again when it is written once more
    // after the others.
    for (int attempt = 0; attempt < 2; ++attempt)
        fake.script(record("set_object") + record("b") + record("input_radius"),
                    frame(record("error") + text("Could not send message")));
    // The reply holds the first number and then stops, without the unit that has to follow.
    fake.script(record("get_object") + record("r") + record("frequency_range"), frame(record("answer") + dbl(1)));
    auto proxy = proxyOver(fake);
    auto a = zoral::mirrors::createMirror("linear_profile", "a", 2);
    auto b = zoral::mirrors::createMirror("linear_profile", "b", 2);
    QSignalSpy errors(proxy.get(), &zoral::link::ZoralProxy::transmitError);
    proxy->writeObjects({a, b});
    // The member is refused twice but reported once. The count is asserted because the signal's
    // arguments are indexed next.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), "ZORAL - Communication error");
    EXPECT_EQ(errors[0][1].toString(),
              "Error when writing objects to analysis module\n"
              "zoral-analysis refuses the input_radius of b (linear_profile):\n"
              "Could not send message ");

    auto range = zoral::mirrors::createMirror("frequency_range", "r", 2);
    EXPECT_THROW(proxy->readOneObject(range), TError);  // the reply is cut inside the range
    fake.endSession();
    const std::vector<std::string> m = sent(fake);
    int dataModes = 0, cuiModes = 0;
    for (const std::string& s : m) {
        dataModes += s == "data_mode";
        cuiModes += s == "cui_mode";
    }
    EXPECT_EQ(dataModes, 3);
    EXPECT_EQ(cuiModes, 3);  // every data-mode span was closed, failures included
    EXPECT_EQ(m.back(), "cui_mode");
}

// A member refused while the members after it still hold their old values (a count checked against
// another) is written once more after the others: taken then, the write has succeeded.
TEST(Proxy, AMemberRefusedOnceIsWrittenAgainAfterTheOthers)
{
    FakeAnalysis fake;
    // The refusal is queued once only, so the second write of the same member is accepted.
    fake.script(record("set_object") + record("a") + record("input_radius"),
                frame(record("error") + text("The number is checked against the old one")));
    auto proxy = proxyOver(fake);
    auto a = zoral::mirrors::createMirror("linear_profile", "a", 2);
    QSignalSpy errors(proxy.get(), &zoral::link::ZoralProxy::transmitError);
    proxy->writeObjects({a});
    EXPECT_EQ(errors.count(), 0);
    fake.endSession();
    // Each write names the member in the record after the object's.
    const std::size_t width = record("").size();
    std::vector<std::string> members;
    for (const std::string& s : sent(fake))
        if (s.rfind(record("set_object") + record("a"), 0) == 0) {
            // Skips the command and the object name, two records, to reach the member's name. The
            // padding blanks are then cut; for a name of blanks only, npos + 1 wraps to 0 and the
            // whole string is erased.
            std::string name = s.substr(2 * width, width);
            name.erase(name.find_last_not_of(' ') + 1);
            members.push_back(name);
        }
    EXPECT_EQ(members, (std::vector<std::string>{"input_radius", "output_radius", "length", "input_radius"}));
}

// Replies to the same request are used in the order they were queued, so the scripts follow the
// order in which the members of each object are read. A script names just the start of a request,
// which lets one line serve several members of an object.
TEST(Proxy, ReadsValuesAndResolvesReferencesByName)
{
    FakeAnalysis fake;
    fake.script("browse real objects", objectList({{"r", "frequency_range"},
                                                   {"h", "combined_horn_section"},
                                                   {"a", "circular_waveguide_section"},
                                                   {"b", "section_step"}}));
    fake.script(record("get_object") + record("r"),
                frame(record("answer") + dbl(10) + text("GHz") + dbl(20) + text("GHz") + dbl(11)));
    // The middle name is empty on purpose: it must keep its place in the list as a null reference
    // and not be dropped.
    fake.script(record("get_object") + record("h") + record("horn_sections"),
                frame(record("answer") + dbl(3) + text("a") + text("") + text("b")));
    for (int i = 0; i < 3; ++i)  // exterior, reflector, coor_sys: none
        fake.script(record("get_object") + record("h"), frame(record("answer") + text("")));
    const std::string unit = frame(record("answer") + dbl(0) + text("m"));
    const std::string real = frame(record("answer") + dbl(1));
    // The first section is read as three lengths and a number, the second as five lengths and a
    // number; the values do not matter here, only that each reply has the form its member expects.
    for (const std::string& r : {unit, unit, unit, real})
        fake.script(record("get_object") + record("a"), r);
    for (const std::string& r : {unit, unit, unit, unit, unit, real})
        fake.script(record("get_object") + record("b"), r);
    auto proxy = proxyOver(fake);
    proxy->refreshObjects();
    zoral::link::ClassBasePtr range = proxy->findObject("r", 1);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->valueByPath("frequency_range:number_of_frequencies").value<kavro::Integer>().value(), 11);
    EXPECT_EQ(range->valueByPath("frequency_range:end_frequency").value<kavro::Unit>().toString(), "20.0 GHz");
    EXPECT_EQ(range->valueText(zoral::link::parseAttributePath("frequency_range:number_of_frequencies")), "11");

    zoral::link::ClassBasePtr horn = proxy->findObject("h", 1);
    ASSERT_TRUE(horn);
    const std::vector<zoral::link::ClassBasePtr> refs = horn->references();
    ASSERT_EQ(refs.size(), 6u);  // three sections, exterior, reflector, coor_sys
    ASSERT_TRUE(refs[0]);
    EXPECT_EQ(refs[0]->name(), "a");
    EXPECT_FALSE(refs[1]);
    ASSERT_TRUE(refs[2]);
    EXPECT_EQ(refs[2]->type(), "section_step");
    // Compares pointers: looking the section up must give the very object the horn refers to, not
    // a second mirror of the same name.
    EXPECT_EQ(proxy->findObject("a", 1), refs[0]);  // registered once, found locally
    fake.endSession();
}

// These calls are static and need neither a fake nor a proxy. A type without subtypes and an
// unknown type both give an empty list, so emptiness does not tell them apart. The exact sizes
// must be changed when types are added to the hierarchy.
TEST(Proxy, TypeHierarchy)
{
    EXPECT_EQ(zoral::link::ZoralProxy::subTypes("horn_section").size(), 16);
    EXPECT_TRUE(zoral::link::ZoralProxy::subTypes("linear_profile").isEmpty());
    EXPECT_TRUE(zoral::link::ZoralProxy::subTypes("no_such_type").isEmpty());
    EXPECT_EQ(zoral::link::ZoralProxy::typeHierarchy()["root"].size(), 15);
    EXPECT_TRUE(zoral::link::ZoralProxy::subTypes("wavelength").contains("frequency_range"));
}

// Two sections share one profile. The copy must hold the profile once, and the paste must link
// both sections to one new object again.
TEST(Proxy, CopiesAsXmlAndPastesWithReferencesLinked)
{
    FakeAnalysis fake;
    auto proxy = proxyOver(fake);
    auto profile = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
        zoral::mirrors::createMirror("linear_profile", "p", 2));
    profile->setValueByPath("length", QVariant::fromValue(kavro::Unit("mm", 30)));
    auto s1 = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
        zoral::mirrors::createMirror("smooth_walled_section", "s", 2));
    auto s2 = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
        zoral::mirrors::createMirror("smooth_walled_section", "t", 2));
    s1->member("profile")->reference = profile;
    s2->member("profile")->reference = profile;

    QDomDocument document("serialized_zoral");
    QDomElement root = document.createElement("serialized_zoral");
    document.appendChild(root);
    proxy->objectsToXml(root, {s1, s2});
    const QDomNodeList objects = root.elementsByTagName("object");
    // An object is followed by what it refers to, so the order is s, then its profile p, then t,
    // whose profile has already been written.
    ASSERT_EQ(objects.size(), 3);  // the shared profile once
    EXPECT_EQ(objects.at(0).toElement().attribute("name"), "s");
    EXPECT_EQ(objects.at(1).toElement().attribute("name"), "p");
    EXPECT_EQ(objects.at(2).toElement().attribute("name"), "t");
    const QDomElement first = objects.at(0).firstChildElement("attribute");
    EXPECT_EQ(first.attribute("name"), QString::fromStdString(s1->memberName(0)));
    zoral::values::Buffer encoded;
    s1->encodeMember(0, encoded);
    // The attribute data is the Base64 form of the same bytes that encodeMember gives for a
    // data-mode write.
    EXPECT_EQ(QByteArray::fromBase64(first.attribute("data").toLatin1()),
              QByteArray(encoded.data(), static_cast<int>(encoded.size())));

    // Into an empty analysis program: the same names, linked, and only the sections returned.
    const QList<zoral::link::ClassBasePtr> pasted = proxy->objectsFromXml(document.documentElement());
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(pasted[0]->name(), "s");
    ASSERT_TRUE(pasted[0]->references()[0]);
    EXPECT_EQ(pasted[0]->references()[0]->name(), "p");
    // Pointer equality shows that the profile is shared again and not pasted twice. It is not in
    // the returned list and is reached through the sections.
    EXPECT_EQ(pasted[1]->references()[0], pasted[0]->references()[0]);
    EXPECT_EQ(pasted[0]->references()[0]->valueText(zoral::link::parseAttributePath("length")), "30.0 mm");
}

// Pasted XML goes through the same name rules as typed input, with two outcomes: a bad object name
// is replaced by a generated one, while an object with an unknown type is left out, so one of the
// two remains.
TEST(Proxy, PastedNamesThatAreNoObjectNamesAreReplaced)
{
    FakeAnalysis fake;
    auto proxy = proxyOver(fake);
    QDomDocument document;
    ASSERT_TRUE(
        document.setContent(QString("<serialized_zoral><object name=\"foo delete\" type=\"linear_profile\"/>"
                                    "<object name=\"q\" type=\"linear_profile delete\"/></serialized_zoral>")));
    const QList<zoral::link::ClassBasePtr> pasted = proxy->objectsFromXml(document.documentElement());
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted[0]->name(), "my_linear_profile_0001");
    fake.endSession();
    // The pasted object is still held here, so no delete of its twin can have been sent yet, and
    // the word could come only from the XML.
    for (const std::string& m : fake.messages())
        EXPECT_EQ(m.find("delete"), std::string::npos) << m;  // "quit" ends it; nothing was deleted
}
