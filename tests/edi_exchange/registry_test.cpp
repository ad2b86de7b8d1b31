// Tests of the EDX name tables, message list, class registry, vocabulary, queries and listing.
#include <sstream>

#include "edx_test_util.h"

using namespace zoral;
using edx_test::EdxTest;

namespace {

// Blank lines inside the text are kept, while a final newline adds no empty line at the end.
// Expected blocks can therefore be compared line by line.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The block of one class in the listing, separator included.
std::vector<std::string> block_of(const std::string& listing, const std::string& cls)
{
    // The heading must match as a whole line, so asking for "Field" doesn't start at "Field:Far".
    // A class that isn't listed gives an empty block, and the first separator after the heading
    // ends the copy.
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string& line : lines_of(listing)) {
        if (line == "Class: " + cls)
            inside = true;
        if (inside)
            block.push_back(line);
        if (inside && line == std::string(41, '='))
            break;
    }
    return block;
}

}  // namespace

using Registry = EdxTest;

// Checks the table in both directions, code to name and name to code, and then the shorter stems
// from which variable names are built.
TEST_F(Registry, NameTableCodesAndStems)
{
    const std::vector<std::pair<int, std::string>> names = {{1, ""},
                                                            {4, "Frequency"},
                                                            {26, "Rad/m"},
                                                            {38, "ScanRange:Spectral"},
                                                            {48, "Unit_3"},
                                                            {57, "ProjectionComponents:Elliptical"},
                                                            {65, "Cx"},
                                                            {80, "+j \\omega t"},
                                                            {82, "Space"},
                                                            {96, "FieldComponents"},
                                                            {101, "Field:RadiationIntensity"},
                                                            {105, "RelativeGainNormalisationOffset"},
                                                            {119, "\\theta"},
                                                            {131, "El"},
                                                            {132, "E_and_H"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(edx_name(code), name) << code;
    // An empty name is not the same as no name: code 1 has the empty string as its name and counts
    // as named, while 102, 106 and 118 are gaps inside the range.
    EXPECT_FALSE(edx_code_has_name(102));
    EXPECT_FALSE(edx_code_has_name(106));
    EXPECT_FALSE(edx_code_has_name(118));
    EXPECT_TRUE(edx_code_has_name(1));

    // A blank string of any tested length leads to code 1, whose name is empty, and 0 is the
    // answer for an unknown name. Trailing blanks don't count, but case does.
    EXPECT_EQ(EDX_CLASS_CODE(""), 1);
    EXPECT_EQ(EDX_CLASS_CODE("   "), 1);
    EXPECT_EQ(EDX_CLASS_CODE("Frequency"), 4);
    EXPECT_EQ(EDX_CLASS_CODE("Field:Far"), 85);
    EXPECT_EQ(EDX_CLASS_CODE("Field:Far   "), 85);
    EXPECT_EQ(EDX_CLASS_CODE("Field:Near"), 84);
    EXPECT_EQ(EDX_CLASS_CODE("FieldComponents:E"), 86);
    EXPECT_EQ(EDX_CLASS_CODE("Field:RadiationPattern"), 97);
    EXPECT_EQ(EDX_CLASS_CODE("field:far"), 0);
    EXPECT_EQ(EDX_CLASS_CODE("NoSuchClass"), 0);

    // Stems are not unique and can't be turned back into a code: 37 and 91 both give ScanRange_3D.
    // The parent classes 18, 27, 83 and 96 have an empty stem, which the naming routines have to
    // cope with.
    const std::vector<std::pair<int, std::string>> stems = {{4, "Frequency"},
                                                            {12, "Theta"},
                                                            {19, "R"},
                                                            {28, "ScanRange_2D"},
                                                            {37, "ScanRange_3D"},
                                                            {44, "BeamPointing"},
                                                            {54, "ProjectionComponents"},
                                                            {67, "PowerNormalisation"},
                                                            {85, "Field"},
                                                            {86, "E"},
                                                            {91, "ScanRange_3D"},
                                                            {97, "RadiationPattern"},
                                                            {105, "RelativeGainOffset"},
                                                            {27, ""},
                                                            {83, ""},
                                                            {96, ""},
                                                            {18, ""}};
    for (const auto& [code, stem] : stems)
        EXPECT_EQ(edx_variable_name(code), stem) << code;

    // The word is filled to 40 characters even when there is no name to return: "Field:Far" takes
    // 9 and gets 31 blanks. Code 133 lies just past the table and fails with -1, while 0 gives a
    // blank word and counts as success.
    std::string word;
    EXPECT_EQ(EDX_CLASS_NAME(133, word), -1);
    EXPECT_EQ(word, std::string(40, ' '));
    EXPECT_EQ(EDX_CLASS_NAME(0, word), 0);
    EXPECT_EQ(word, std::string(40, ' '));
    EXPECT_EQ(EDX_CLASS_NAME(85, word), 0);
    EXPECT_EQ(word, "Field:Far" + std::string(31, ' '));
}

// Popping takes the newest message first and removes it, while edx_last_message only looks at the
// newest one.
TEST_F(Registry, MessageListIsLastInFirstOut)
{
    for (int i = 1; i <= 11; ++i)
        EDX_PUSH_MESSAGE("message " + std::to_string(i));
    EXPECT_EQ(edx_message_count(), 11);
    for (int i = 11; i >= 1; --i) {
        std::string out;
        EDX_POP_MESSAGE(out);
        // Without a width the popped text is padded to 80 characters: "message 7" has 8 + 1
        // characters and gets 71 blanks, "message 11" gets 70.
        EXPECT_EQ(out, ("message " + std::to_string(i)).append(80 - 8 - std::to_string(i).size(), ' '));
    }
    std::string out = "x";
    // Popping from an empty list is allowed and gives blanks in the requested width, replacing the
    // old content of the string.
    EDX_POP_MESSAGE(out, 5);
    EXPECT_EQ(out, "     ");

    // Storing cuts a message to 80 characters, so a wider request can't bring the rest back: of
    // the 132 characters returned, 52 are padding.
    EDX_PUSH_MESSAGE(std::string(100, 'a'));
    EDX_POP_MESSAGE(out, 132);
    EXPECT_EQ(out, std::string(80, 'a') + std::string(52, ' '));

    EDX_ADD_MESSAGE("one");
    EDX_ADD_MESSAGE("two");
    // edx_last_message returns the text without the padding that a pop adds.
    EXPECT_EQ(edx_last_message(), "two");
    EDX_CLEAR_MESSAGES();
    EXPECT_EQ(edx_message_count(), 0);
    EXPECT_EQ(edx_last_message(), "");
}

// The 72 classes are already registered when the test body starts, so the explicit load is a
// repeated one. It must report success and leave the count as it is.
TEST_F(Registry, VocabularyLoadsOnceWithItsSubClasses)
{
    EXPECT_EQ(edx_registry_count(), 72);
    EXPECT_EQ(edx_message_count(), 0);
    EXPECT_EQ(EDX_LOAD_CLASSES(), 0);
    EXPECT_EQ(edx_registry_count(), 72);

    const std::vector<std::pair<int, std::size_t>> sub_counts = {{27, 15}, {39, 10}, {49, 8},
                                                                 {83, 2},  {96, 2},  {18, 2}};
    // Counting over the whole registry makes sure that the six parents in the table are the only
    // classes with sub-classes. Registry indices start at 1, not 0.
    int with_subs = 0;
    for (int i = 1; i <= edx_registry_count(); ++i)
        if (!edx_class_at(i).sub_classes.empty())
            ++with_subs;
    EXPECT_EQ(with_subs, 6);
    for (const auto& [code, n] : sub_counts) {
        int index = 0;
        ASSERT_EQ(EDX_FIND_CLASS(code, index), 0);
        EXPECT_EQ(edx_class_at(index).sub_classes.size(), n) << edx_name(code);
    }
    int index = 0;
    ASSERT_EQ(EDX_FIND_CLASS(83, index), 0);
    // The list keeps its order, 85 before 84, and the listing prints the sub-classes in that same
    // order.
    EXPECT_EQ(edx_class_at(index).sub_classes, (std::vector<int>{85, 84}));
    EXPECT_FALSE(EDX_IS_SUB_CLASS(98, 83));  // the quantity classes carry the no-parent flag

    // Both sides are true for a class without attributes and false for code 83, so the test fails
    // if 83 loses its attributes or if another class gains some.
    for (int i = 1; i <= edx_registry_count(); ++i)
        EXPECT_EQ(edx_class_at(i).attributes.empty(), edx_class_at(i).code != 83) << edx_name(edx_class_at(i).code);
    EXPECT_EQ(edx_class_at(1).code, 4);
    EXPECT_EQ(edx_class_at(72).code, 87);
    // A failed search also resets the index to 0, which is no valid position, instead of leaving
    // the one found before.
    EXPECT_EQ(EDX_FIND_CLASS(102, index), -1);
    EXPECT_EQ(index, 0);
}

TEST_F(Registry, RegistrationRules)
{
    // Emptying the registry and setting up only the names gives a table without the vocabulary, so
    // the indices and links below depend on the registrations made here alone.
    edx_registry_clear();
    EDX_INIT_NAMES();
    // Twenty-one classes grow the room once; indices follow the order of registration.
    EdxClassDefinition d;
    for (int code = 1; code <= 21; ++code) {
        d.code = code;
        EDX_REGISTER_CLASS(d);
    }
    EXPECT_EQ(edx_registry_count(), 21);
    EXPECT_EQ(edx_registry_room(), 40);
    // Codes 1 to 21 were registered in ascending order from an empty registry, which is why each
    // code equals its index.
    for (int code = 1; code <= 21; ++code) {
        int index = 0;
        EXPECT_EQ(EDX_FIND_CLASS(code, index), 0);
        EXPECT_EQ(index, code);
    }
    // Distance (18) was registered before Distance:R (19): linked, no message.
    EXPECT_TRUE(EDX_IS_SUB_CLASS(19, 18));
    EXPECT_EQ(edx_message_count(), 0);

    // A sub-class before its parent is registered without the link and leaves a message.
    d = {};
    d.code = 29;
    EDX_REGISTER_CLASS(d);
    EXPECT_EQ(edx_last_message(), "Can't register sub-class ScanRange:UV");
    d.code = 27;
    EDX_REGISTER_CLASS(d);
    // Registering the parent later doesn't pick up the child that came first: 27 exists now, but
    // 29 stays unlinked. Parents therefore have to be registered before their sub-classes.
    int index = 0;
    ASSERT_EQ(EDX_FIND_CLASS(27, index), 0);
    EXPECT_TRUE(edx_class_at(index).sub_classes.empty());

    // A second registration of a code is ignored; the first definition stands.
    d.code = 4;
    d.domains = 9;
    EDX_REGISTER_CLASS(d);
    ASSERT_EQ(EDX_FIND_CLASS(4, index), 0);
    EXPECT_EQ(edx_class_at(index).domains, 0);

    // A fixed count longer than its list, or codes outside the name table, register nothing.
    d = {};
    // Three values are announced but the list holds two, so the whole definition is refused and
    // code 50 can't be found afterwards.
    d.code = 50;
    d.fixed_count = 3;
    d.fixed_values = std::vector<int>{124, 125};
    EDX_REGISTER_CLASS(d);
    EXPECT_EQ(EDX_FIND_CLASS(50, index), -1);
    // The name table runs from 1 to 132, so 133 and 0 are the nearest codes outside it on either
    // side.
    const int before = edx_registry_count();
    d = {};
    d.code = 133;
    EDX_REGISTER_CLASS(d);
    d.code = 0;
    EDX_REGISTER_CLASS(d);
    EXPECT_EQ(edx_registry_count(), before);

    // A parent keeps its first fifteen sub-classes.
    for (int child = 100; child < 116; ++child)
        EXPECT_EQ(EDX_ADD_SUB_CLASS(27, child), 0);
    ASSERT_EQ(EDX_FIND_CLASS(27, index), 0);
    EXPECT_EQ(edx_class_at(index).sub_classes.size(), 15u);
    EXPECT_EQ(edx_class_at(index).sub_classes.back(), 114);
    // Code 83 was not registered after the clear, and a missing parent is an error, unlike a full
    // one.
    EXPECT_EQ(EDX_ADD_SUB_CLASS(83, 85), -1);
}

TEST_F(Registry, ClassQueries)
{
    // Starts at a value that no case expects, so the failing cases show that the call itself
    // writes 0.
    int value = -5;
    // The attributes belong to class 83 and are found through the parent: 85 asks for attribute 77
    // and gets 82, the code of "Space". The last three cases fail for different reasons: 4 has no
    // attributes, 102 isn't registered, and 86 has a parent without attributes.
    const std::vector<std::tuple<int, int, int, int>> fixed = {
        // class, attribute, result, value
        {85, 77, 0, 82}, {85, 79, 0, 80},  {85, 81, 0, 4},
        {84, 79, 0, 80}, {98, 77, 0, 82},  // Field:Directivity is no listed sub-class, but its name leads to Field
        {4, 77, -1, 0},  {102, 77, -1, 0}, {86, 77, -1, 0}};
    for (const auto& [cls, attribute, result, expected] : fixed) {
        EXPECT_EQ(EDX_FIXED_ATTRIBUTE_VALUE(cls, attribute, value), result) << cls;
        EXPECT_EQ(value, expected) << cls;
    }
    EXPECT_TRUE(EDX_IS_SUB_CLASS(28, 27));
    // A class is not its own sub-class unless the third argument asks for that, and even then it
    // has to be registered.
    EXPECT_FALSE(EDX_IS_SUB_CLASS(27, 27));
    EXPECT_TRUE(EDX_IS_SUB_CLASS(27, 27, true));
    EXPECT_TRUE(EDX_IS_SUB_CLASS(4, 4, true));
    EXPECT_FALSE(EDX_IS_SUB_CLASS(4, 102, true));  // an unregistered parent
    EXPECT_FALSE(EDX_IS_SUB_CLASS(19, 27));
    // The sweep covers the whole name table, so the neighbours of the three ranges are tested too:
    // 10, 11, 18 and 26 must all be false.
    for (int code = 1; code <= 132; ++code) {
        const bool axis = (code >= 7 && code <= 9) || (code >= 12 && code <= 17) || (code >= 21 && code <= 25);
        EXPECT_EQ(EDX_IS_SPACE_AXIS(code), axis) << code;
    }
}

TEST_F(Registry, ListingOfTheVocabulary)
{
    const std::string listing = edx_class_listing();
    const std::vector<std::string> lines = lines_of(listing);
    int blocks = 0;
    // The comparison adds 0 or 1. Each class block ends in one separator, so the sum must equal
    // the number of registered classes.
    for (const auto& l : lines)
        blocks += l == std::string(41, '=');
    EXPECT_EQ(blocks, 72);

    // A component whose name is empty is printed as "(No component name)" and still has its type
    // and dimension lines.
    EXPECT_EQ(block_of(listing, "Frequency"),
              (std::vector<std::string>{"Class: Frequency", "No. subclasses :  0", "No. attributes :  0",
                                        "No. domains    :  0", "No. components :  1", "(No component name)",
                                        "   EDI type :   8", "   Dimension:   1", "No. references :  0",
                                        std::string(41, '=')}));
    EXPECT_EQ(lines.front(), "Class: Frequency");
    EXPECT_EQ(block_of(listing, "PowerReference").size(), 23u);
    EXPECT_EQ(block_of(listing, "PowerReference")[8], "(Optional)");

    const auto field = block_of(listing, "Field");
    const std::vector<std::string> field_head = {"Class: Field",
                                                 "No. subclasses :  2",
                                                 "   Field:Far",
                                                 "   Field:Near",
                                                 "No. attributes :  3",
                                                 "SpaceTypeAxis Value: Space",
                                                 "TimeDependency Value: +j \\omega t",
                                                 "TimeTypeAxis Value: Frequency",
                                                 "No. domains    :  0",
                                                 "No. components :  0",
                                                 "No. references :  5",
                                                 "To Frequency",
                                                 "To ScanRange",
                                                 "To BeamPointing",
                                                 "(Optional)",
                                                 "To ProjectionComponents",
                                                 "To PowerReference",
                                                 "(Optional)"};
    // The separator is left out of the comparison by stopping one line before the end.
    EXPECT_EQ(std::vector<std::string>(field.begin(), field.end() - 1), field_head);

    const auto scan = block_of(listing, "ScanRange");
    // Two heading lines and 15 sub-classes fill indices 0 to 16, so at least 17 lines must be
    // there before the loop may index them.
    ASSERT_GE(scan.size(), 17u);
    for (int i = 2; i < 17; ++i)
        EXPECT_EQ(scan[static_cast<std::size_t>(i)].substr(0, 3), "   ");

    // The block is compared from its end: one count line, three values and the separator make five
    // lines.
    const auto ludwig = block_of(listing, "ProjectionComponents:Ludwig2A");
    const std::vector<std::string> tail = {"Fixed values :  3", "Az", "El", "R", std::string(41, '=')};
    EXPECT_EQ(std::vector<std::string>(ludwig.end() - 5, ludwig.end()), tail);

    // A class without fixed values has no "Fixed values" line at all, unlike the zero counts
    // printed for the other parts.
    const auto bare = block_of(listing, "Distance:R");
    EXPECT_EQ(bare, (std::vector<std::string>{"Class: Distance:R", "No. subclasses :  0", "No. attributes :  0",
                                              "No. domains    :  0", "No. components :  0", "No. references :  0",
                                              std::string(41, '=')}));
}

TEST_F(Registry, ListingFileOnlyWithTheDebugSwitch)
{
    // The listing file has a relative name and lands in the working directory, so the test moves
    // to its own directory and goes back at the end.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    edx_registry_clear();
    EDX_LOAD_CLASSES();
    EXPECT_FALSE(std::filesystem::exists("EDX_CLASSES.TXT"));
    // The registry has to be emptied again, because loading into a filled one does no work and
    // would write no file.
    edx_registry_clear();
    edx_debug() = true;
    // The capture starts before the load, so the expected "echoed\n" also shows that the load
    // prints nothing to standard output. With the switch on, a pushed message is printed as well.
    testing::internal::CaptureStdout();
    EDX_LOAD_CLASSES();
    EDX_PUSH_MESSAGE("echoed");
    const std::string echoed = testing::internal::GetCapturedStdout();
    // The switch is shared state and is turned off before the checks, so that it doesn't leak into
    // the tests that follow.
    edx_debug() = false;
    EXPECT_EQ(echoed, "echoed\n");
    EXPECT_EQ(edx_test::slurp("EDX_CLASSES.TXT"), edx_class_listing());
    std::filesystem::current_path(cwd);
}
