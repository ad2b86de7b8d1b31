// Tests of stored fields: the field container, the variables of a class in a file, the field check
// and the two readers, which must read back what the writers wrote.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "edx_test_util.h"

using namespace zoral;
using edx_test::EdxTest;

namespace {

// A frequency service over fixed frequency lists, object number -> frequencies in hertz.
void install_frequencies(const std::map<int, std::vector<double>>& objects)
{
    // Both callbacks copy the map, so the lists outlive the argument, which is a temporary in
    // SetUp. They stay installed in the shared service until TearDown resets it.
    edx_frequency_axis().count = [objects](int object, int& status) {
        const auto it = objects.find(object);
        // An unknown object gives status 1 and a count of 0. The refusal test relies on this with
        // object 7, which must fail before any variable is created.
        status = it == objects.end() ? 1 : 0;
        return it == objects.end() ? 0 : static_cast<int>(it->second.size());
    };
    edx_frequency_axis().put = [objects](int object, int handle, const std::string& name, int& status) {
        const auto it = objects.find(object);
        if (it == objects.end()) {
            status = 1;
            return;
        }
        // The frequencies go out as one double variable. Only a negative status from the writer
        // counts as failure and becomes 1; zero and positive results both become 0.
        EDX_NEW_DOUBLE_VARIABLE(handle, name, 2, it->second.data(), static_cast<int>(it->second.size()), status);
        status = status < 0 ? 1 : 0;
    };
}

// Builds the standard far field request. The quantity code decides the name of the value variable:
// 86 gives horn_E and 97 gives horn_RadiationPattern in the tests below.
field_class_info far_field(int quantity)
{
    field_class_info f;
    f.frequency_object = 1;
    f.scan_range_class = 28;
    f.polarisation_class = 52;
    f.quantity_class = quantity;
    // The trailing blanks are deliberate input: the expected names start with "horn_", so the
    // container has to trim the label before it appends anything.
    f.class_name = "horn      ";
    // A far field uses two axes, so the third code, range and count stay zero and add no domain.
    f.axis_codes = {12, 13, 0};
    f.axis_start = {0.0, 0.0, 0.0};
    f.axis_end = {180.0, 135.0, 0.0};
    // The end point is included: 181 points over 0 to 180 step by 1, and 4 points over 0 to 135
    // step by 45.
    f.axis_count = {181, 4, 0};
    f.far_field = true;
    return f;
}

// Builds a near field request on three axes. With frequency and components that makes five
// domains, or six once add_beams is applied, and this quantity also needs a name argument for the
// H values.
field_class_info near_field()
{
    field_class_info f;
    f.frequency_object = 1;
    f.scan_range_class = 32;
    f.polarisation_class = 50;
    f.quantity_class = 132;
    f.class_name = "horn";
    f.axis_codes = {7, 8, 9};
    // The third axis starts and ends at 0.5 with a count of one, so it is a single plane, yet it
    // still counts as a full dimension.
    f.axis_start = {-1.0, -1.0, 0.5};
    f.axis_end = {1.0, 1.0, 0.5};
    f.axis_count = {3, 3, 1};
    f.far_field = false;
    return f;
}

void add_beams(field_class_info& f)
{
    f.beam_pointing = true;
    f.beam_class = 41;
    f.beam_count = 3;
    // Stored by column: the first values of the three beams, then their second values, so beam 1
    // is (1, 10). The beam reader hands them back pair by pair as 1, 10, 2, 20, 3, 30.
    f.beam_directions = std::vector<double>{1, 2, 3, 10, 20, 30};
}

}  // namespace

class FieldContainer : public EdxTest {
protected:
    void SetUp() override
    {
        EdxTest::SetUp();
        // Object 1 is the one both request builders refer to, so each field in these tests has two
        // frequencies unless a test changes the object number.
        install_frequencies({{1, {1e10, 1.2e10}}});
    }
    void TearDown() override
    {
        // The service is shared state that outlives the fixture, so it is emptied here to keep
        // object 1 from leaking into later tests.
        edx_frequency_axis() = {};
        EdxTest::TearDown();
    }
};

TEST_F(FieldContainer, FarFieldNamesDomainsAndReuse)
{
    const int h = create("far.edi");
    EdxDomainList d;
    std::string e;
    int status = -1;
    // The domain list and the name of the value variable are outputs. Status starts at -1 so that
    // a call that never set it could not pass as success.
    EDX_NEW_FIELD_CONTAINER(h, far_field(86), d, e, status);
    ASSERT_EQ(status, 0) << edx_last_message();
    EXPECT_EQ(d.count, 4);
    EXPECT_EQ(d.names,
              (std::vector<std::string>{"horn_Frequency", "horn_Theta", "horn_Phi", "horn_ProjectionComponents"}));
    EXPECT_EQ(d.sizes, (std::vector<int>{2, 181, 4, 2}));
    // The range stops one short of the end, so the comparison covers the frequency and the two
    // angles and leaves out the class of the component domain.
    EXPECT_EQ(std::vector<int>(d.classes.begin(), d.classes.end() - 1), (std::vector<int>{4, 12, 13}));
    EXPECT_EQ(e, "horn_E");
    EXPECT_EQ(edx_test::sizes(h, "horn_E"), (std::vector<int>{2, 181, 4, 2}));
    EXPECT_EQ(edx_test::domains(h, "horn_E"), d.names);
    EXPECT_EQ(edx_test::class_of(h, "horn_Field"), "Field:Far");
    // The order of the references matters: axis, scan range and components come first, and the
    // value variable comes last.
    EXPECT_EQ(edx_test::references(h, "horn_Field"),
              (std::vector<std::string>{"horn_Frequency", "horn_ScanRange_2D", "horn_ProjectionComponents", "horn_E"}));
    EXPECT_EQ(edx_test::references(h, "horn_ScanRange_2D"), (std::vector<std::string>{"horn_Theta", "horn_Phi"}));
    EXPECT_EQ(edx_test::class_of(h, "horn_ScanRange_2D"), "ScanRange:ThetaPhi");
    EXPECT_EQ(edx_test::strings(h, "horn_ProjectionComponents", 2), (std::vector<std::string>{"\\theta", "\\phi"}));
    // The step is 180 / (181 - 1) = 1, so the value at index i must be i itself.
    const auto theta = edx_test::doubles(h, "horn_Theta", 181);
    for (int i = 0; i < 181; ++i)
        EXPECT_DOUBLE_EQ(theta[static_cast<std::size_t>(i)], i) << i;
    EXPECT_EQ(edx_test::doubles(h, "horn_Phi", 4), (std::vector<double>{0, 45, 90, 135}));
    EXPECT_EQ(edx_test::doubles(h, "horn_Frequency", 2), (std::vector<double>{1e10, 1.2e10}));
    // Starts away from zero, so reading (0, 0) shows that the call really delivered the initial
    // content of the new variable.
    edx_cplx first{9, 9};
    const std::array<int, 4> ones{1, 1, 1, 1};
    const int one = 1, four = 4;
    // Start and count are 1 in all four dimensions, which picks the single first element, as
    // indices are 1-based. The final 6 is the length of the name "horn_E".
    ASSERT_EQ(edi_get_dcomplex_array(&h, "horn_E", &one, &four, ones.data(), ones.data(), &first, 6), 0);
    EXPECT_EQ(first, edx_cplx(0, 0));

    // A second field with the same label numbers its variables and reuses the frequency axis.
    EdxDomainList d2;
    EDX_NEW_FIELD_CONTAINER(h, far_field(86), d2, e, status);
    ASSERT_EQ(status, 0) << edx_last_message();
    EXPECT_EQ(d2.names[0], "horn_Frequency");
    EXPECT_EQ(d2.names[1], "horn01_Theta");
    EXPECT_EQ(e, "horn01_E");
    EXPECT_EQ(
        edx_test::references(h, "horn01_Field"),
        (std::vector<std::string>{"horn_Frequency", "horn01_ScanRange_2D", "horn01_ProjectionComponents", "horn01_E"}));
}

TEST_F(FieldContainer, StoredLayoutInTheFile)
{
    const int h = create("far.edi");
    EdxDomainList d;
    std::string e;
    int status = -1;
    EDX_NEW_FIELD_CONTAINER(h, far_field(86), d, e, status);
    ASSERT_EQ(status, 0);
    // The file is closed before its text is read, so that what is inspected is the finished file.
    ASSERT_EQ(close(h), 0);
    const std::string xml = edx_test::slurp(path("far.edi"));
    // The file stores the slowest dimension first: the caller's order reversed.
    EXPECT_NE(xml.find("<Sizes> 2 4 181 2</Sizes>"), std::string::npos);
    // Each search starts at the previous hit, so all three succeed only if components, phi and
    // frequency appear in that order. A miss carries on, because a search starting from npos also
    // returns npos.
    const std::size_t p = xml.find("horn_ProjectionComponents\"/>");
    const std::size_t t = xml.find("horn_Phi\"/>", p);
    const std::size_t f = xml.find("horn_Frequency\"/>", t);
    EXPECT_TRUE(p != std::string::npos && t != std::string::npos && f != std::string::npos) << xml.substr(0, 3000);
    EXPECT_NE(xml.find("Class=\"Field:Far\""), std::string::npos);
}

TEST_F(FieldContainer, BeamsNearFieldsAndBothComponents)
{
    const int h = create("near.edi");
    field_class_info far = far_field(97);
    add_beams(far);
    EdxDomainList d;
    std::string e, hname;
    int status = -1;
    EDX_NEW_FIELD_CONTAINER(h, far, d, e, status);
    ASSERT_EQ(status, 0) << edx_last_message();
    EXPECT_EQ(d.count, 5);
    // The beam domain goes between the last angle and the components, which moves the components
    // to index 4.
    EXPECT_EQ(d.names[3], "horn_BeamPointing");
    EXPECT_EQ(d.sizes[3], 3);
    EXPECT_EQ(d.classes[3], 41);
    EXPECT_EQ(e, "horn_RadiationPattern");
    // The last argument selects the second column, so the result is the second value of each beam.
    EXPECT_EQ(edx_test::doubles(h, "horn_BeamPointing", 3, 2), (std::vector<double>{10, 20, 30}));

    EdxDomainList n;
    // The extra pointer receives the name of the H variable. This request is for both components,
    // and without the pointer it is refused, as the refusal test shows.
    EDX_NEW_FIELD_CONTAINER(h, near_field(), n, e, status, &hname);
    ASSERT_EQ(status, 0) << edx_last_message();
    EXPECT_EQ(n.count, 5);
    EXPECT_EQ(e, "horn_E");  // each name is made free on its own: the far field had no horn_E
    EXPECT_EQ(hname, "horn_H");
    EXPECT_EQ(edx_test::sizes(h, hname).size(), 5u);
    EXPECT_EQ(edx_test::class_of(h, "horn01_Field"), "Field:Near");
    // Numbering differs within one container: horn_ProjectionComponents is taken by the far field
    // and becomes horn01, while horn_ScanRange_3D is still free because the far field made a 2D
    // one.
    EXPECT_EQ(edx_test::references(h, "horn01_Field"),
              (std::vector<std::string>{"horn_Frequency", "horn_ScanRange_3D", "horn01_ProjectionComponents", "horn_E",
                                        "horn_H"}));
    EXPECT_EQ(edx_test::strings(h, "horn01_ProjectionComponents", 3), (std::vector<std::string>{"x", "y", "z"}));

    field_class_info nb = near_field();
    add_beams(nb);
    EdxDomainList nbd;
    EDX_NEW_FIELD_CONTAINER(h, nb, nbd, e, status, &hname);
    ASSERT_EQ(status, 0) << edx_last_message();
    // Frequency, three axes, beams and components make six dimensions.
    EXPECT_EQ(edx_test::sizes(h, hname).size(), 6u);
    const auto refs = edx_test::references(h, "horn02_Field");
    ASSERT_EQ(refs.size(), 6u);
    EXPECT_EQ(refs[2], "horn01_BeamPointing");
}

TEST_F(FieldContainer, Refusals)
{
    const int h = create("bad.edi");
    std::string e, hname;
    int status = 0;
    struct Case {
        field_class_info info;
        // The number of domains the caller can take. It goes into the list before the call, and
        // the count that comes back must not exceed it.
        int room;
        bool give_h;
        std::string message;
        bool writes;  // variables were created before the failure
    };
    // From here on, valid requests are each spoiled in one respect, so that every refusal has a
    // single cause.
    field_class_info pattern_near = near_field();
    pattern_near.quantity_class = 97;
    field_class_info no_beams = far_field(86);
    add_beams(no_beams);
    no_beams.beam_directions.reset();
    field_class_info near_beams = near_field();
    add_beams(near_beams);
    field_class_info no_freq = far_field(86);
    no_freq.frequency_object = 7;
    // The first three cases give one place too few: a far field needs 4, a near field 5 and a near
    // field with beams 6. Room and frequency problems are found before anything is created; the
    // other refusals come after variables exist.
    const std::vector<Case> cases = {
        {far_field(86), 3, false, "DOMAIN buffer too small!", false},
        {near_field(), 4, true, "DOMAIN buffer too small!", false},
        {near_beams, 5, true, "DOMAIN buffer too small!", false},
        {near_field(), 6, false, "Missing argument for H-field component name", true},
        {pattern_near, 6, true, "EDI RadiationPattern only if far field: Creation/updating of EDI var. failed!", true},
        {no_beams, 6, false, "Missing beam directions", true},
        {no_freq, 6, false, "Frequency: Creation/updating of EDI var. failed!", false},
    };
    for (const Case& c : cases) {
        // A leftover message must not survive: after the refusal there is exactly one message, the
        // new one.
        EDX_PUSH_MESSAGE("older message");
        int before = 0, longest = 0;
        // Null name and class buffers make this a pure count of the variables in the file.
        edi_list_variables(&h, &before, nullptr, nullptr, &longest, 0);
        EdxDomainList d;
        d.room = c.room;
        EDX_NEW_FIELD_CONTAINER(h, c.info, d, e, status, c.give_h ? &hname : nullptr);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(edx_message_count(), 1);
        // The expected text is cut to 80 characters before the comparison, so a longer one would
        // be matched by its first 80.
        EXPECT_EQ(edx_last_message(), c.message.substr(0, 80));
        int after = 0;
        edi_list_variables(&h, &after, nullptr, nullptr, &longest, 0);
        // A late refusal does not take back what was created. The cases share one file and earlier
        // leftovers remain in it, so only the growth during this call is compared.
        EXPECT_EQ(after > before, c.writes) << c.message;
        EXPECT_LE(d.count, c.room);
    }
}

// ---- Variables of a class, the field check --------------------------------------------------------

using ClassVariables = EdxTest;

TEST_F(ClassVariables, FoundByClassOrName)
{
    const int h = create("v.edi");
    const int rank = 0;
    // Creates a scalar variable and gives it a class. The library takes names with explicit
    // lengths, which is why each size is passed at the end.
    auto make = [h, rank](const std::string& name, const std::string& cls) {
        edi_create_variable(&h, name.data(), &rank, nullptr, static_cast<int>(name.size()));
        edi_set_class(&h, name.data(), cls.data(), static_cast<int>(name.size()), static_cast<int>(cls.size()));
    };
    make("f1", "Field:Far");
    // Upper case on purpose: a class is matched without regard to case, so f2 must be found along
    // with f1.
    make("f2", "FIELD:FAR");
    make("Field:Near", "Other");
    int count = -1;
    // The old entry must be gone after the call, as the list is replaced and not extended.
    std::vector<std::string> names{"stale"};
    ASSERT_EQ(EDX_GET_CLASS_VARIABLES(h, 85, count, names, ""), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"f1", "f2"}));
    ASSERT_EQ(EDX_GET_CLASS_VARIABLES(h, 85, count, names, "f2"), 0);
    EXPECT_EQ(names, std::vector<std::string>{"f2"});
    // Unlike classes, variable names are matched exactly, so "F2" does not find f2. Finding
    // nothing is a success with count 0 and an empty list, not an error.
    for (const char* other : {"F2", "f3"}) {
        ASSERT_EQ(EDX_GET_CLASS_VARIABLES(h, 85, count, names, other), 0);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(names.empty());
    }
    // The variable has the class "Other" but bears the name of the wanted class. That is enough to
    // find it, and the name given as filter does not exclude it.
    ASSERT_EQ(EDX_GET_CLASS_VARIABLES(h, 84, count, names, "anything"), 0);  // found by its name
    EXPECT_EQ(names, std::vector<std::string>{"Field:Near"});
    ASSERT_EQ(EDX_GET_CLASS_VARIABLES(h, 97, count, names, ""), 0);
    EXPECT_EQ(count, 0);

    // One matching variable with a name beyond the limit fails the whole query, although f1 and f2
    // would still match.
    make(std::string(133, 'n'), "Field:Far");
    EXPECT_EQ(EDX_GET_CLASS_VARIABLES(h, 85, count, names, ""), -1);
    // The handle is printed right-aligned in four places after a blank. The padding is computed as
    // 4 minus the digits, so this expression needs a handle of at most four digits.
    EXPECT_EQ(edx_last_message(), "EDI FILE_ID" + std::string(4 - std::to_string(h).size(), ' ') + " " +
                                      std::to_string(h) + ": Var name longer that EDX_NAME_LENGTH");

    // The class code of a variable, or of a name that is itself a class.
    make("sr", "ScanRange:ThetaPhi");
    make("odd", "NotInTheVocabulary");
    make("long", std::string(133, 'c'));
    // Columns are name, result and code. "Frequency" and "Unit" are not variables here, so the
    // name itself is looked up as a class. A class outside the vocabulary gives -1 and an overlong
    // one gives 1, both with code 0; "Unit" also gives -1, but with its code set.
    const std::vector<std::tuple<std::string, int, int>> codes = {
        {"sr", 0, 28}, {"Frequency", 0, 4}, {"odd", -1, 0}, {"long", 1, 0}, {"Unit", -1, 2}};
    for (const auto& [var, result, code] : codes) {
        // A value no case expects, so a code the call left untouched would show up.
        int got = -7;
        EXPECT_EQ(EDX_VARIABLE_CLASS_CODE(h, var, got), result) << var;
        EXPECT_EQ(got, code) << var;
    }

    EXPECT_EQ(EDX_GET_CLASS_VARIABLES(3, 85, count, names, ""), -1);
    EXPECT_EQ(edx_last_message(), "EDI FILE_ID    3: Attempt to get var list failed");
    // This handle is 7340032, too wide for the four places, so the message shows asterisks instead
    // of digits.
    EXPECT_EQ(EDX_GET_CLASS_VARIABLES(1048576 * 7, 85, count, names, ""), -1);
    EXPECT_EQ(edx_last_message(), "EDI FILE_ID ****: Attempt to get var list failed");
    // Several failures have occurred by now, yet one message is left, because a new failure
    // replaces the older text.
    EXPECT_EQ(edx_message_count(), 1);
}

// ---- Field files for the check and the readers --------------------------------------------------------

namespace {

// The value stored at (frequency, theta, phi, [beam], component), all 1-based.
edx_cplx stored_value(int f, int t, int p, int b, int c) { return {f * 1000.0 + t * 10.0 + p + 0.5 * b, c * 1.0}; }

}  // namespace

class FieldFiles : public FieldContainer {
protected:
    // A far field of radiation-pattern values, 2 frequencies x 5 theta x 4 phi [x beams] x 2
    // components, filled with stored_value; returns the open handle.
    int write_far(const std::string& file, bool beams, std::string& pattern)
    {
        const int h = create(file);
        field_class_info info = far_field(97);
        // A small grid keeps the value check cheap: theta runs 0, 10, 20, 30, 40 and phi keeps its
        // step of 45.
        info.axis_count = {5, 4, 0};
        info.axis_end = {40.0, 135.0, 0.0};
        if (beams)
            add_beams(info);
        EdxDomainList d;
        int status = 0;
        EDX_NEW_FIELD_CONTAINER(h, info, d, pattern, status);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and this
        // function returns the handle.
        EXPECT_EQ(status, 0) << edx_last_message();
        const int nb = beams ? 3 : 1;
        // Filled with frequency running fastest and components slowest, matching the order of
        // d.sizes. That gives 2 x 5 x 4 x 2 = 80 values, or 240 with three beams.
        std::vector<edx_cplx> values;
        for (int c = 1; c <= 2; ++c)
            for (int b = 1; b <= nb; ++b)
                for (int p = 1; p <= 4; ++p)
                    for (int t = 1; t <= 5; ++t)
                        for (int f = 1; f <= 2; ++f)
                            values.push_back(stored_value(f, t, p, beams ? b : 0, c));
        // Starting at 1 everywhere with the full sizes as counts writes the whole variable in one
        // call.
        const std::vector<int> first(static_cast<std::size_t>(d.count), 1);
        const int one = 1;
        EXPECT_EQ(edi_put_dcomplex_array(&h, pattern.c_str(), &one, &d.count, first.data(), d.sizes.data(),
                                         values.data(), static_cast<int>(pattern.size())),
                  0);
        return h;
    }
    void set_class(int h, const std::string& var, const std::string& cls)
    {
        // A failure here leaves only this helper; the calling test goes on, as is usual for fatal
        // assertions in a subroutine.
        ASSERT_EQ(edi_set_class(&h, var.data(), cls.data(), static_cast<int>(var.size()), static_cast<int>(cls.size())),
                  0);
    }
};

using FieldCheck = FieldFiles;

TEST_F(FieldCheck, AcceptsTheFieldsTheWritersWrite)
{
    std::string pattern;
    const int h = write_far("far.edi", false, pattern);
    EdxFieldCheck f;
    ASSERT_EQ(EDX_CHECK_FIELD_VARIABLE(h, f, {true, true, true}), 0) << edx_last_message();
    EXPECT_TRUE(f.far_field);
    EXPECT_EQ(f.field_name, "horn_Field");
    EXPECT_EQ(f.field_class, 85);
    EXPECT_EQ(f.scan_range, 28);
    EXPECT_EQ(f.components_name, pattern);
    EXPECT_EQ(f.components_class, 97);
    EXPECT_EQ(f.component_count, 2);
    EXPECT_EQ(f.rank, 4);
    EXPECT_EQ(f.sizes, (std::vector<int>{2, 5, 4, 2}));
    EXPECT_EQ(f.domain_classes, (std::vector<int>{4, 12, 13, 52}));
    EXPECT_EQ(f.polarisation, 52);
    EXPECT_FALSE(f.beam_pointing);
    EXPECT_TRUE(f.double_complex);

    // A near field in the same file: the far field is taken, the near one when asked by name.
    EdxDomainList d;
    std::string e, hn;
    int status = 0;
    EDX_NEW_FIELD_CONTAINER(h, near_field(), d, e, status, &hn);
    ASSERT_EQ(status, 0);
    EdxFieldCheck any;
    ASSERT_EQ(EDX_CHECK_FIELD_VARIABLE(h, any), 0);
    EXPECT_EQ(any.field_name, "horn_Field");
    EdxFieldCheck near;
    // The field name is both input and output: left empty, the check picks the field and reports
    // its name; filled in, it restricts the search to that field.
    near.field_name = "horn01_Field";
    ASSERT_EQ(EDX_CHECK_FIELD_VARIABLE(h, near, {false, true, true}), 0) << edx_last_message();
    EXPECT_FALSE(near.far_field);
    EXPECT_EQ(near.field_class, 84);
    EXPECT_EQ(near.components_name, "horn_E");
    EXPECT_EQ(near.component_count, 3);
    EXPECT_EQ(near.rank, 5);
    EXPECT_EQ(near.scan_range, 32);

    EdxFieldCheck beams;
    std::string p2;
    const int hb = write_far("beams.edi", true, p2);
    ASSERT_EQ(EDX_CHECK_FIELD_VARIABLE(hb, beams, {false, true, false}), 0) << edx_last_message();
    EXPECT_TRUE(beams.beam_pointing);
    EXPECT_EQ(beams.rank, 5);
}

TEST_F(FieldCheck, RefusalsLeaveOneMessage)
{
    struct Case {
        std::string name;
        // Damages one thing in a fresh, valid file, or changes the request itself, so the message
        // can only come from that change.
        std::function<void(int h, EdxFieldCheck& f, EdxCheckWants& w)> spoil;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no such field", [](int, EdxFieldCheck& f, EdxCheckWants&) { f.field_name = "g"; }, -1,
         "No field found in EDI file"},
        {"missing attribute",
         [](int h, EdxFieldCheck&, EdxCheckWants&) {
             // Lengths go with the texts: 14 for "TimeDependency" and 10 for "horn_Field".
             const int one = 1, len = 14;
             edi_delete_attributes(&h, "horn_Field", &one, "TimeDependency", &len, 10, 14);
         },
         -1, "Missing attribute TimeDependency in EDI varaible horn_Field!"},
        {"other time convention",
         [](int h, EdxFieldCheck&, EdxCheckWants&) {
             const int one = 1, len = 14;
             edi_delete_attributes(&h, "horn_Field", &one, "TimeDependency", &len, 10, 14);
             edi_add_attribute(&h, "horn_Field", "TimeDependency", "-i omega t", 10, 14, 10);
         },
         -1, "KAVRO fields can't handle value of attribute TimeDependency"},
        {"missing reference",
         [](int h, EdxFieldCheck&, EdxCheckWants&) {
             // Removes the variable while horn_Field still refers to it, so the check meets a
             // reference that leads nowhere.
             const int one = 1, len = 25;
             edi_delete_entries(&h, &one, "horn_ProjectionComponents", &len, 25);
         },
         -1, "Missing EDI var horn_ProjectionComponents"},
        {"unknown class first",
         [this](int h, EdxFieldCheck&, EdxCheckWants&) { set_class(h, "horn_Frequency", "Mystery"); }, -1,
         "Field component class not handled by EDX utility!"},
        {"near-field scan range",
         [this](int h, EdxFieldCheck&, EdxCheckWants&) { set_class(h, "horn_ScanRange_2D", "ScanRange:XYZ"); }, -1,
         "Field_storage can't handle selected scan_range"},
        {"far rank 4 as near",
         [this](int h, EdxFieldCheck&, EdxCheckWants&) {
             // Both classes are changed so that the file describes a near E field. Its four
             // dimensions then fall below the five or six accepted.
             set_class(h, "horn_Field", "Field:Near");
             set_class(h, "horn_RadiationPattern", "FieldComponents:E");
         },
         -1, "KAVRO's EDI implementation only accepts  near field EDI variable of rank 5 or 6"},
        {"no polarisation",
         [this](int h, EdxFieldCheck&, EdxCheckWants&) { set_class(h, "horn_ProjectionComponents", "Theta"); }, -1,
         "Can't determine polarisation type"},
        {"unknown domain class", [this](int h, EdxFieldCheck&, EdxCheckWants&) { set_class(h, "horn_Phi", "Unit"); },
         -1, "Domain class in EDI file. unknown to KAVRO EDX"},
        {"small room", [](int, EdxFieldCheck& f, EdxCheckWants&) { f.rank = 3; }, 1,
         "Provided arrays too small for EDI query."},
    };
    // Each case gets its own file, c0.edi, c1.edi and so on, so damage never carries over to the
    // next case.
    int k = 0;
    for (const Case& c : cases) {
        std::string pattern;
        const int h = write_far("c" + std::to_string(k++) + ".edi", false, pattern);
        EdxFieldCheck f;
        EdxCheckWants wants{true, true, true};
        c.spoil(h, f, wants);
        // Pushed after the damage is done, so it is older than the check and must be gone
        // afterwards.
        EDX_PUSH_MESSAGE("older");
        // The case with small room sets rank to 3 before the call: on input rank is the room for
        // dimensions, and four do not fit. That refusal gives 1, the others -1.
        EXPECT_EQ(EDX_CHECK_FIELD_VARIABLE(h, f, wants), c.status) << c.name;
        EXPECT_EQ(edx_message_count(), 1) << c.name;
        EXPECT_EQ(edx_last_message(), c.message.substr(0, 80)) << c.name;
        if (c.name == "near-field scan range")
            EXPECT_EQ(f.scan_range, 0);
        // The same damaged file passes once the first want is off, so the missing polarisation is
        // an error only for a caller who asks for it.
        if (c.name == "no polarisation")
            EXPECT_EQ(EDX_CHECK_FIELD_VARIABLE(h, f, {false, true, true}), 0);
    }

    // A far field of rank 6: a near field with beams whose values are declared a radiation pattern.
    const int h = create("rank6.edi");
    field_class_info nb = near_field();
    add_beams(nb);
    EdxDomainList d;
    std::string e, hn;
    int status = 0;
    EDX_NEW_FIELD_CONTAINER(h, nb, d, e, status, &hn);
    ASSERT_EQ(status, 0);
    // The stored layout stays at six dimensions; only the class names now claim a far field, for
    // which at most five are accepted.
    set_class(h, "horn_Field", "Field:Far");
    set_class(h, "horn_E", "Field:RadiationPattern");
    EdxFieldCheck f;
    EXPECT_EQ(EDX_CHECK_FIELD_VARIABLE(h, f), -1);
    EXPECT_EQ(edx_last_message(), "KAVRO's EDI implementation only accepts far field EDI variable of rank 4 or 5");
}

// ---- Readers -------------------------------------------------------------------------------------------

using FieldReaders = FieldFiles;

TEST_F(FieldReaders, FarFieldReadsBackWhatWasWritten)
{
    std::string pattern;
    // The handle is closed first, since the reader opens the file by its path.
    close(write_far("far.edi", false, pattern));
    EdxReadFieldArgs a;
    std::vector<std::string> user_text{"stale"};
    a.file_name_text = path("far.edi");
    a.user_text = &user_text;
    // One argument block serves a whole session: action 0 opens and describes the file, 1 reads
    // values and 2 closes. The block is reused between the calls below.
    a.action = 0;
    EDX_READ_FIELD(a);
    ASSERT_EQ(a.status, 0) << edx_last_message();
    EXPECT_EQ(a.axis_codes, (std::array<int, 6>{4, 12, 13, 52, 0, 0}));
    // After an open this holds the number of frequencies; before a read the caller puts the
    // 1-based index of the wanted one there.
    EXPECT_EQ(a.frequency, 2);
    EXPECT_EQ(a.frequencies, (std::vector<double>{1e10, 1.2e10}));
    EXPECT_EQ(a.axis1, (std::vector<double>{0, 10, 20, 30, 40}));
    EXPECT_EQ(a.axis2, (std::vector<double>{0, 45, 90, 135}));
    EXPECT_EQ(a.info.axis_points, (std::array<int, 2>{5, 4}));
    EXPECT_EQ(a.info.scan_range_class, 28);
    EXPECT_EQ(a.info.components_class, 97);
    EXPECT_EQ(a.info.polarisation_class, 52);
    EXPECT_TRUE(user_text.empty());

    for (int freq : {2, 1}) {  // the second read reuses the layout of the first
        a.action = 1;
        a.frequency = freq;
        // The wanted order of dimensions, fastest first. Frequency is fixed by its index and
        // disappears from the result, which leaves 2 components x 5 x 4.
        a.order = {52, 12, 13, 4};
        EDX_READ_FIELD(a);
        ASSERT_EQ(a.status, 0) << edx_last_message();
        ASSERT_EQ(a.values.extents, (std::vector<int>{2, 5, 4}));
        for (int p = 1; p <= 4; ++p)
            for (int t = 1; t <= 5; ++t)
                for (int c = 1; c <= 2; ++c)
                    ASSERT_EQ(a.values.values[static_cast<std::size_t>((c - 1) + 2 * ((t - 1) + 5 * (p - 1)))],
                              stored_value(freq, t, p, 0, c));
    }
    // One past the two stored frequencies, so the index check must refuse it. The close that
    // follows still succeeds.
    a.frequency = 3;
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(edx_last_message(), "Requested frequency out of range");
    a.action = 2;
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, 0);
}

TEST_F(FieldReaders, FarFieldReaderRefusals)
{
    std::string pattern;
    close(write_far("beams.edi", true, pattern));
    {
        const int h = create("near.edi");
        EdxDomainList d;
        std::string e, hn;
        int status = 0;
        EDX_NEW_FIELD_CONTAINER(h, near_field(), d, e, status, &hn);
        close(h);
    }
    EdxReadFieldArgs a;
    a.action = 3;
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(edx_last_message(), "EDX_READ_FIELD - illegal action");

    a.action = 0;
    EDX_READ_FIELD(a);
    EXPECT_EQ(edx_last_message(), "EDX_READ_FIELD - missing file name");
    // A file name that is given but blank is refused even though the text variant holds a valid
    // path, so the text is not used as a fallback here.
    a.file_name = "   ";
    a.file_name_text = path("beams.edi");
    EDX_READ_FIELD(a);
    EXPECT_EQ(edx_last_message(), "EDX_READ_FIELD - missing file name");

    // Cleared first, because a file that cannot be opened gives status -1 and no message, and the
    // count of 0 below depends on a clean start.
    EDX_CLEAR_MESSAGES();
    a.file_name = path("absent.edi");
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, -1);
    EXPECT_EQ(edx_message_count(), 0);

    // Counts the occupied slots of the library's table of open files, to detect handles left
    // behind.
    auto open_files = [] {
        int n = 0;
        for (EDI::File* f : EDI::fileTable())
            n += f != nullptr;
        return n;
    };
    a.file_name = path("beams.edi");
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(edx_last_message(), "Beampointing not allowed for this field file");
    EXPECT_EQ(open_files(), 0);  // a failed open keeps no file open
    a.file_name = path("near.edi");
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(edx_last_message(), "The field must depend on freq, theta and phi");
    EXPECT_EQ(open_files(), 0);
    // Closing with nothing open is accepted, so a caller may close after a failed open without
    // checking.
    a.action = 2;
    EDX_READ_FIELD(a);
    EXPECT_EQ(a.status, 0);
}

TEST_F(FieldReaders, BeamReaderReadsOneFrequencyAndBeam)
{
    std::string pattern;
    close(write_far("beams.edi", true, pattern));
    EdxReadFieldBeamArgs a;
    a.file_name = path("beams.edi");
    a.action = 0;
    EDX_READ_FIELD_BEAM(a);
    ASSERT_EQ(a.status, 0) << edx_last_message();
    // An open reports counts, here 2 frequencies and 3 beams. The same two members carry the
    // chosen indices in a read.
    EXPECT_EQ(a.frequency, 2);
    EXPECT_EQ(a.beam, 3);
    EXPECT_EQ(a.axis_codes, (std::array<int, 6>{4, 12, 13, 41, 52, 0}));
    ASSERT_TRUE(a.info.beam_directions);
    EXPECT_EQ(*a.info.beam_directions, (std::vector<double>{1, 10, 2, 20, 3, 30}));
    EXPECT_TRUE(a.info.beam_pointing);
    EXPECT_EQ(a.info.rank, 5);

    a.action = 1;
    a.frequency = 2;
    a.beam = 3;
    // Frequency and beam are put last. This reader keeps them as dimensions of extent 1, where the
    // other reader drops the frequency, so the index formula below stays the same.
    a.order = {52, 12, 13, 4, 41, 0};
    EDX_READ_FIELD_BEAM(a);
    ASSERT_EQ(a.status, 0) << edx_last_message();
    ASSERT_EQ(a.values.extents, (std::vector<int>{2, 5, 4, 1, 1}));
    for (int p = 1; p <= 4; ++p)
        for (int t = 1; t <= 5; ++t)
            for (int c = 1; c <= 2; ++c)
                ASSERT_EQ(a.values.values[static_cast<std::size_t>((c - 1) + 2 * ((t - 1) + 5 * (p - 1)))],
                          stored_value(2, t, p, 3, c));

    a.beam = 4;
    EDX_READ_FIELD_BEAM(a);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(edx_last_message(), "Requested beam index out of range");
    // A valid beam again, but the refusal before it has ended the session, so the read reports
    // that no file is open. A new open would be needed.
    a.beam = 1;
    EDX_READ_FIELD_BEAM(a);
    EXPECT_EQ(edx_last_message(), "Attempt to get data from EDI file that couldn't be opened!");
    a.action = 2;
    EDX_READ_FIELD_BEAM(a);
    EXPECT_EQ(a.status, 0);
}

TEST_F(FieldReaders, BeamReaderWithoutBeamsAndItsRefusals)
{
    std::string pattern;
    close(write_far("far.edi", false, pattern));
    EdxReadFieldBeamArgs a;
    // No action is set before this call: the default of the argument block opens the file.
    a.file_name = path("far.edi");
    EDX_READ_FIELD_BEAM(a);
    ASSERT_EQ(a.status, 0) << edx_last_message();
    EXPECT_EQ(a.beam, 0);
    a.action = 1;
    a.frequency = 1;
    a.beam = 99;  // not looked at without beam pointing
    // Components come second here, after a frequency dimension of extent 1; the trailing zeros are
    // unused places.
    a.order = {4, 52, 12, 13, 0, 0};
    EDX_READ_FIELD_BEAM(a);
    ASSERT_EQ(a.status, 0) << edx_last_message();
    ASSERT_EQ(a.values.extents, (std::vector<int>{1, 2, 5, 4}));
    // The index is (c - 1) + 2 * (t - 1), with c = 2 and t = 5, so 9. The expected value is 1000 +
    // 50 + 1 = 1051 with imaginary part 2.
    EXPECT_EQ(a.values.values[1 + 2 * 4], stored_value(1, 5, 1, 0, 2));
    a.action = 2;
    EDX_READ_FIELD_BEAM(a);

    {
        const int h = create("near.edi");
        EdxDomainList d;
        std::string e, hn;
        int status = 0;
        EDX_NEW_FIELD_CONTAINER(h, near_field(), d, e, status, &hn);
        close(h);
    }
    EdxReadFieldBeamArgs b;
    // A read without an open before it must be refused, and the close after it must still succeed.
    b.action = 1;
    EDX_READ_FIELD_BEAM(b);
    EXPECT_EQ(edx_last_message(), "Attempt to get data from EDI file that couldn't be opened!");
    b.action = 2;
    EDX_READ_FIELD_BEAM(b);
    EXPECT_EQ(b.status, 0);
    b.action = 0;
    b.file_name = path("near.edi");
    EDX_READ_FIELD_BEAM(b);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(edx_last_message(), "Illegal domain variable for field");
    // A far field whose values are declared double, not double complex, is refused at the open.
    {
        std::string real_pattern;
        const int h = write_far("real.edi", false, real_pattern);
        // The name length of 0 passes no component name; the declared number type is what this
        // call is meant to change.
        const int one = 1, type_double = 8, no_name = 0;
        ASSERT_EQ(edi_set_components(&h, real_pattern.data(), &one, " ", &no_name, &type_double,
                                     static_cast<int>(real_pattern.size()), 1),
                  0);
        close(h);
    }
    b.file_name = path("real.edi");
    EDX_READ_FIELD_BEAM(b);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(edx_last_message(), "Field must be rank 4,5 or 6 of type double complex");
    b.file_name = path("absent.edi");
    EDX_READ_FIELD_BEAM(b);
    EXPECT_EQ(edx_last_message(), "Can't open field data (EDI) file!");
    int open_files = 0;
    for (EDI::File* f : EDI::fileTable())
        open_files += f != nullptr;
    EXPECT_EQ(open_files, 0);
}

// A field file with a damaged value block (a number deleted from a data line) is refused at the
// open by both readers, which then hold no file open: no field comes back with values the file does
// not hold. The library's text names the line and the variable.
TEST_F(FieldReaders, BothReadersRefuseAFieldFileWithADamagedValueBlock)
{
    std::string pattern;
    close(write_far("far.edi", false, pattern));
    std::string text = zoral_test::slurp(path("far.edi"));
    const std::size_t data = text.find("        <Value>\n", text.find("<Data>"));
    ASSERT_NE(data, std::string::npos);
    // The offset 16 is the length of the searched text: eight blanks, the tag and the newline. So
    // line is the start of the first data line, and second is the blank before its second number.
    const std::size_t line = data + 16, second = text.find(' ', line + 1);
    // Takes out that blank and the number after it, the imaginary part of the first value. Of 160
    // numbers 159 remain, which makes 79 pairs and a lone real part.
    text.erase(second, text.find(' ', second + 1) - second);
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the readers open it.
    std::ofstream(path("far.edi"), std::ios::binary | std::ios::trunc) << text;
    // Counts the newlines before the damaged line and adds one. The offset is still valid because
    // the erased text lies after it.
    const auto line_number = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(line), '\n') + 1;
    const std::string reason = "XML I/O error at line " + std::to_string(line_number) + ", column 2: variable " +
                               pattern +
                               ": 79 values and a real part where its sizes (2 4 5 2) declare 80; this is the one "
                               "line of them that does not hold 2 values";

    EDX_CLEAR_MESSAGES();
    EdxReadFieldArgs a;
    a.file_name = path("far.edi");
    a.action = 0;
    EDX_READ_FIELD(a);
    // The two readers report the same failure differently: this one gives -1 and no message, the
    // beam reader gives 1 and a general message. The exact reason comes from the library's open
    // error text in both cases.
    EXPECT_EQ(a.status, -1);
    EXPECT_EQ(edx_message_count(), 0);
    EXPECT_EQ(edi_open_error_string(), reason);

    EdxReadFieldBeamArgs b;
    b.file_name = path("far.edi");
    b.action = 0;
    EDX_READ_FIELD_BEAM(b);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(edx_last_message(), "Can't open field data (EDI) file!");
    EXPECT_EQ(edi_open_error_string(), reason);
    for (EDI::File* f : EDI::fileTable())
        EXPECT_EQ(f, nullptr);
}
