// mirrors_test.cpp — the mirror classes: defaults, limits, descriptors and attribute paths, and
// their members against the class definitions that zoral-analysis loads.
#include "MirrorFactory.h"
#include "TError.h"
#include "gui_peer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using zoral::mirrors::GeneratedObject;

namespace {

// Makes a mirror without a twin in the analysis program (the argument 2), so these tests need no
// channel. The result is null when the factory does not know the type or the object is not a
// GeneratedObject, because the cast passes a null pointer on.
std::shared_ptr<GeneratedObject> make(const std::string& type, const std::string& name = "x")
{
    return std::dynamic_pointer_cast<GeneratedObject>(zoral::mirrors::createMirror(type, name, 2));
}

// A text as it travels: its length, then its bytes.
std::string textBytes(const std::string& text)
{
    zoral::values::Buffer b;
    zoral::values::encodeText(text, b);
    return std::string(b.begin(), b.end());
}

// ---- the class-definition file, as far as member names go ----------------------------------------

struct IdlMember {
    // kind starts as the word in the file and is replaced by a fuller form such as "sequence of
    // unit" or "table of 2". children holds the members of a struct or the columns of a table and
    // is empty for the other kinds.
    std::string name, kind;
    std::vector<IdlMember> children;
};

// Reads the definition file line by line with one shared position, m_at. Each helper must consume
// exactly the lines that belong to its construct; one line too many or too few would shift all
// that follows. Since the position is not reset, classes() gives the full result once per reader.
class IdlReader {
public:
    // A file that cannot be opened leaves no lines, and classes() then returns an empty map. The
    // test checks the number of classes before it uses them.
    explicit IdlReader(const std::string& path)
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            m_lines.push_back(line);
    }
    // Walks the top level of the file. Lines that do not start a class or a function are skipped
    // one at a time.
    std::map<std::string, std::vector<IdlMember>> classes()
    {
        std::map<std::string, std::vector<IdlMember>> out;
        while (m_at < m_lines.size()) {
            const std::vector<std::string> t = tokens(m_lines[m_at++]);
            if (t.size() >= 3 && (t[0] == "class" || t[0] == "function")) {
                // The line after the heading holds the number of members. A function's members are
                // read as well, though not kept, so that the position ends up behind them.
                std::vector<IdlMember> members = readMembers(std::stoi(m_lines[m_at++]));
                if (t[0] == "class")
                    out[t[1]] = members;
            }
        }
        return out;
    }

private:
    // Splits at white space, so indentation does not matter and a blank line gives an empty list.
    static std::vector<std::string> tokens(const std::string& line)
    {
        std::istringstream s(line);
        std::vector<std::string> t;
        std::string w;
        while (s >> w)
            t.push_back(w);
        return t;
    }
    // Returns the first word of the type line. The at(0) throws on a blank line, which stops the
    // test where the reader has lost its place.
    std::string readType()  // a type line, and the dimension line that follows a unit
    {
        const std::string type = tokens(m_lines[m_at++]).at(0);
        // The dimension says nothing about how the value travels, so its line is stepped over
        // without being looked at.
        if (type == "unit")
            ++m_at;
        return type;
    }
    // Reads n members from the current position and calls itself for a struct, whose own count and
    // members stand directly after its line. After the call the position is on the first line
    // behind the last member.
    std::vector<IdlMember> readMembers(int n)
    {
        std::vector<IdlMember> members;
        for (int i = 0; i < n; ++i) {
            const std::vector<std::string> t = tokens(m_lines[m_at++]);
            // The member's name is the first word and its kind the third; the word between them is
            // not used. A line with fewer words throws out_of_range.
            IdlMember m{t.at(0), t.at(2), {}};
            if (m.kind == "generic") {
                // "generic" says only that a plain type follows, so it is replaced by that type,
                // for example "unit" or "real".
                m.kind = readType();
            } else if (m.kind == "struct") {
                m.children = readMembers(std::stoi(m_lines[m_at++]));
            } else if (m.kind == "sequence") {
                ++m_at;  // "generic"
                // The result has the same wording as wireForm below gives for a mirror's sequence,
                // such as "sequence of reference", so that the two can be compared as strings.
                m.kind = "sequence of " + readType();
            } else if (m.kind == "table") {
                // A table gives its number of columns, one line that is skipped, and then a type
                // for each column. With two columns the kind becomes "table of 2" and children
                // holds "column 1" and "column 2"; the columns have no names of their own in what
                // is read here.
                const int columns = std::stoi(m_lines[m_at++]);
                ++m_at;  // "*"
                for (int c = 0; c < columns; ++c)
                    m.children.push_back({"column " + std::to_string(c + 1), readType(), {}});
                m.kind = "table of " + std::to_string(columns);
            }
            members.push_back(m);
        }
        return members;
    }
    std::vector<std::string> m_lines;
    // Index of the next unread line, shared by all the reading methods.
    std::size_t m_at = 0;
};

// The wire form each mirror kind must meet on the analysis side: choices and texts both travel as
// texts, integers as doubles.
std::string wireForm(const std::string& idlKind)
{
    // Only the kinds that differ between the two sides are translated. "unit", "reference",
    // "struct" and the composed sequence and table forms pass through and must match the mirror's
    // wording letter for letter.
    if (idlKind == "item" || idlKind == "string")
        return "text";
    if (idlKind == "integer")
        return "real";
    return idlKind;
}

// The mirror's side of the same comparison. A new MemberKind needs a case here that uses the
// wording the reader produces.
std::string wireForm(zoral::mirrors::MemberKind k)
{
    using K = zoral::mirrors::MemberKind;
    switch (k) {
    case K::Unit:
        return "unit";
    case K::Real:
        return "real";
    case K::Integer:
        return "real";
    case K::Item:
        return "text";
    case K::Text:
        return "text";
    case K::Reference:
        return "reference";
    case K::RefSequence:
        return "sequence of reference";
    case K::UnitSequence:
        return "sequence of unit";
    case K::Struct:
        return "struct";
    case K::Table2:
        return "table of 2";
    case K::Table9:
        return "table of 9";
    // Carries no number of columns, because that depends on the row structure. The class test
    // handles such members by themselves, so this form is not compared with a "table of" text.
    case K::Rows:
        return "table";
    }
    // Reached for a value outside the listed kinds. It equals none of the forms the reader builds,
    // so the comparison fails visibly.
    return "?";
}

// A column of a table as it travels: numbers as doubles, texts (and a row's references, by name)
// as texts.
std::string cellForm(const std::string& idlKind)
{
    // Within a table both numeric kinds are put under one word, "number", and the remaining kinds
    // fall back to wireForm.
    return idlKind == "real" || idlKind == "integer" ? "number" : wireForm(idlKind);
}

// Differs from the wire form of a whole member in one more point: a reference in a row counts as
// "text", so the definition must list that column as a string or an item.
std::string cellForm(zoral::mirrors::MemberKind k)
{
    using K = zoral::mirrors::MemberKind;
    return k == K::Real || k == K::Integer ? "number" : k == K::Reference ? "text" : wireForm(k);
}

}  // namespace

// For each mirror class the names, order, count and wire forms of its members must agree with the
// definition, since the members are encoded and decoded by position. It is checked from the
// mirrors' side: a class that is defined but has no mirror is not reported.
TEST(Mirrors, MembersEqualTheClassDefinitionsTheAnalysisProgramLoads)
{
    const auto idl = IdlReader(std::string(ZORAL_BIN_DIR) + "/zoral.idl").classes();
    // Guards against a missing or misread file, which would give an empty or very small map.
    ASSERT_GT(idl.size(), 20u);
    for (const zoral::mirrors::ClassSpec* spec : zoral::mirrors::mirrorClasses()) {
        SCOPED_TRACE(spec->type);
        const auto found = idl.find(spec->type);
        // Must be an ASSERT, as found is dereferenced next. It also ends the whole test, so the
        // classes after a failing one are not checked in that run.
        ASSERT_NE(found, idl.end()) << "no class definition";
        // The form of a grid's input file has no member in the GUI's grid: the GUI never sets it.
        std::vector<IdlMember> members = found->second;
        if (spec->type == "spherical_grid")
            std::erase_if(members, [](const IdlMember& m) { return m.name == "file_form"; });
        const auto mirror = make(spec->type);
        // The loop indexes the definition and the mirror with the same i, so unequal counts must
        // stop here.
        ASSERT_EQ(members.size(), static_cast<std::size_t>(mirror->memberCount()));
        for (std::size_t i = 0; i < members.size(); ++i) {
            const std::string name = mirror->memberName(static_cast<int>(i));
            SCOPED_TRACE(name);
            EXPECT_EQ(members[i].name, name) << "member " << i;
            // The lookup uses the mirror's own name and not the one from the file, so it finds a
            // member even when the two names differ and the line above has already failed.
            const zoral::mirrors::MemberSpec& m = *mirror->member(name)->spec;
            if (m.kind == zoral::mirrors::MemberKind::Rows) {
                // A list of structures is a table whose columns are the row's members, in order.
                const std::vector<zoral::mirrors::MemberSpec>& columns = m.structure->members;
                EXPECT_EQ(members[i].kind, "table of " + std::to_string(columns.size()));
                ASSERT_EQ(members[i].children.size(), columns.size());
                for (std::size_t c = 0; c < columns.size(); ++c)
                    EXPECT_EQ(cellForm(members[i].children[c].kind), cellForm(columns[c].kind)) << columns[c].name;
                // The remaining checks compare whole-member forms and nested names, which a list
                // of rows does not have.
                continue;
            }
            EXPECT_EQ(wireForm(members[i].kind), wireForm(m.kind));
            if (m.kind != zoral::mirrors::MemberKind::Struct)
                continue;
            ASSERT_EQ(members[i].children.size(), m.structure->members.size());
            for (std::size_t c = 0; c < members[i].children.size(); ++c) {
                // Struct members are compared by name as well as by form, unlike table columns,
                // for which the reader has only numbers.
                EXPECT_EQ(members[i].children[c].name, m.structure->members[c].name);
                EXPECT_EQ(wireForm(members[i].children[c].kind), wireForm(m.structure->members[c].kind));
            }
        }
    }
}

// Checks the factory and the two-way lookup between member names and indices. Going from index to
// name and back must give the same index, which also fails if two members of a class share a name.
TEST(Mirrors, EveryMirrorClassIsMadeByItsTypeName)
{
    for (const zoral::mirrors::ClassSpec* spec : zoral::mirrors::mirrorClasses()) {
        auto o = make(spec->type);
        ASSERT_TRUE(o) << spec->type;
        EXPECT_EQ(o->type(), spec->type);
        EXPECT_EQ(o->memberCount(), static_cast<int>(spec->members.size()));
        for (int i = 0; i < o->memberCount(); ++i)
            EXPECT_EQ(o->memberIndex(o->memberName(i)), i);
        // Bad lookups are answered with neutral values and not with exceptions: an empty name for
        // an index one past the end, -1 for an unknown name, and a null pointer for an unknown
        // type.
        EXPECT_EQ(o->memberName(o->memberCount()), "");
        EXPECT_EQ(o->memberIndex("no_such_member"), -1);
    }
    EXPECT_FALSE(zoral::mirrors::createMirror("no_such_class", "x", 2));
}

// Property rows and members are numbered separately. The three vectors give three rows each, 3 * 3
// = 9, from origin_.x to y_axis_.z, while the reference "base" is member 3 and has no row.
TEST(Mirrors, CoordinateSystemDefaultsAndDescriptors)
{
    auto cs = make("coor_sys");
    EXPECT_EQ(cs->title(), "Coordinate System");
    EXPECT_EQ(cs->memberIndex("base"), 3);
    // The trailing underscore belongs to the row names alone; members and attribute paths use
    // "origin".
    EXPECT_EQ(cs->memberIndex("origin_"), -1);
    ASSERT_EQ(cs->propertyCount(), 9);
    EXPECT_EQ(cs->propertyItem(0).name, "origin_.x");
    EXPECT_EQ(cs->propertyItem(0).toolTip, "$x$-coordinate of origin.");
    EXPECT_EQ(cs->propertyItem(8).name, "y_axis_.z");
    EXPECT_EQ(cs->propertyItem(8).group, "coor_sys");
    EXPECT_EQ(cs->valueText(zoral::link::parseAttributePath("x_axis:x")), "1.0");
    EXPECT_EQ(cs->valueText(zoral::link::parseAttributePath("y_axis:y")), "1.0");
    // An unknown part of a vector gives an invalid QVariant and does not throw.
    EXPECT_FALSE(cs->valueByPath("origin:w").isValid());
    ASSERT_EQ(cs->references().size(), 1u);
    // A reference that is not set still has its place in the list, as a null pointer.
    EXPECT_FALSE(cs->references()[0]);
    // A locked origin member takes the value and the unit, never the limits.
    kavro::Unit narrow("mm", 5);
    narrow.setLimits(0.001, 0.002);
    narrow.setValueInUnit(5);
    cs->setValueByPath("origin:x", QVariant::fromValue(narrow));
    const auto x = cs->valueByPath("origin:x").value<kavro::Unit>();
    EXPECT_EQ(x.unit(), "mm");
    EXPECT_DOUBLE_EQ(x.value(), 0.002);  // clamped while assigned, then the limits stay unbounded
    EXPECT_EQ(x.maximum(), kavro::kRealMax);
    // The nine rows are numbered 0 to 8, so 9 is the first one out of range.
    EXPECT_FALSE(cs->itemValue(zoral::link::PropertyDescriptor("coor_sys", 9, "", "", "")).isValid());
    QSignalSpy changed(cs.get(), &zoral::link::PropertyObject::objectChanged);
    zoral::link::PendingReferences pending;
    const char nothing[1] = {0};
    // Index 7 is no member of this class. The read position comes back unmoved, with nothing taken
    // from the empty buffer, and objectChanged is still emitted once.
    EXPECT_EQ(cs->decodeMember(7, nothing, nothing, pending, {}), nothing);
    EXPECT_EQ(changed.count(), 1);
}

// The limits belong to the mirror's member and survive an assignment. The incoming value is
// clamped to them, and whatever limits it brings along are ignored.
TEST(Mirrors, ProfileLimitsAreLockedAndClamp)
{
    auto sin = make("sinusoidal_profile");
    EXPECT_EQ(sin->memberIndex("weight"), 4);
    // 7 is above the member's upper limit and is stored as 5.
    sin->setValueByPath("exponent", QVariant::fromValue(kavro::Real(7)));
    EXPECT_EQ(sin->valueByPath("exponent").value<kavro::Real>().value(), 5);
    // The value 3 is valid within its own limits 0 to 10, but the member allows at most 1. Both
    // the stored value and the stored maximum must therefore be 1.
    sin->setValueByPath("weight", QVariant::fromValue(kavro::Real(3, 0, 10)));
    const auto w = sin->valueByPath("weight").value<kavro::Real>();
    EXPECT_EQ(w.value(), 1);
    EXPECT_EQ(w.maximum(), 1);
    auto lp = make("linear_profile");
    EXPECT_EQ(lp->propertyCount(), 3);
    // A negative radius is raised to 0, and the unit given with it is kept even though the number
    // was replaced.
    lp->setValueByPath("input_radius", QVariant::fromValue(kavro::Unit("mm", -2)));
    const auto r = lp->valueByPath("input_radius").value<kavro::Unit>();
    EXPECT_EQ(r.value(), 0);
    EXPECT_EQ(r.unit(), "mm");
    EXPECT_EQ(r.minimum(), 0);
    auto ratio = make("asymmetric_sine_squared_profile");
    // This ratio has a lower limit, and 1000 must come back unchanged; the value -1 after it
    // becomes 0.
    ratio->setValueByPath("length_ratio", QVariant::fromValue(kavro::Real(1000)));
    EXPECT_EQ(ratio->valueByPath("length_ratio").value<kavro::Real>().value(), 1000);
    ratio->setValueByPath("length_ratio", QVariant::fromValue(kavro::Real(-1)));
    EXPECT_EQ(ratio->valueByPath("length_ratio").value<kavro::Real>().value(), 0);
}

// A reflector's thickness is held as it is given, 0 and below too: the mirrors set no lower limit
// on any thickness, whichever reflector holds it.
TEST(Mirrors, NoReflectorThicknessHoldsALowerLimit)
{
    // The thickness lies directly in two of the classes and inside the struct grow_thickness in
    // the third, so each entry carries its own path.
    const std::pair<const char*, const char*> thicknesses[] = {
        {"piecewise_linear_reflector", "grow_thickness:thickness"},
        {"spline_circ_sym_reflector", "thickness"},
        {"tabulated_circ_sym_reflector", "thickness"},
    };
    for (const auto& [type, path] : thicknesses) {
        SCOPED_TRACE(type);
        auto o = make(type);
        ASSERT_TRUE(o);
        // One value on either side of zero and zero itself, so a lower limit at 0 or just above it
        // would show up.
        for (const double given : {2.0, 0.0, -1.0}) {
            const kavro::Unit thickness("mm", given);
            o->setValueByPath(path, QVariant::fromValue(thickness));
            const auto held = o->valueByPath(path).value<kavro::Unit>();
            // Compared with thickness.value() and not with the given number, which is in
            // millimetres while value() is in metres.
            EXPECT_EQ(held.value(), thickness.value()) << given;
            EXPECT_EQ(held.unit(), "mm");
        }
    }
}

// Table cells are addressed by row and column, both counted from 1. Positions outside the table
// give an invalid QVariant, in the row as well as in the column direction.
TEST(Mirrors, TablesAreReachedByRowAndColumn)
{
    auto spline = make("spline_profile");
    EXPECT_EQ(spline->propertyCount(), 3);
    // The list comparison also fixes the order of the units, not just their presence.
    EXPECT_EQ(spline->valueByPath("z_unit").value<kavro::Item>().choices(),
              QStringList({"m", "mm", "cm", "km", "in", "ft"}));
    const std::string table = [] {
        zoral::values::Buffer b;
        // The leading number counts the values, not the rows: 4 values in two columns make two
        // rows, so (2,2) is the last value, 4, while (3,1) and (2,3) do not exist.
        zoral::values::encodeDouble(4, b);
        for (double v : {1.0, 2.0, 3.0, 4.0})
            zoral::values::encodeDouble(v, b);
        return std::string(b.begin(), b.end());
    }();
    zoral::link::PendingReferences pending;
    spline->decodeMember(spline->memberIndex("data_points"), table.data(), table.data() + table.size(), pending, {});
    EXPECT_EQ(spline->valueByPath("data_points(2,2)").value<kavro::Real>().value(), 4);
    EXPECT_FALSE(spline->valueByPath("data_points(2,3)").isValid());
    EXPECT_FALSE(spline->valueByPath("data_points(3,1)").isValid());
    EXPECT_FALSE(spline->itemValue(zoral::link::PropertyDescriptor("spline_profile", 3, "", "", "")).isValid());

    auto list = make("corrugation_list");
    const std::string eighteen = [] {
        zoral::values::Buffer b;
        // The same count rule with nine columns: 18 values make two rows. The values run from 0 to
        // 17, so the cell (2,9) holds 17.
        zoral::values::encodeDouble(18, b);
        for (int i = 0; i < 18; ++i)
            zoral::values::encodeDouble(i, b);
        return std::string(b.begin(), b.end());
    }();
    list->decodeMember(list->memberIndex("corrugations"), eighteen.data(), eighteen.data() + eighteen.size(), pending,
                       {});
    EXPECT_EQ(list->valueByPath("corrugations(2,9)").value<kavro::Real>().value(), 17);
    EXPECT_FALSE(list->valueByPath("corrugations(1,10)").isValid());
    // The table itself takes up no property row ahead of these two, so the numbering starts with
    // the plain values.
    EXPECT_EQ(list->propertyItem(0).name, "length_unit");
    EXPECT_EQ(list->propertyItem(1).name, "conductivity");
}

// Keeps the member order, which the data transfer uses, apart from the row order of the editor. In
// the waveguide section index 0 is the conductivity as a member but the radius as a row, so an
// index of one kind must not be used for the other.
TEST(Mirrors, SectionDefaultsAndPropertyNumbering)
{
    auto smooth = make("smooth_walled_section");
    // Members follow the analysis class (inherited conductivity first), properties the editor.
    EXPECT_EQ(smooth->memberIndex("conductivity"), 0);
    EXPECT_EQ(smooth->memberIndex("profile"), 1);
    EXPECT_EQ(smooth->propertyItem(0).name, "conductivity");
    EXPECT_EQ(smooth->propertyItem(1).name, "dielectric_constant");
    auto wg0 = make("circular_waveguide_section");
    EXPECT_EQ(wg0->propertyItem(0).name, "radius");
    EXPECT_EQ(wg0->memberName(0), "conductivity");
    EXPECT_EQ(smooth->memberIndex("radius"), -1);
    auto mc = make("single_depth_mode_converter");
    EXPECT_EQ(mc->valueByPath("percentage_factor").value<kavro::Real>().value(), 45);
    // Above the upper limit: 60 is stored as 50.
    mc->setValueByPath("percentage_factor", QVariant::fromValue(kavro::Real(60)));
    EXPECT_EQ(mc->valueByPath("percentage_factor").value<kavro::Real>().value(), 50);
    // Below the lower limit: 0.1 is stored as 0.125.
    mc->setValueByPath("min_ratio", QVariant::fromValue(kavro::Real(0.1)));
    EXPECT_EQ(mc->valueByPath("min_ratio").value<kavro::Real>().value(), 0.125);
    auto wg = make("circular_waveguide_section");
    // A dielectric constant below 1 is raised to 1.
    wg->setValueByPath("dielectric_constant", QVariant::fromValue(kavro::Real(0.5)));
    EXPECT_EQ(wg->valueByPath("dielectric_constant").value<kavro::Real>().value(), 1);
    auto exterior = make("piecewise_linear_exterior");
    EXPECT_EQ(exterior->valueText(zoral::link::parseAttributePath("snap_to_aperture")), "on");
    EXPECT_EQ(exterior->valueText(zoral::link::parseAttributePath("coor_order")), "z_rho");
    // The default order of the coordinates is the reverse of the exterior's above, so the two
    // classes cannot share one default.
    EXPECT_EQ(make("spline_circ_sym_reflector")->valueText(zoral::link::parseAttributePath("coor_order")), "rho_z");
    EXPECT_EQ(make("spline_circ_sym_reflector")->title(), "");
}

// All three references exist from the start as null entries. The other checks fix defaults inside
// nested structs, where the two mode members differ although both have a "mode" part: TE01 for
// tracking and TE11 for the higher order.
TEST(Mirrors, ModeMatchingDefaults)
{
    auto mm = make("corrugated_horn_mode_matching");
    EXPECT_EQ(mm->memberCount(), 15);
    EXPECT_EQ(mm->propertyCount(), 15);
    EXPECT_EQ(mm->references().size(), 3u);
    for (const auto& r : mm->references())
        EXPECT_FALSE(r);
    EXPECT_EQ(mm->valueText(zoral::link::parseAttributePath("segmentation_accuracy")), "30.0");
    EXPECT_EQ(mm->valueText(zoral::link::parseAttributePath("exterior_segmentation_accuracy")), "15.0");
    EXPECT_EQ(mm->valueText(zoral::link::parseAttributePath("fundamental_mode:polarisation")), "linear_x");
    EXPECT_EQ(mm->valueText(zoral::link::parseAttributePath("tracking_mode:mode")), "TE01");
    EXPECT_EQ(mm->valueText(zoral::link::parseAttributePath("higher_order_mode:mode")), "TE11");
    // Attribute paths take the member's name without the underscore, whereas the row lookup on the
    // next line needs it.
    EXPECT_FALSE(mm->valueByPath("fundamental_mode_:polarisation").isValid());
    EXPECT_EQ(mm->propertyItemByName("factor_.db").toolTip, "Amplitude of the factor, in dB.");
}

// Covers the grammar of a path: a name, then either ":" and a part of a struct, or indices in
// parentheses. What is absent stays an empty string or 0.
TEST(Mirrors, AttributePaths)
{
    struct Case {
        const char* path;
        const char* attribute;
        const char* member;
        int first, second;
        bool firstAll;
    };
    // In "x(:,3)" the colon stands for all rows. It sets firstIndexAll and leaves the first index
    // at 0, so code that reads the index must look at the flag first.
    const Case cases[] = {{"input_radius", "input_radius", "", 0, 0, false},
                          {"origin:x", "origin", "x", 0, 0, false},
                          {"data_points(2,1)", "data_points", "", 2, 1, false},
                          {"x(:,3)", "x", "", 0, 3, true}};
    for (const Case& c : cases) {
        const zoral::link::AttributePath p = zoral::link::parseAttributePath(c.path);
        EXPECT_EQ(p.attribute, c.attribute) << c.path;
        EXPECT_EQ(p.member, c.member) << c.path;
        EXPECT_EQ(p.firstIndex, c.first) << c.path;
        EXPECT_EQ(p.secondIndex, c.second) << c.path;
        EXPECT_EQ(p.firstIndexAll, c.firstAll) << c.path;
    }
    // Each text breaks one rule: a blank in the name, a leading digit, an open parenthesis, a
    // missing second index, and no name at all. They raise TError, in contrast to a well-formed
    // path to an unknown member, which gives an invalid value.
    for (const char* bad : {"a b", "1x", "x(", "x(1,)", ""})
        EXPECT_THROW(zoral::link::parseAttributePath(bad), TError) << bad;
}

// The two results differ by 34 - 32 = 2, so the second lock removes exactly one flag bit and
// leaves the other set.
TEST(Mirrors, ItemFlagsFollowTheLocks)
{
    auto lp = make("linear_profile");
    // A copy of the descriptor. Setting the lock on it changes what is passed to itemFlags, not
    // the object's own row.
    zoral::link::PropertyDescriptor d = lp->propertyItem(0);
    EXPECT_EQ(static_cast<int>(lp->itemFlags(d)), 34);
    d.secondLock = true;
    EXPECT_EQ(static_cast<int>(lp->itemFlags(d)), 32);
}

// The section refers to the horn and the horn lists the section, so a walk without a record of
// visited objects would not end.
TEST(Mirrors, ReferenceWalksEndOnCycles)
{
    auto a = make("smooth_walled_section", "a");
    auto b = make("combined_horn_section", "b");
    a->member("profile")->reference = b;
    b->member("horn_sections")->references->push_back(a);
    const auto all = a->allReferences();
    EXPECT_EQ(all.size(), 2);                 // b, and a itself through b; each once
    a->member("profile")->reference.reset();  // break the cycle so both can be freed
}

// Fixes the exact bytes of ranges and lists. Numbers are sent in the unit that follows them, so 10
// GHz is the number 10 and the text "GHz".
TEST(Mirrors, RangesAndListsTravelAsTheirFrames)
{
    using zoral_test::dbl;
    const auto text = [](const std::string& s) { return dbl(static_cast<double>(s.size())) + s; };
    auto range = make("frequency_range");
    range->setValueByPath("frequency_range:start_frequency", QVariant::fromValue(kavro::Unit("GHz", 10)));
    range->setValueByPath("frequency_range:end_frequency", QVariant::fromValue(kavro::Unit("GHz", 20)));
    range->setValueByPath("frequency_range:number_of_frequencies", QVariant::fromValue(kavro::Integer(11, 0, 100)));
    zoral::values::Buffer b;
    range->encodeMember(0, b);
    // The three parts follow each other without a count or a heading, and the number of
    // frequencies goes out as a double although it is an integer.
    EXPECT_EQ(std::string(b.begin(), b.end()), dbl(10) + text("GHz") + dbl(20) + text("GHz") + dbl(11));

    auto list = make("frequency");
    // A list does start with a count, here of entries and not of values: two entries, each with a
    // number and a unit.
    const std::string two = dbl(2) + dbl(1.5) + text("GHz") + dbl(2) + text("GHz");
    zoral::link::PendingReferences pending;
    list->decodeMember(0, two.data(), two.data() + two.size(), pending, {});
    EXPECT_EQ(list->valueText(zoral::link::parseAttributePath("frequency_list(2)")), "2.0 GHz");
    zoral::values::Buffer back;
    list->encodeMember(0, back);
    // Decoding and encoding again must give the same bytes, so 1.5 and 2 keep both their unit and
    // their order.
    EXPECT_EQ(std::string(back.begin(), back.end()), two);
    // A negative or oversized count is a broken reply, not an allocation.
    for (double count : {-1.0, 1e6}) {
        const std::string bad = dbl(count) + dbl(1) + text("GHz");
        EXPECT_THROW(list->decodeMember(0, bad.data(), bad.data() + bad.size(), pending, {}), TError) << count;
    }
    // The last valid row and the first invalid one are tested together, which places the end of
    // the list at exactly eleven rows.
    auto mc = make("single_depth_mode_converter");
    EXPECT_FALSE(
        mc->itemValue(zoral::link::PropertyDescriptor("single_depth_mode_converter", 11, "", "", "")).isValid());
    EXPECT_TRUE(
        mc->itemValue(zoral::link::PropertyDescriptor("single_depth_mode_converter", 10, "", "", "")).isValid());
}

// A placeholder in a list of references writes no name and is not counted: the count announces
// exactly the names that follow, so the member after the list is read from the right bytes.
TEST(Mirrors, AReferenceListCountsOnlyTheNamesItWrites)
{
    using zoral_test::dbl;
    const auto text = [](const std::string& s) { return dbl(static_cast<double>(s.size())) + s; };
    auto plot = make("horn_section_plot", "p");
    auto a = make("smooth_walled_section", "a"), b = make("section_step", "b");
    // A reference to the mirror's own list, so assign changes the object that is encoded
    // afterwards.
    zoral::link::RefSequence& list = *plot->member("horn_section_names")->references;
    // Three elements, of which the Dummy in the middle is left out: the count is 2, followed by
    // "a" and "b". Taking the count from the size of the list would announce a third name that
    // never comes.
    list.assign({a, std::make_shared<zoral::link::Dummy>(), b});
    zoral::values::Buffer out;
    plot->encodeMember(plot->memberIndex("horn_section_names"), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), dbl(2) + text("a") + text("b"));
    list.assign({a, nullptr, b});  // an empty element is a name, the empty text
    // Emptied so that the next comparison sees the bytes of the second encoding alone.
    out.clear();
    plot->encodeMember(plot->memberIndex("horn_section_names"), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), dbl(3) + text("a") + text("") + text("b"));
}

// Fixes the numbering of the cuts' rows, the access to a row by its number, and a reference that
// sits inside a struct and not directly in the object.
TEST(Mirrors, CutsListTheirTextsAndStructureReferences)
{
    auto spherical = make("spherical_cut", "s");
    EXPECT_EQ(spherical->memberCount(), 13);
    EXPECT_EQ(spherical->propertyCount(), 14);
    EXPECT_EQ(spherical->propertyItem(13).name, "comment");
    EXPECT_EQ(spherical->propertyItem(11).name, "polarisation_modification_.status");
    // Sets the value through the row number, as opposed to the attribute paths used elsewhere; 13
    // is the comment, the last of the 14 rows.
    spherical->setRowValue(13, QVariant::fromValue(zoral::values::String("first beam")));
    EXPECT_EQ(spherical->itemValueText(spherical->propertyItem(13)), "first beam");
    auto planar = make("planar_cut", "p");
    EXPECT_EQ(planar->memberCount(), 11);
    EXPECT_EQ(planar->propertyCount(), 13);
    EXPECT_EQ(planar->propertyItemByName("file_format").toolTip, "MISSING");
    EXPECT_EQ(planar->valueText(zoral::link::parseAttributePath("rho_range:rho_unit")), "m");

    // The coordinate system of the polarisation modification is a reference like the others.
    ASSERT_EQ(spherical->references().size(), 3u);
    // The struct's parts in their order: the status as a text, then the coordinate system as the
    // text of its name.
    const std::string bytes = [] {
        zoral::values::Buffer b;
        zoral::values::encodeText("off", b);
        zoral::values::encodeText("cs1", b);
        return std::string(b.begin(), b.end());
    }();
    zoral::link::PendingReferences pending;
    // Decoding cannot find the named object by itself. It appends an entry to pending with the
    // name and the owner, and the reference stays open until a target is filled in.
    spherical->decodeMember(spherical->memberIndex("polarisation_modification"), bytes.data(),
                            bytes.data() + bytes.size(), pending, {});
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].referencedName, "cs1");
    auto cs = make("coor_sys", "cs1");
    // Does by hand what remains after a read: set the target, then let the owner put it in place.
    // It must land in the third reference, that of the modification.
    pending[0].target = cs;
    pending[0].owner->resolveReference(pending[0]);
    EXPECT_EQ(spherical->references()[2], cs);
}

// Defaults are compared as displayed texts, so one table can hold numbers, choices and strings.
// The keys are attribute paths, with ":" leading into a struct.
TEST(Mirrors, SphericalGridAndSweDefaults)
{
    auto grid = make("spherical_grid", "g");
    EXPECT_EQ(grid->memberCount(), 15);
    EXPECT_EQ(grid->propertyCount(), 15);
    const std::map<std::string, QString> gridDefaults = {{"near_far", "far"},
                                                         {"grid_type", "uv"},
                                                         {"truncation", "rectangular"},
                                                         {"e_h", "e_field"},
                                                         {"polarisation", "linear"},
                                                         {"file_format", "EDI"},
                                                         {"comment", ""},
                                                         {"file_name", ""},
                                                         {"beam_grid_file", ""},
                                                         {"x_range:np", "0"},
                                                         {"polarisation_modification:status", "off"}};
    for (const auto& [path, text] : gridDefaults)
        EXPECT_EQ(grid->valueText(zoral::link::parseAttributePath(QString::fromStdString(path))), text) << path;
    // Rows 3 and 12 are the first ones of their structs, so a row added or removed ahead of them
    // is noticed.
    EXPECT_EQ(grid->propertyItem(3).name, "x_range_.start");
    EXPECT_EQ(grid->propertyItem(12).name, "polarisation_modification_.status");
    EXPECT_EQ(grid->references().size(), 3u);  // frequency, coor_sys, the modification's coor_sys

    auto swe = make("swe", "s");
    EXPECT_EQ(swe->memberCount(), 10);
    EXPECT_EQ(swe->title(), "Spherical Wave Expansion (SWE)");
    // The file name comes before the comment among the members; the transfer goes by these
    // positions.
    EXPECT_EQ(swe->memberIndex("file_name"), 5);
    EXPECT_EQ(swe->memberIndex("comment"), 6);
    const std::map<std::string, QString> sweDefaults = {
        {"comment", "SWE"},           {"file_format", "EDI"},      {"power_norm", "off"},       {"list", "off"},
        {"obsolete_near_far", "far"}, {"obsolete_file_coef", "Q"}, {"sphere_sample:n_phi", "0"}};
    for (const auto& [path, text] : sweDefaults)
        EXPECT_EQ(swe->valueText(zoral::link::parseAttributePath(QString::fromStdString(path))), text) << path;
    // The struct's first part opens the row list although its member does not have to come first.
    EXPECT_EQ(swe->propertyItem(0).name, "sphere_sample_.n_phi");
}

// The comment row of each field output keeps its own class's tool-tip word for word: the grid's
// and the expansion's run "by" into the markup, each differently, and the cuts' do not.
TEST(Mirrors, EachFieldOutputKeepsItsOwnCommentToolTip)
{
    const QString head = "A line of text which will be written as a header in the file specified ";
    const std::vector<std::pair<std::string, QString>> cases = {
        {"spherical_cut", head + "by textit{file_name} above."},
        {"planar_cut", head + "by textit{file_name} above."},
        {"spherical_grid", head + "bytextit{ file_name} above."},
        {"swe", head + "bytextit{file_name} above."},
    };
    for (const auto& [type, tip] : cases) {
        auto object = make(type, "c");
        // Looked up by name because the comment does not have the same row number in every class.
        // The group must be the object's own type.
        const zoral::link::PropertyDescriptor row = object->propertyItemByName("comment");
        EXPECT_EQ(row.group, QString::fromStdString(type)) << type;
        EXPECT_EQ(row.toolTip, tip) << type;
    }
}

// Plot settings hold three members but show one row. The second half checks the resolution of a
// plot window and its list of plotted objects.
TEST(Mirrors, PlotSetUpObjects)
{
    auto settings = make("plot_settings", "plotset");
    EXPECT_EQ(settings->title(), "");
    EXPECT_EQ(settings->memberIndex("plot_accuracy"), 0);
    EXPECT_EQ(settings->memberIndex("file_name"), 2);
    // Member names are matched with regard to case, and an empty name matches nothing.
    EXPECT_EQ(settings->memberIndex("FILE_NAME"), -1);
    EXPECT_EQ(settings->memberIndex(""), -1);
    EXPECT_EQ(settings->memberName(3), "");
    ASSERT_EQ(settings->propertyCount(), 1);
    EXPECT_EQ(settings->propertyItem(0).group, "plot_settings");
    EXPECT_FALSE(settings->itemValue(zoral::link::PropertyDescriptor("plot_settings", 1, "", "", "")).isValid());
    // A reference that is not set reads as an empty text.
    EXPECT_EQ(settings->valueText(zoral::link::parseAttributePath("coor_sys")), "");
    ASSERT_EQ(settings->references().size(), 1u);  // the coordinate system, not set
    EXPECT_FALSE(settings->references()[0]);
    zoral::link::PendingReferences pending;
    // A reference travels as the text of the object's name, the same form as any other text.
    const std::string name = textBytes("cs1");
    settings->decodeMember(1, name.data(), name.data() + name.size(), pending, {});
    // Asserted before the first entry is used: decoding one named reference must leave exactly one
    // open entry.
    ASSERT_EQ(pending.size(), 1u);
    auto cs = make("coor_sys", "cs1");
    pending[0].target = cs;
    pending[0].owner->resolveReference(pending[0]);
    EXPECT_EQ(settings->references()[0], cs);
    // A member past the end changes nothing but still tells the views to look again.
    QSignalSpy changed(settings.get(), &zoral::link::PropertyObject::objectChanged);
    EXPECT_EQ(settings->decodeMember(3, name.data(), name.data() + name.size(), pending, {}), name.data());
    EXPECT_EQ(changed.count(), 1);

    auto window = make("plot_window");
    EXPECT_EQ(window->memberCount(), 2);
    const auto resolution = zoral::link::parseAttributePath("resolution");
    EXPECT_EQ(window->valueText(resolution), "1");
    // The given limits, -10 to 10, would allow all three values. The member's own minimum of 1
    // raises 0 and -4 to 1 and lets 5 pass.
    for (const auto& [given, kept] : std::vector<std::pair<int, QString>>{{0, "1"}, {-4, "1"}, {5, "5"}}) {
        window->setValueByPath("resolution", QVariant::fromValue(kavro::Integer(given, -10, 10)));
        EXPECT_EQ(window->valueText(resolution), kept) << given;
    }
    const auto limits = window->valueByPath("resolution").value<kavro::Integer>();
    EXPECT_EQ(limits.minimum(), 1);
    EXPECT_EQ(limits.maximum(), kavro::kIntegerMax);
    EXPECT_TRUE(window->references().empty());
    std::vector<zoral::link::ClassBasePtr> three = {make("horn_section_plot", "a"), make("radiation_pattern_3d", "b"),
                                                    make("currents_colour_plot", "c")};
    for (const auto& o : three)
        window->member("plot_objects")->references->push_back(o);
    // The objects come back in the order in which they were added, and the comparison is by
    // pointer.
    EXPECT_EQ(window->references(), three);
}

// Six members make seven rows: source_names has none, the path range has three, and the other four
// members have one each.
TEST(Mirrors, GaussianBeamTubeAndItsPathRange)
{
    auto tube = make("gaussian_beam_tube", "t");
    EXPECT_EQ(tube->memberCount(), 6);
    ASSERT_EQ(tube->propertyCount(), 7);
    // The order is part of the check, since the rows are addressed by number. The parts of the
    // range carry the underscore in their row names.
    const std::vector<QString> rows = {"plot_status",          "beam_path_range_.start",
                                       "beam_path_range_.end", "beam_path_range_.number_of_cross_sections",
                                       "ray_tube_facets",      "phase_front_cuts",
                                       "power_level"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tube->propertyItem(i).name, rows[static_cast<std::size_t>(i)]);
    // The last two paths name a whole list of references and a whole struct. Neither has a single
    // value, so both read as an empty text and raise no error.
    const std::map<std::string, QString> defaults = {{"plot_status", "on"},
                                                     {"ray_tube_facets", "16"},
                                                     {"phase_front_cuts", "0"},
                                                     {"beam_path_range:start", "0.0 m"},
                                                     {"beam_path_range:end", "0.0 m"},
                                                     {"beam_path_range:number_of_cross_sections", "0"},
                                                     {"source_names", ""},
                                                     {"beam_path_range", ""}};
    for (const auto& [path, text] : defaults)
        EXPECT_EQ(tube->valueText(zoral::link::parseAttributePath(QString::fromStdString(path))), text) << path;
    EXPECT_EQ(tube->valueByPath("power_level").value<kavro::Real>().value(), -8.68589);
    // With seven rows the last valid number is 6.
    EXPECT_FALSE(tube->itemValue(zoral::link::PropertyDescriptor("gaussian_beam_tube", 7, "", "", "")).isValid());
    EXPECT_EQ(tube->memberName(6), "");
    EXPECT_EQ(tube->memberIndex("beam_path_range_"), -1);
    EXPECT_EQ(tube->memberIndex("beam_path_range"), 2);

    using zoral_test::dbl;
    const auto text = [](const std::string& s) { return dbl(static_cast<double>(s.size())) + s; };
    zoral::values::Buffer fresh;
    tube->encodeMember(2, fresh);
    // An untouched range is sent in full: start, end and number, with the unit "m" present even
    // though the values are zero.
    EXPECT_EQ(std::string(fresh.begin(), fresh.end()), dbl(0) + text("m") + dbl(0) + text("m") + dbl(0));
    // The end in millimetres keeps its unit; the range stays unlimited.
    tube->setValueByPath("beam_path_range:end", QVariant::fromValue(kavro::Unit("mm", 250)));
    const auto end = tube->valueByPath("beam_path_range:end").value<kavro::Unit>();
    EXPECT_EQ(end.unit(), "mm");
    // Compared with a tolerance, because the value is converted to metres and back to millimetres.
    EXPECT_DOUBLE_EQ(end.valueInUnit(), 250);
    EXPECT_EQ(end.maximum(), kavro::kRealMax);
}

// Thirteen members show eleven rows, the two fewer being the list of current objects and the
// component's coordinate system, which are references.
TEST(Mirrors, ColourAndModeMatchingPlots)
{
    auto colour = make("currents_colour_plot", "c");
    EXPECT_EQ(colour->memberCount(), 13);
    EXPECT_EQ(colour->propertyCount(), 11);
    EXPECT_EQ(colour->valueText(zoral::link::parseAttributePath("component")), "total_current");
    EXPECT_EQ(colour->valueText(zoral::link::parseAttributePath("show_lines")), "on");
    EXPECT_FALSE(colour->itemValue(zoral::link::PropertyDescriptor("currents_colour_plot", 11, "", "", "")).isValid());
    EXPECT_EQ(colour->memberName(13), "");
    EXPECT_EQ(colour->memberIndex("component_coor_sys"), 3);
    EXPECT_EQ(colour->propertyItem(10).name, "beam_index");
    kavro::Item user;
    // The value is built by hand with all its choices, as an editor would hand it over, and then
    // one of them is made current.
    user.setItems({"autoscale_all_components", "autoscale_selected_component", "user_defined"});
    user.setCurrent(QString("user_defined"));
    colour->setValueByPath("scaling", QVariant::fromValue(user));
    EXPECT_EQ(colour->valueText(zoral::link::parseAttributePath("scaling")), "user_defined");
    // The value 7 is taken over, but its limits 5 and 10 are not: the member stays open over the
    // whole integer range.
    colour->setValueByPath("frequency_index", QVariant::fromValue(kavro::Integer(7, 5, 10)));
    const auto index = colour->valueByPath("frequency_index").value<kavro::Integer>();
    EXPECT_EQ(index.value(), 7);
    EXPECT_EQ(index.minimum(), kavro::kIntegerMin);
    EXPECT_EQ(index.maximum(), kavro::kIntegerMax);
    // Only a reference named for the component's coordinate system lands there.
    auto cs = make("coor_sys", "cs1");
    zoral::link::PendingReferences pending;
    const std::string name = textBytes("cs1");
    colour->decodeMember(3, name.data(), name.data() + name.size(), pending, {});
    ASSERT_EQ(pending.size(), 1u);
    pending[0].target = cs;
    // A copy of the open entry with another attribute name. The owner matches the entry by that
    // name, so this one must be ignored although its target is a proper coordinate system.
    zoral::link::DecodeContext wrong = pending[0];
    wrong.attributeName = "coor_sys";
    colour->resolveReference(wrong);
    EXPECT_FALSE(colour->member("component_coor_sys")->reference);
    colour->resolveReference(pending[0]);
    auto first = make("mode_matching_field_plot", "s1"), second = make("mode_matching_field_plot", "s2");
    colour->member("current_objects")->references->push_back(first);
    colour->member("current_objects")->references->push_back(second);
    // The order is that of the members, not of the assignments: the plotted objects come first,
    // although the coordinate system was set before them.
    EXPECT_EQ(colour->references(), (std::vector<zoral::link::ClassBasePtr>{first, second, cs}));

    auto field = make("mode_matching_field_plot", "f");
    EXPECT_EQ(field->memberCount(), 9);
    EXPECT_EQ(field->memberIndex("scaling"), 2);
    EXPECT_EQ(field->memberIndex("source_names"), 1);
    const std::map<std::string, QString> fieldDefaults = {{"scaling", "autoscale_all_components"},
                                                          {"scale_type", "linear"},
                                                          {"show_lines", "on"},
                                                          {"frequency_index", "1"},
                                                          {"beam_index", "1"}};
    for (const auto& [path, text] : fieldDefaults)
        EXPECT_EQ(field->valueText(zoral::link::parseAttributePath(QString::fromStdString(path))), text) << path;
    // The field plot offers two choices for scaling, so it cannot share the list of three that was
    // used for the colour plot above.
    EXPECT_EQ(field->valueByPath("scaling").value<kavro::Item>().choices().size(), 2);
    // A list of references cannot be read as a value; it is reached through references() or the
    // member itself.
    EXPECT_FALSE(field->valueByPath("source_names").isValid());
    field->member("source_names")->references->push_back(first);
    EXPECT_EQ(field->references(), std::vector<zoral::link::ClassBasePtr>{first});

    auto horn = make("corrugated_horn_mode_matching_plot", "h");
    EXPECT_EQ(horn->memberCount(), 3);
    EXPECT_EQ(horn->memberName(2), "upper_lower");
    EXPECT_EQ(horn->memberIndex("source_names"), 1);
    EXPECT_EQ(horn->valueText(zoral::link::parseAttributePath("upper_lower")), "upper_and_lower");
    // Three members but only the rows 0 and 1, as source_names is a list of references.
    EXPECT_FALSE(horn->itemValue(zoral::link::PropertyDescriptor("corrugated_horn_mode_matching_plot", 2, "", "", ""))
                     .isValid());
}

// Checks the two plots with the same pattern as above: defaults as texts, the first row past the
// end, and references in the order they were added.
TEST(Mirrors, PatternAndSectionPlots)
{
    auto pattern = make("radiation_pattern_3d", "p");
    EXPECT_EQ(pattern->memberCount(), 8);
    const std::map<std::string, QString> defaults = {
        {"dynamic_range", "60.0"}, {"max_radius", "0.0 m"}, {"resolution", "1"}, {"transparency", "on"}};
    for (const auto& [path, text] : defaults)
        EXPECT_EQ(pattern->valueText(zoral::link::parseAttributePath(QString::fromStdString(path))), text) << path;
    EXPECT_EQ(pattern->propertyItem(3).name, "resolution");
    EXPECT_EQ(pattern->memberIndex("transparency"), 5);
    EXPECT_EQ(pattern->memberIndex("frequency_index"), 6);
    EXPECT_FALSE(pattern->itemValue(zoral::link::PropertyDescriptor("radiation_pattern_3d", 7, "", "", "")).isValid());
    // The default is in metres, and the assignment replaces the unit along with the value.
    pattern->setValueByPath("max_radius", QVariant::fromValue(kavro::Unit("mm", 80)));
    const auto radius = pattern->valueByPath("max_radius").value<kavro::Unit>();
    EXPECT_EQ(radius.unit(), "mm");
    EXPECT_DOUBLE_EQ(radius.valueInUnit(), 80);
    // No lower limit is set, so even a negative radius would be held as given.
    EXPECT_EQ(radius.minimum(), -kavro::kRealMax);

    auto section = make("horn_section_plot", "s");
    EXPECT_EQ(section->memberCount(), 5);
    EXPECT_EQ(section->memberName(1), "horn_section_names");
    EXPECT_EQ(section->valueText(zoral::link::parseAttributePath("plot_selection")), "everything");
    EXPECT_EQ(section->valueText(zoral::link::parseAttributePath("upper_lower")), "upper_and_lower");
    EXPECT_EQ(section->valueText(zoral::link::parseAttributePath("accuracy_index")), "1");
    // Five members and four rows, numbered 0 to 3: horn_section_names is the one without a row.
    EXPECT_FALSE(section->itemValue(zoral::link::PropertyDescriptor("horn_section_plot", 4, "", "", "")).isValid());
    auto a = make("circular_waveguide_section", "a"), b = make("smooth_walled_section", "b");
    section->member("horn_section_names")->references->push_back(a);
    section->member("horn_section_names")->references->push_back(b);
    EXPECT_EQ(section->references(), (std::vector<zoral::link::ClassBasePtr>{a, b}));
}
