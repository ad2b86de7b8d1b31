// Tests of result files, variable names, the result-variable creators and the typed writers.
#include "base/platform/platform.h"
#include "edx_test_util.h"

using namespace zoral;
using edx_test::EdxTest;

using ResultFile = EdxTest;

// Checks the time variable in the open file first, then closes and reopens the file to check the
// header, and at last looks at the written text itself.
TEST_F(ResultFile, HeaderAndTimeDependency)
{
    // The project text is shared state that has to be set before the file is created. It is
    // cleared again at the end of the test so that later files don't carry it.
    edx_header_identity().project = "Horn & feed study";
    int h = -1, status = -9;
    std::string comment = " ";
    EDX_CREATE_FILE(h, path("r.edi"), comment, status, false);  // the request counts, not its value
    ASSERT_EQ(status, 0);
    EXPECT_EQ(comment, " ");
    EXPECT_EQ(edx_test::class_of(h, "TimeDependency"), "TimeDependency");
    EXPECT_EQ(edx_test::sizes(h, "TimeDependency"), std::vector<int>{});
    char buf[40];
    int len = 0;
    const int one = 1;
    // The lengths 14 and 40 belong to the variable name and to the buffer. The result is taken by
    // its returned length, so the test doesn't count on a terminating zero.
    ASSERT_EQ(edi_get_string_value(&h, "TimeDependency", &one, buf, &len, 14, 40), 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(len)), "+j/omegat");
    ASSERT_EQ(close(h), 0);

    // The handle was closed just before, so the values read from here on come from the file on
    // disk.
    h = reopen("r.edi");
    char tool[100], version[100];
    int tool_len = 0, version_len = 0;
    ASSERT_EQ(edi_get_tool(&h, tool, &tool_len, version, &version_len, 100, 100), 0);
    EXPECT_EQ(std::string(tool, static_cast<std::size_t>(tool_len)), "ZORAL");
    EXPECT_EQ(std::string(version, static_cast<std::size_t>(version_len)), "2.1.0");
    char project[100], user[100], aff[100];
    int pl = 0, ul = 0, al = 0;
    ASSERT_EQ(edi_get_user(&h, project, &pl, user, &ul, aff, &al, 100, 100, 100), 0);
    EXPECT_EQ(std::string(project, static_cast<std::size_t>(pl)), "Horn & feed study");
    std::string expected_user;
    int user_status = 0;
    // The expected name comes from the program's own routine and may be padded with blanks.
    // Cutting after the last non-blank also works for an entirely blank name: the search gives
    // npos, and npos + 1 wraps to 0, an empty string.
    GET_USER_NAME(expected_user, user_status);
    EXPECT_EQ(std::string(user, static_cast<std::size_t>(ul)),
              expected_user.substr(0, expected_user.find_last_not_of(' ') + 1));
    EXPECT_EQ(edx_test::class_of(h, "TimeDependency"), "TimeDependency");
    close(h);
    // Read after the close, and compared as text: this checks the element names themselves, which
    // the library's reading calls would hide.
    const std::string xml = edx_test::slurp(path("r.edi"));
    EXPECT_NE(xml.find("<Name>ZORAL</Name>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Version>2.1.0</Version>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("\"+j/omegat\""), std::string::npos) << xml;

    // Without the request no such variable.
    EDX_CREATE_FILE(h, path("plain.edi"), comment, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(edx_test::exists(h, "TimeDependency"));

    // A file that cannot be created gives the library's code and no handle to use.
    EDX_CREATE_FILE(h, path("no/such/dir/x.edi"), comment, status);
    // Only the sign is checked, so the test doesn't depend on a particular error number.
    EXPECT_LT(status, 0);
    edx_header_identity().project.clear();
}

// The caller's string is changed, not just the copy in the file. Each repaired byte is replaced by
// one character, so the length stays the same.
TEST_F(ResultFile, CommentIsRepairedInPlace)
{
    // A lone E9 becomes "e", but the pair C3 A9 is valid UTF-8 and stays. E2 at the end has no
    // following bytes and is read as a single accented letter, giving "a"; 80 and FE have no plain
    // letter here and become "*".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"caf\xE9", "cafe"}, {"caf\xC3\xA9", "caf\xC3\xA9"}, {"a\x80z", "a*z"}, {"ab\xE2", "aba"},
        {"\xFE", "*"},       {"\xFFt\xE9", "yte"},           {"", ""}};
    for (const auto& [in, out] : cases) {
        int h = -1, status = 0;
        std::string comment = in;
        // The same path is used in each round, so creating a file over an existing one has to
        // succeed too.
        EDX_CREATE_FILE(h, path("c.edi"), comment, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(comment, out);
        close(h);
    }
}

// A second call with the same name must extend the existing variable instead of failing or making
// another.
TEST_F(ResultFile, FieldHeaderGrowsOnReuse)
{
    const int h = create("f.edi");
    // Eight padded names are built, but the count passed to the first call is 7, so the last one
    // must stay out until the second call.
    std::vector<std::string> refs;
    for (int i = 1; i <= 8; ++i)
        refs.push_back("swe_Var" + std::to_string(i) + "   ");
    int status = -9;
    EDX_NEW_FIELD_HEADER(h, "swe_Field  ", 10, refs, 7, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(edx_test::class_of(h, "swe_Field"), "Field:SphericalWaveExpansion");
    EXPECT_EQ(edx_test::references(h, "swe_Field").size(), 7u);
    // Given without the trailing blanks of the first call, yet it reaches the same variable,
    // because names are trimmed. The longer list replaces the old one: 8 references, not 15.
    EDX_NEW_FIELD_HEADER(h, "swe_Field", 10, refs, 8, status);
    ASSERT_EQ(status, 0);
    const auto got = edx_test::references(h, "swe_Field");
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[7], "swe_Var8");
    // No attributes were passed; these three follow from the class of the field.
    EXPECT_EQ(edx_test::attribute(h, "swe_Field", "TimeDependency"), "+j \\omega t");
    EXPECT_EQ(edx_test::attribute(h, "swe_Field", "TimeTypeAxis"), "Frequency");
    EXPECT_EQ(edx_test::attribute(h, "swe_Field", "SpaceTypeAxis"), "Space");
}

TEST_F(ResultFile, UserTextLinesAndFileScans)
{
    // Builds a file with the given lines and returns its open handle. The number of lines goes
    // into the file name, so the calls with 4, 1 and 0 lines use different files.
    auto with_lines = [this](const std::vector<std::string>& lines) {
        const int h = create("u" + std::to_string(lines.size()) + ".edi");
        std::string rows;
        std::vector<int> lengths, flags;
        for (const auto& l : lines) {
            // The library takes one block of rows, each 1200 characters wide, and the real lengths
            // separately. A line may not be longer than 1200, or the subtraction would wrap
            // around.
            rows += l + std::string(1200 - l.size(), ' ');
            lengths.push_back(static_cast<int>(l.size()));
            flags.push_back(0);
        }
        const int n = static_cast<int>(lines.size());
        EXPECT_EQ(edi_set_user_text(&h, &n, rows.data(), lengths.data(), flags.data(), 1200), 0);
        return h;
    };
    std::vector<std::string> got{"stale"};
    // With several lines, the one-character "a" and the blank line are dropped, and the 1100
    // characters are cut to 1000. The old content of the list is replaced, not added to.
    ASSERT_EQ(EDX_GET_USER_TEXT(with_lines({"a", "  ", "a longer text", std::string(1100, 'x')}), got), 0);
    EXPECT_EQ(got, (std::vector<std::string>{"a longer text", std::string(1000, 'x')}));
    ASSERT_EQ(EDX_GET_USER_TEXT(with_lines({"only line"}), got), 0);  // a single line is kept
    EXPECT_EQ(got, std::vector<std::string>{"only line"});
    ASSERT_EQ(EDX_GET_USER_TEXT(with_lines({}), got), 0);
    EXPECT_TRUE(got.empty());
    got = {"kept"};
    // With a handle that isn't open the call returns 1 and leaves the list untouched, unlike a
    // file without text, which empties it.
    EXPECT_EQ(EDX_GET_USER_TEXT(4711, got), 1);
    EXPECT_EQ(got, std::vector<std::string>{"kept"});

    const int h = create("scan.edi");
    // The scan works on a path and not on a handle, so the file is closed first to have its
    // content on disk.
    ASSERT_EQ(close(h), 0);
    bool found = false;
    EXPECT_EQ(EDX_IS_EDI_FILE(path("scan.edi"), found), 0);
    EXPECT_TRUE(found);
    {
        // The stream is a temporary and closes at the end of the statement, so the text is
        // complete when the scan opens the file.
        std::ofstream(path("plain.txt")) << "first line\n<version>EDI Version\n";
    }
    EXPECT_EQ(EDX_IS_EDI_FILE(path("plain.txt"), found), 0);
    EXPECT_FALSE(found);  // the match is case-sensitive
    EXPECT_EQ(EDX_FILE_CONTAINS_TEXT(path("plain.txt"), "st li", found), 0);
    EXPECT_TRUE(found);
    // The flag was true from the search before, so this also shows that a file which can't be
    // opened resets it to false.
    EXPECT_EQ(EDX_IS_EDI_FILE(path("absent.txt"), found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(EDX_IS_EDI_FILE(std::nullopt, found), 1);
}

using Naming = EdxTest;

// Each case gives the current name as well, because with the next flag set the routine counts on
// from it.
TEST_F(Naming, ProposalsAndTheirLimits)
{
    struct Case {
        std::string proposal, cls, current;
        bool next;
        int result;
        std::string name;
    };
    // These two lengths lie on either side of the limit. "_RadiationPattern" has 17 characters, so
    // 100 gives 117, or 119 with a counter, and both fit; 120 gives 137 and is refused with -2.
    const std::string p100(100, 'p'), p120(120, 'p');
    // The counter stands between the proposal and the underscore and has two digits: horn09 goes
    // to horn10, and horn99 fails. A current name that doesn't fit the proposal, such as
    // other_Field, starts the count at 01. An empty proposal is used without an underscore, but
    // becomes "Var" when a counter is needed.
    const std::vector<Case> cases = {
        {"horn", "Field:Far", "", false, 0, "horn_Field"},
        {"", "Field:Far", "", false, 0, "Field"},
        {"", "Field:Far", "Field", true, 0, "Var01_Field"},
        {"horn", "Field:Far", "horn09_Field", true, 0, "horn10_Field"},
        {"horn", "Field:Far", "horn_Field", true, 0, "horn01_Field"},
        {"horn", "Field:Far", "other_Field", true, 0, "horn01_Field"},
        {"horn", "ScanRange", "", false, 0, "horn_"},  // a blank stem leaves the underscore
        {"", "X", "", false, -1, ""},                  // one character in all
        {"h", "ScanRange", "", false, -1, ""},
        {p100, "Field:RadiationPattern", "", false, 0, p100 + "_RadiationPattern"},
        {p100, "Field:RadiationPattern", p100 + "_RadiationPattern", true, 0, p100 + "01_RadiationPattern"},
        {p120, "Field:RadiationPattern", "", false, -2, ""},
        {"horn", "Field:Far", "horn99_Field", true, -1, ""},  // no third digit
    };
    for (const Case& c : cases) {
        // Messages of an earlier case are removed so that they don't pile up over the loop.
        EDX_CLEAR_MESSAGES();
        std::string name = c.current;
        EXPECT_EQ(EDX_PROPOSE_NAME(c.proposal, c.cls, name, c.next), c.result) << c.proposal << "/" << c.current;
        if (c.result == 0)
            EXPECT_EQ(name, c.name);
        else
            EXPECT_EQ(name, c.current) << "a failing proposal leaves the name";
    }
    std::string name;
    EXPECT_EQ(EDX_PROPOSE_NAME("", "X", name), -1);
    EXPECT_EQ(edx_last_message(), "Illegal varaible name proposed for data set");
    EXPECT_EQ(EDX_PROPOSE_NAME(p120, "Field:RadiationPattern", name), -2);
    EXPECT_EQ(edx_last_message(), "Varaible name too long!");
}

// Follows one proposal through all its names, from the plain one to counter 99, and checks that
// the search then gives up.
TEST_F(Naming, UniqueNamesCountUpAndEnd)
{
    const int h = create("u.edi");
    const int rank = 0;
    std::string name;
    // EDX_UNIQUE_NAME only finds a free name and doesn't reserve it. The variable has to be
    // created before the next call, or the same name would come back.
    for (const std::string expected : {"horn_Field", "horn01_Field", "horn02_Field"}) {
        ASSERT_EQ(EDX_UNIQUE_NAME(h, "horn", "Field:Far", name), 0);
        EXPECT_EQ(name, expected);
        edi_create_variable(&h, name.data(), &rank, nullptr, static_cast<int>(name.size()));
    }
    // Fills the counters 03 to 99 with a leading zero below 10. With the plain name, 01 and 02
    // that makes 100 names in use, and no free one is left.
    for (int i = 3; i <= 99; ++i) {
        const std::string taken = "horn" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_Field";
        edi_create_variable(&h, taken.data(), &rank, nullptr, static_cast<int>(taken.size()));
    }
    EXPECT_EQ(EDX_UNIQUE_NAME(h, "horn", "Field:Far", name), -1);
    EXPECT_NE(edx_last_message().find("horn"), std::string::npos);
}

// Composed names use the full class name with its colon turned into an underscore, so Field:Far
// gives "horn_Field_Far" here, where the stem would give "horn_Field".
TEST_F(Naming, ComposedNamesAndSuffixes)
{
    std::string name;
    ASSERT_EQ(EDX_COMPOSE_NAME("horn", "Field:Far", name), 0);
    EXPECT_EQ(name, "horn_Field_Far");
    // With the flag set, the name passed in decides the counter. It still holds "horn_Field_Far"
    // from the call before, so the first number is 01.
    ASSERT_EQ(EDX_COMPOSE_NAME("horn", "Field:Far", name, true), 0);
    EXPECT_EQ(name, "horn_Field_Far01");
    name = "horn_Field_Far07";
    ASSERT_EQ(EDX_COMPOSE_NAME("horn", "Field:Far", name, true), 0);
    EXPECT_EQ(name, "horn_Field_Far08");
    ASSERT_EQ(EDX_COMPOSE_NAME("", "Field:Far", name), 0);
    EXPECT_EQ(name, "Field_Far");
    // An empty class name can't be composed. In the next case 100 + 1 + 32 = 133 characters are
    // over the length limit, which has its own result of -2.
    EXPECT_EQ(EDX_COMPOSE_NAME("h", "", name), -1);
    EXPECT_EQ(EDX_COMPOSE_NAME(std::string(100, 'a'), std::string(32, 'b'), name), -2);

    // The digits are removed from the name and returned separately, one higher: "abc12" splits
    // into "abc" and "13". A name without digits stays as it is and starts at "01".
    std::string suffix_name = "abc12", counter;
    EDX_NEXT_SUFFIX(suffix_name, counter);
    EXPECT_EQ(suffix_name, "abc");
    EXPECT_EQ(counter, "13");
    suffix_name = "abc";
    EDX_NEXT_SUFFIX(suffix_name, counter);
    EXPECT_EQ(suffix_name, "abc");
    EXPECT_EQ(counter, "01");
}

// The two lists are optional values: one that the class and its parent have no entries for stays
// unset, and is not just empty.
TEST_F(Naming, ClassLayoutInheritsFromTheParent)
{
    EdxAttributeList attributes;
    EdxComponentList components;
    EDX_CLASS_LAYOUT(85, attributes, components);  // Field:Far: the attributes of Field, no components
    ASSERT_TRUE(attributes);
    // Each pair is an attribute and its fixed value, the same ones that EDX_FIXED_ATTRIBUTE_VALUE
    // gives for class 85.
    EXPECT_EQ(*attributes, (std::vector<std::array<int, 2>>{{77, 82}, {79, 80}, {81, 4}}));
    EXPECT_FALSE(components);

    EdxAttributeList none;
    EdxComponentList power;
    EDX_CLASS_LAYOUT(67, none, power);
    EXPECT_FALSE(none);
    ASSERT_TRUE(power);
    EXPECT_EQ(power->size(), 4u);
    EXPECT_EQ((*power)[0], (std::array<int, 3>{68, 8, 0}));  // optional: not required

    EdxComponentList e;
    EdxAttributeList ea;
    EDX_CLASS_LAYOUT(86, ea, e);  // FieldComponents:E takes the component of FieldComponents
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, (std::vector<std::array<int, 3>>{{1, 10, 1}}));
    EDX_CLASS_LAYOUT(86, ea, e);  // appended to what the tables hold
    EXPECT_EQ(e->size(), 2u);
}

// The slice is checked for size, type, existence and count before the update, and each failure has
// its own message.
TEST_F(Naming, UpdateOfADoubleSlice)
{
    const int h = create("s.edi");
    int status = 0;
    const std::vector<double> six(6, 1.0), seven{1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> ints(6, 1);
    EDX_NEW_DOUBLE_VARIABLE(h, "v6", 2, six.data(), 6, status);
    EDX_NEW_DOUBLE_VARIABLE(h, "v7", 2, seven.data(), 7, status);
    EDX_NEW_INT_VARIABLE(h, "i6", 2, ints.data(), 6, status);
    const std::vector<double> values{30, 40, 50, 60};
    struct Case {
        int n, first;
        std::string var;
        int result;
        std::string message;
    };
    // Positions start at 1, so four values from 4 end at 4 + 4 - 1 = 7 and don't fit into v6. From
    // 3 they end at 6, which fits, so the i6 case can only fail because of its type.
    const std::vector<Case> cases = {
        {4, 4, "v6", -1, "EDI variablev6 wrong size!"},
        {4, 3, "i6", -1, "EDI variablei6 wrong type!"},
        {4, 3, "nope", -1, "EDI variablenope not found!"},
        {0, 3, "v7", -1, "Illegal data for update of v7"},
        {4, 3, "v7", 0, ""},
    };
    for (const Case& c : cases) {
        // Needed for the successful case, which expects an empty last message and would otherwise
        // see the one of the case before.
        EDX_CLEAR_MESSAGES();
        EXPECT_EQ(EDX_UPDATE_DOUBLE_SLICE(h, c.n, c.first, values.data(), c.var), c.result) << c.var;
        EXPECT_EQ(edx_last_message(), c.message);
    }
    // Elements 3 to 6 are replaced, and 1, 2 and 7 on either side keep their values.
    EXPECT_EQ(edx_test::doubles(h, "v7", 7), (std::vector<double>{1, 2, 30, 40, 50, 60, 7}));
}

using Creators = EdxTest;

// Goes through the creators for result files. They number their classes differently from the name
// table: 2 is Frequency here, where the table has 4.
TEST_F(Creators, ResultClassVariables)
{
    const int h = create("c.edi");
    int status = 0;
    const std::vector<double> freq{1e9, 2e9, 3e9, 4e9};
    EDX_NEW_DOUBLE_VARIABLE(h, "freq", 2, freq.data(), 4, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(edx_test::class_of(h, "freq"), "Frequency");
    EXPECT_TRUE(edx_test::domains(h, "freq").empty());

    // One-character domain names count as none; longer ones become references.
    const std::vector<edx_cplx> s11{{0.1, 0.2}, {0.3, -0.4}, {0.5, 0}, {0, 1}};
    EDX_NEW_DCOMPLEX_VECTOR(h, "r1", 3, s11.data(), 4, status, std::string("f"));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(edx_test::domains(h, "r1").empty());
    EDX_NEW_DCOMPLEX_VECTOR(h, "r4", 3, s11.data(), 4, status, std::string("freq"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(edx_test::domains(h, "r4"), std::vector<std::string>{"freq"});
    std::vector<edx_cplx> back(4);
    const int one = 1, four = 4;
    // Reads the complex values back exactly as given, so no scaling or rounding may happen on the
    // way.
    ASSERT_EQ(edi_get_dcomplex_array(&h, "r4", &one, &one, &one, &four, back.data(), 2), 0);
    EXPECT_EQ(back, s11);

    // An unknown domain object creates nothing.
    EDX_NEW_DOUBLE_VARIABLE(h, "lost", 2, freq.data(), 4, status, std::nullopt, 4711);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(edx_test::exists(h, "lost"));

    // A matrix with the frequency as first domain and a blank second domain.
    const std::vector<double> m{1, 2, 3, 4, 5, 6, 7, 8};
    EDX_NEW_DOUBLE_MATRIX(h, "mat", 21, m.data(), 4, 2, "freq", "", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(edx_test::sizes(h, "mat"), (std::vector<int>{4, 2}));
    std::vector<double> mb(8);
    const int two = 2;
    // The whole 4 by 2 matrix is read as one box that starts at element 1 in both directions.
    const std::array<int, 2> firsts{1, 1}, counts{4, 2};
    ASSERT_EQ(edi_get_double_array(&h, "mat", &one, &two, firsts.data(), counts.data(), mb.data(), 3), 0);
    EXPECT_EQ(mb, m);

    // The two numbers are the first and last value, both included: 1 and 4 give four elements. In
    // the case below, 4 and 4 give a vector of one element and not a scalar.
    EDX_NEW_INT_VECTOR(h, "modes", 28, 1, 4, status);
    ASSERT_EQ(status, 0);
    std::vector<int> iv(4);
    ASSERT_EQ(edi_get_int_array(&h, "modes", &one, &one, &one, &four, iv.data(), 5), 0);
    EXPECT_EQ(iv, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(edx_test::class_of(h, "modes"), "HornModes");
    EDX_NEW_INT_VECTOR(h, "single", 28, 4, 4, status);
    EXPECT_EQ(edx_test::sizes(h, "single"), std::vector<int>{1});

    // The padding of "TE   " is removed on the way, so strings of different lengths can be passed
    // padded.
    EDX_NEW_STRING_VECTOR(h, "types", 29, {"TE   ", "TM"}, 2, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(edx_test::strings(h, "types", 2), (std::vector<std::string>{"TE", "TM"}));

    EDX_NEW_PARAMETER_SET(h, "params", 11, {12, 13, 14, 15}, 0.5, 0.25, 7, 3, status);
    ASSERT_EQ(status, 0);
    int n = 4, longest = 0;
    std::array<int, 4> types{}, lens{};
    // The names come back in rows of 40 characters, so the fourth one starts at 3 * 40 = 120. The
    // types show two double components followed by two integer ones.
    std::vector<char> names(4 * 40);
    ASSERT_EQ(edi_get_components(&h, "params", &n, names.data(), lens.data(), &longest, types.data(), 6, 40), 0);
    EXPECT_EQ(types, (std::array<int, 4>{8, 8, 5, 5}));
    EXPECT_EQ(std::string(names.data() + 120, static_cast<std::size_t>(lens[3])), "AngularModesTruncation");
    int four_out = 0;
    const int c4 = 4;
    // Component 4 must hold the last argument of the creator, 3 and not 7, which shows that the
    // two integers aren't swapped.
    ASSERT_EQ(edi_get_int_value(&h, "params", &c4, &four_out, 6), 0);
    EXPECT_EQ(four_out, 3);

    const int record_classes[2] = {33, 12};
    const double record_values[2] = {12.5, 0.01};
    // A record needs at least one component. The refused call leaves no variable behind, so the
    // same name can be used right after it.
    EDX_NEW_DOUBLE_RECORD(h, "rec", 32, 0, record_classes, record_values, status);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(edx_test::exists(h, "rec"));
    EDX_NEW_DOUBLE_RECORD(h, "rec", 32, 2, record_classes, record_values, status);
    ASSERT_EQ(status, 0);
    double radiated = 0;
    ASSERT_EQ(edi_get_double_value(&h, "rec", &one, &radiated, 3), 0);
    EXPECT_EQ(radiated, 12.5);
}

// Covers slices of a longer vector and the set-up step that finds the class, makes the name and
// adds the attributes.
TEST_F(Creators, RegistrySetUpAndSlices)
{
    const int h = create("r.edi");
    std::string name;
    const std::vector<double> values{8.5, 9.5, 10.5, 11.5};
    EXPECT_EQ(EDX_NEW_DOUBLE_SLICE(h, "horn", 12, 10, 4, 8, values.data(), name), -1);  // 8 + 4 - 1 > 10
    EXPECT_EQ(edx_last_message(), "Illegal data for new double vector of class Theta");
    EXPECT_FALSE(edx_test::exists(h, "horn_Theta"));
    // Now 8 + 2 - 1 = 9 lies within 10. The variable gets its full size of 10, the values go to
    // elements 8 and 9, which are indices 7 and 8, and element 10 reads as zero.
    ASSERT_EQ(EDX_NEW_DOUBLE_SLICE(h, "horn", 12, 10, 2, 8, values.data(), name), 0);
    EXPECT_EQ(name, "horn_Theta");
    EXPECT_EQ(edx_test::sizes(h, name), std::vector<int>{10});
    const auto got = edx_test::doubles(h, name, 10);
    EXPECT_EQ(got[7], 8.5);
    EXPECT_EQ(got[8], 9.5);
    EXPECT_EQ(got[9], 0.0);

    int record = 0;
    // The name is both input and output. When the class isn't registered, the incoming text
    // appears, trimmed, in the message; on success it is replaced by the generated name.
    name = "wanted  ";
    EXPECT_EQ(EDX_SETUP_VARIABLE(h, "horn", 102, 0, nullptr, record, name), -1);
    EXPECT_EQ(edx_last_message(), "Can't create wanted in EDI file");
    ASSERT_EQ(EDX_SETUP_VARIABLE(h, "horn", 85, 0, nullptr, record, name), 0);
    EXPECT_EQ(name, "horn_Field");
    // The record is a registry index starting at 1, not a class code, so it has to go through
    // edx_class_at.
    EXPECT_EQ(edx_class_at(record).code, 85);
    EXPECT_EQ(edx_test::class_of(h, name), "Field:Far");
    EXPECT_EQ(edx_test::attribute(h, name, "TimeDependency"), "+j \\omega t");
}

using TypedWriters = EdxTest;

// The box to write is given by sizes, counts and firsts, in that order, and is checked before the
// variable is created.
TEST_F(TypedWriters, ComplexArraysCheckTheirBoxes)
{
    const int h = create("t.edi");
    // The full array has 2 * 181 * 4 * 3 * 2 = 8688 elements, but the counts of 1 write a single
    // value at its first corner. The size of the variable comes from the sizes, not from the data.
    const std::array<int, 5> sizes{2, 181, 4, 3, 2}, ones{1, 1, 1, 1, 1};
    const edx_cplx value{1.5, -2.5};
    std::string name;
    ASSERT_EQ(EDX_NEW_DCOMPLEX_ARRAY(h, "horn", 86, 5, sizes.data(), ones.data(), ones.data(), &value, name), 0);
    EXPECT_EQ(name, "horn_E");
    EXPECT_EQ(edx_test::sizes(h, name), (std::vector<int>{2, 181, 4, 3, 2}));
    edx_cplx back;
    const int one = 1, five = 5;
    ASSERT_EQ(edi_get_dcomplex_array(&h, name.c_str(), &one, &five, ones.data(), ones.data(), &back, 6), 0);
    EXPECT_EQ(back, value);

    // Only the second dimension is wrong: 180 elements from 3 end at 3 + 180 - 1 = 182, one past
    // 181.
    const std::array<int, 5> firsts{1, 3, 1, 1, 1}, counts{1, 180, 1, 1, 1};
    std::vector<edx_cplx> many(180);
    EDX_CLEAR_MESSAGES();
    EXPECT_EQ(EDX_NEW_DCOMPLEX_ARRAY(h, "bad", 86, 5, sizes.data(), counts.data(), firsts.data(), many.data(), name),
              -1);
    EXPECT_EQ(edx_last_message(), "Illegal data for new dcomplex 5d array of class FieldComponents:E");
    EXPECT_FALSE(edx_test::exists(h, "bad_E"));

    // Six domain names are announced while the list has five, so the call is refused before it
    // would read past the list.
    const std::vector<std::string> five_names(5, "d");
    EXPECT_EQ(
        EDX_NEW_DCOMPLEX_ARRAY(h, "six", 86, 5, sizes.data(), ones.data(), ones.data(), &value, name, 6, &five_names),
        -1);
    EXPECT_FALSE(edx_test::exists(h, "six_E"));

    // Three values from 4 end at 4 + 3 - 1 = 6, past the size of 5. Two values end at 5 and just
    // fit.
    EXPECT_EQ(EDX_NEW_DCOMPLEX_SLICE(h, "sl", 97, 5, 3, 4, many.data(), name), -1);
    EXPECT_EQ(edx_last_message(), "Illegal data for new dcomplex vector of class Field:RadiationPattern");
    ASSERT_EQ(EDX_NEW_DCOMPLEX_SLICE(h, "sl", 97, 5, 2, 4, many.data(), name), 0);
    EXPECT_EQ(name, "sl_RadiationPattern");
}

TEST_F(TypedWriters, AxesArraysStringsAndReferences)
{
    const int h = create("t.edi");
    std::string name;
    // Both ends are included: (90 - 0) / (5 - 1) gives a step of 22.5.
    ASSERT_EQ(EDX_NEW_DOUBLE_AXIS(h, "horn", 12, 5, 0.0, 90.0, name), 0);
    EXPECT_EQ(edx_test::doubles(h, name, 5), (std::vector<double>{0, 22.5, 45, 67.5, 90}));
    // With one sample there is no step to compute, and the axis holds just the start value. Zero
    // samples are an error, and no variable is made.
    ASSERT_EQ(EDX_NEW_DOUBLE_AXIS(h, "one", 13, 1, 10.0, 20.0, name), 0);
    EXPECT_EQ(edx_test::doubles(h, name, 1), std::vector<double>{10});
    EXPECT_EQ(EDX_NEW_DOUBLE_AXIS(h, "none", 12, 0, 0.0, 1.0, name), -1);
    EXPECT_EQ(edx_last_message(), "Illegal data for new double vector of class Theta");
    EXPECT_FALSE(edx_test::exists(h, "none_Theta"));

    const std::vector<double> beams{10, 20, 30, 45, 90, 135};  // theta column, then phi column
    // Each column goes to its own component: 2 columns of 3 values. Reading component 2 gives the
    // phi column.
    ASSERT_EQ(EDX_NEW_DOUBLE_ARRAY(h, "horn", 41, 2, 3, beams.data(), name), 0);
    EXPECT_EQ(name, "horn_BeamPointing");
    EXPECT_EQ(edx_test::doubles(h, name, 3, 2), (std::vector<double>{45, 90, 135}));

    // Without strings of its own the call takes the fixed values of the class, here the first two.
    // Leaving out the count takes them all, and asking for four of three fails.
    ASSERT_EQ(EDX_NEW_STRING_LIST(h, "two", 52, name, 2), 0);
    EXPECT_EQ(edx_test::strings(h, name, 2), (std::vector<std::string>{"\\theta", "\\phi"}));
    ASSERT_EQ(EDX_NEW_STRING_LIST(h, "all", 54, name), 0);
    EXPECT_EQ(edx_test::sizes(h, name), std::vector<int>{3});
    EXPECT_EQ(edx_test::strings(h, name, 3), (std::vector<std::string>{"Az", "El", "R"}));
    EXPECT_EQ(EDX_NEW_STRING_LIST(h, "over", 54, name, 4), -1);
    // This class has no fixed values and none are passed, so the complaint is about missing data
    // rather than illegal data.
    EXPECT_EQ(EDX_NEW_STRING_LIST(h, "bare", 49, name), -1);
    EXPECT_EQ(edx_last_message(), "Missing data for new string vector of class ProjectionComponents");
    const std::vector<std::string> given{"a  ", "bb"};
    // Three strings from position 2 would end at 4 and fit the size, but only two are given.
    EXPECT_EQ(EDX_NEW_STRING_LIST(h, "given", 49, name, 4, 3, 2, &given), -1);
    EXPECT_EQ(edx_last_message(), "Illegal data for new string vector of class ProjectionComponents");
    // Two strings from position 3 fill the end of the vector; the positions before them read as
    // empty strings, and the padding of "a  " is removed.
    ASSERT_EQ(EDX_NEW_STRING_LIST(h, "given", 49, name, 4, 2, 3, &given), 0);
    EXPECT_EQ(edx_test::strings(h, name, 4), (std::vector<std::string>{"", "", "a", "bb"}));
    EXPECT_EQ(EDX_NEW_STRING_LIST(h, "x", 102, name), -1);

    // The references are stored as trimmed text in the given order. They needn't name existing
    // variables: no "third" was created in this file.
    ASSERT_EQ(EDX_NEW_REFERENCE_SET(h, "horn", 28, {"horn_Theta   ", "horn01_Phi ", "third  "}, 3, name), 0);
    EXPECT_EQ(name, "horn_ScanRange_2D");
    EXPECT_EQ(edx_test::references(h, name), (std::vector<std::string>{"horn_Theta", "horn01_Phi", "third"}));
}
