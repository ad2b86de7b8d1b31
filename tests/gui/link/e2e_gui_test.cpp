// e2e_gui_test.cpp — the GUI's link against the real zoral-analysis: the example horn's objects are
// created as twins, written in data mode, read back into fresh mirrors and compared; a program
// that cannot prove the channel token is refused.
#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "TError.h"
#include "ZoralConnector.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

namespace {

class RealAnalysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_session.start());
        m_proxy = m_session.proxy;
    }
    void TearDown() override
    {
        m_objects.clear();
        m_proxy.reset();
        m_session.end();
    }
    std::shared_ptr<zoral::mirrors::GeneratedObject> create(const std::string& type, const std::string& name)
    {
        auto o =
            std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(zoral::mirrors::createMirror(type, name, 0));
        m_objects.push_back(o);
        return o;
    }
    static void set(const zoral::link::ClassBasePtr& o, const char* path, const QVariant& v)
    {
        o->setValueByPath(path, v);
    }

    gui_test::RealAnalysisSession m_session;
    std::shared_ptr<zoral::link::ZoralProxy> m_proxy;
    std::vector<zoral::link::ClassBasePtr> m_objects;
    QTemporaryDir m_scratch;
};

QVariant mm(double v) { return QVariant::fromValue(kavro::Unit("mm", v)); }
QVariant ghz(double v) { return QVariant::fromValue(kavro::Unit("GHz", v)); }
QVariant real(double v) { return QVariant::fromValue(kavro::Real(v)); }
QVariant integer(int v) { return QVariant::fromValue(kavro::Integer(v, kavro::kIntegerMin, kavro::kIntegerMax)); }
QVariant choice(const char* c)
{
    kavro::Item i;
    i.setItems({c});
    return QVariant::fromValue(i);
}

// Every shown value, every reference name and every other member's bytes must agree.
void expectSameValues(const zoral::mirrors::GeneratedObject& a, const zoral::mirrors::GeneratedObject& b)
{
    SCOPED_TRACE(a.name());
    ASSERT_EQ(a.propertyCount(), b.propertyCount());
    auto& ma = const_cast<zoral::mirrors::GeneratedObject&>(a);
    auto& mb = const_cast<zoral::mirrors::GeneratedObject&>(b);
    for (int row = 0; row < a.propertyCount(); ++row) {
        const QVariant va = ma.rowValue(row), vb = mb.rowValue(row);
        SCOPED_TRACE(ma.itemName(row).toStdString());
        if (va.userType() == qMetaTypeId<kavro::Unit>())
            EXPECT_NEAR(va.value<kavro::Unit>().value(), vb.value<kavro::Unit>().value(),
                        1e-12 * std::max(1.0, std::fabs(va.value<kavro::Unit>().value())));
        else
            EXPECT_EQ(ma.itemValueText(ma.propertyItem(row)), mb.itemValueText(mb.propertyItem(row)));
    }
    for (const char* list : {"wavelength_list", "frequency_list"})
        if (const zoral::mirrors::MemberValue* la = a.member(list)) {
            const zoral::mirrors::MemberValue* lb = b.member(list);
            ASSERT_EQ(la->units->size(), lb->units->size());
            for (std::size_t i = 0; i < la->units->size(); ++i)
                EXPECT_NEAR((*la->units)[i].value(), (*lb->units)[i].value(),
                            1e-12 * std::fabs((*la->units)[i].value()));
        }
    const auto ra = a.references(), rb = b.references();
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t i = 0; i < ra.size(); ++i)
        EXPECT_EQ(ra[i] ? ra[i]->name() : "", rb[i] ? rb[i]->name() : "") << "reference " << i;
    for (int i = 0; i < a.memberCount(); ++i) {
        const zoral::mirrors::MemberKind k = a.spec().members[static_cast<std::size_t>(i)].kind;
        if (k != zoral::mirrors::MemberKind::Text && k != zoral::mirrors::MemberKind::Table2 &&
            k != zoral::mirrors::MemberKind::Table9 && k != zoral::mirrors::MemberKind::Rows)
            continue;
        zoral::values::Buffer ea, eb;
        a.encodeMember(i, ea);
        b.encodeMember(i, eb);
        EXPECT_EQ(ea, eb) << a.memberName(i);
    }
}

}  // namespace

TEST_F(RealAnalysis, ExampleHornObjectsRoundTripThroughDataMode)
{
    auto f15 = create("frequency_range", "f15");
    set(f15, "frequency_range:start_frequency", ghz(14));
    set(f15, "frequency_range:end_frequency", ghz(16));
    set(f15, "frequency_range:number_of_frequencies", integer(3));
    auto feed = create("circular_waveguide_section", "feed");
    set(feed, "radius", mm(9.5));
    set(feed, "length", mm(20));
    set(feed, "conductivity", QVariant::fromValue(kavro::Unit("S/m", 5.8e7)));
    auto mcProfile = create("linear_profile", "mc_profile");
    set(mcProfile, "input_radius", mm(9.5));
    set(mcProfile, "output_radius", mm(10.5));
    set(mcProfile, "length", mm(20));
    auto converter = create("single_depth_mode_converter", "converter");
    converter->member("profile")->reference = mcProfile;
    set(converter, "design_frequency", ghz(15));
    set(converter, "output_frequency", ghz(15));
    set(converter, "number_of_slots", integer(6));
    set(converter, "number_of_slots_mode_converter", integer(6));
    set(converter, "width_to_pitch_ratio", real(0.8));
    set(converter, "conductivity", QVariant::fromValue(kavro::Unit("S/m", 5.8e7)));
    auto flareProfile = create("linear_profile", "flare_profile");
    set(flareProfile, "input_radius", mm(10.5));
    set(flareProfile, "output_radius", mm(25));
    set(flareProfile, "length", mm(100));
    auto flare = create("single_depth_corrugated_section", "flare");
    flare->member("profile")->reference = flareProfile;
    set(flare, "start_depth", mm(5.9));
    set(flare, "end_depth", mm(5.3));
    set(flare, "number_of_slots", integer(30));
    set(flare, "width_to_pitch_ratio", real(0.8));
    set(flare, "conductivity", QVariant::fromValue(kavro::Unit("S/m", 5.8e7)));
    auto outside = create("piecewise_linear_exterior", "outside");
    set(outside, "length_unit", choice("mm"));
    const double nodes[][2] = {{0, 33}, {-100, 21}, {-145, 21}};
    for (const auto& n : nodes)
        outside->member("nodes")->rows2.push_back({kavro::Real(n[0]), kavro::Real(n[1])});
    auto horn = create("combined_horn_section", "horn");
    for (const zoral::link::ClassBasePtr& section :
         {zoral::link::ClassBasePtr(feed), zoral::link::ClassBasePtr(converter), zoral::link::ClassBasePtr(flare)})
        horn->member("horn_sections")->references->push_back(section);
    horn->member("horn_exterior")->reference = outside;
    auto analysis = create("corrugated_horn_mode_matching", "horn1");
    analysis->member("frequency")->reference = f15;
    analysis->member("horn")->reference = horn;
    analysis->member("output_file_name")->text.setText("horn1.edi");
    analysis->member("coef_file_name")->text.setText("horn1.bin");
    set(analysis, "additional_modes", integer(2));
    set(analysis, "fundamental_mode:polarisation", choice("linear_y"));
    set(analysis, "factor:db", real(-3));

    QSignalSpy errors(m_proxy.get(), &zoral::link::ZoralProxy::transmitError);
    m_proxy->writeObjects({analysis});  // everything it refers to goes with it
    ASSERT_EQ(errors.count(), 0) << errors[0][1].toString().toStdString();
    EXPECT_TRUE(m_proxy->browseIncomplete("").isEmpty());

    // Fresh mirrors attached to the twins, read from the analysis program.
    for (const zoral::link::ClassBasePtr& original : m_objects) {
        auto copy = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
            zoral::mirrors::createMirror(original->type(), original->name(), 2));
        m_proxy->readObjectAttributes(copy, 2);
        expectSameValues(*std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(original), *copy);
    }
    m_proxy->refreshObjects();
    EXPECT_EQ(m_proxy->listedObjects().size(), m_objects.size());
}

// An object the GUI writes is taken whole or not at all: when the analysis program refuses one
// member at last (or the first), the members written before it are put back too, and the twin
// reads back as it was. A member refused on the way and taken once the others came down (a mode
// converter's slots lowered below its old slot count) still leaves the object written whole.
TEST_F(RealAnalysis, AnObjectWriteIsTakenWholeOrNotAtAll)
{
    struct Row {
        const char* name;
        double radius_mm, length_mm, conductivity;
        bool refused;
    };
    const Row rows[] = {
        {"every member taken", 8, 30, 3e7, false},
        {"the last member refused", 8, 30, -1, true},
        {"the first member refused", -8, 30, 3e7, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = "feed" + std::to_string(&row - rows);  // a twin of its own
        auto feed = create("circular_waveguide_section", name);
        set(feed, "radius", mm(9.5));
        set(feed, "length", mm(20));
        set(feed, "conductivity", QVariant::fromValue(kavro::Unit("S/m", 5.8e7)));
        ASSERT_TRUE(m_proxy->writeObject(feed));
        set(feed, "radius", mm(row.radius_mm));
        set(feed, "length", mm(row.length_mm));
        set(feed, "conductivity", QVariant::fromValue(kavro::Unit("S/m", row.conductivity)));
        bool refused = false;
        try {
            m_proxy->writeObject(feed);
        } catch (const TError&) {
            refused = true;
        }
        EXPECT_EQ(refused, row.refused);
        auto twin = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
            zoral::mirrors::createMirror("circular_waveguide_section", name, 2));
        m_proxy->readObjectAttributes(twin, 2);
        const auto value = [&](const char* path) { return twin->valueByPath(path).value<kavro::Unit>(); };
        EXPECT_NEAR(value("radius").valueInUnit(), row.refused ? 9.5 : row.radius_mm, 1e-9);
        EXPECT_NEAR(value("length").valueInUnit(), row.refused ? 20 : row.length_mm, 1e-9);
        EXPECT_NEAR(value("conductivity").value(), row.refused ? 5.8e7 : row.conductivity, 1e-3);
    }
    auto profile = create("linear_profile", "mc_profile");
    set(profile, "input_radius", mm(9.5));
    set(profile, "output_radius", mm(10.5));
    set(profile, "length", mm(20));
    auto converter = create("single_depth_mode_converter", "converter");
    converter->member("profile")->reference = profile;
    set(converter, "design_frequency", ghz(15));
    set(converter, "output_frequency", ghz(15));
    set(converter, "number_of_slots", integer(6));
    set(converter, "number_of_slots_mode_converter", integer(6));
    set(converter, "width_to_pitch_ratio", real(0.8));
    set(converter, "conductivity", QVariant::fromValue(kavro::Unit("S/m", 5.8e7)));
    const auto written = [&] {
        try {
            m_proxy->writeObject(converter);
            return std::string();
        } catch (const TError& e) {
            return e.message.toStdString();
        }
    };
    ASSERT_EQ(written(), "");
    set(converter, "number_of_slots", integer(3));
    set(converter, "number_of_slots_mode_converter", integer(3));
    EXPECT_EQ(written(), "");
    auto twin = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
        zoral::mirrors::createMirror("single_depth_mode_converter", "converter", 2));
    m_proxy->readObjectAttributes(twin, 2);
    EXPECT_EQ(twin->valueByPath("number_of_slots").value<kavro::Integer>().value(), 3);
    EXPECT_EQ(twin->valueByPath("number_of_slots_mode_converter").value<kavro::Integer>().value(), 3);
}

TEST_F(RealAnalysis, EveryMirrorClassHasATwinThatTakesItsValues)
{
    for (const zoral::mirrors::ClassSpec* spec : zoral::mirrors::mirrorClasses()) {
        SCOPED_TRACE(spec->type);
        auto o = create(spec->type, "");
        ASSERT_TRUE(o);
        EXPECT_EQ(m_proxy->objectType(QString::fromStdString(o->name())), QString::fromStdString(spec->type));
        // The twin's own values first: the units of its attributes come from the analysis program.
        m_proxy->readOneObject(o);
        // Move every shown number off its default, inside its limits, in the unit it came in.
        for (int row = 0; row < o->propertyCount(); ++row) {
            const QVariant v = o->rowValue(row);
            if (v.userType() == qMetaTypeId<kavro::Real>()) {
                const auto r = v.value<kavro::Real>();
                const double next = r.maximum() < kavro::kRealMax ? (r.minimum() + r.maximum()) / 2 : r.value() * 0.75;
                o->setRowValue(row, real(next));
            } else if (v.userType() == qMetaTypeId<kavro::Unit>()) {
                kavro::Unit next = v.value<kavro::Unit>();
                next.setValueInUnit(3.5);
                o->setRowValue(row, QVariant::fromValue(next));
            } else if (v.userType() == qMetaTypeId<kavro::Integer>()) {
                o->setRowValue(row, integer(std::max(1, v.value<kavro::Integer>().minimum()) + 2));
            }
        }
        // The spherical-wave expansion samples an even number of azimuths, at least 4.
        if (spec->type == "swe")
            set(o, "sphere_sample:n_phi", integer(4));
        // The genetic algorithm codes each variable in 8 to 64 bits.
        if (spec->type == "optimisation_manager")
            set(o, "ga_number_bits", integer(16));
        // Tables get a few rising rows (z, rho); a piecewise-linear reflector's contour starts and
        // ends on the axis, a spline reflector's rises from it.
        if (o->member("coor_order"))
            set(o, "coor_order", choice("z_rho"));
        const bool closed = spec->type == "piecewise_linear_reflector" || spec->type == "tabulated_circ_sym_reflector";
        const bool fromAxis = spec->type == "spline_circ_sym_reflector";
        for (int i = 0; i < o->memberCount(); ++i) {
            zoral::mirrors::MemberValue* m = o->member(o->memberName(i));
            // A goal table gets one new row: goals objects without goals are refused. (Variables name
            // real targets; they travel in the optimisation mirrors' own test.)
            if (m->spec->kind == zoral::mirrors::MemberKind::Rows && spec->type != "optimisation_variables")
                ASSERT_TRUE(o->insertRow(m->spec->name, 1));
            for (int r = 0; r < 4; ++r) {
                if (m->spec->kind == zoral::mirrors::MemberKind::Table2)
                    m->rows2.push_back({kavro::Real(10.0 * r), kavro::Real(closed ? (r == 0 || r == 3 ? 0 : 20)
                                                                                  : (fromAxis ? 0 : 10) + 2.5 * r)});
                if (m->spec->kind == zoral::mirrors::MemberKind::Table9) {
                    std::array<kavro::Real, 9> row;
                    for (int c = 0; c < 9; ++c)
                        row[static_cast<std::size_t>(c)] = kavro::Real(1 + r + 0.5 * c);
                    m->rows9.push_back(row);
                }
            }
        }
        // A file name names a small curve (rho z per line).
        if (zoral::mirrors::MemberValue* file = o->member("file_name")) {
            const QString path = m_scratch.path() + "/curve.dat";
            QFile curve(path);
            ASSERT_TRUE(curve.open(QIODevice::WriteOnly));
            curve.write("0 0\n10 5\n20 12\n30 25\n");
            file->text.setText(path.toStdString());
            set(o, "r_factor", real(1.5));  // scaling factors of a fresh twin are 0
            set(o, "z_factor", real(2));
        }
        // Lists get two positive elements.
        if (auto* list = o->member("wavelength_list"))
            *static_cast<std::vector<kavro::Unit>*>(list->units.get()) = {kavro::Unit("mm", 20), kavro::Unit("mm", 25)};
        if (auto* list = o->member("frequency_list"))
            *static_cast<std::vector<kavro::Unit>*>(list->units.get()) = {kavro::Unit("GHz", 14),
                                                                          kavro::Unit("GHz", 15.5)};
        QSignalSpy errors(m_proxy.get(), &zoral::link::ZoralProxy::transmitError);
        m_proxy->writeObjects({o});
        ASSERT_EQ(errors.count(), 0) << errors[0][1].toString().toStdString();
        auto copy = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
            zoral::mirrors::createMirror(spec->type, o->name(), 2));
        m_proxy->readObjectAttributes(copy, 2);
        expectSameValues(*o, *copy);
    }
}

// A function instance whose commands are longer than a record (a long object name in its
// arguments) is made whole: the analysis program holds the whole reference and writes it into the
// command file.
TEST_F(RealAnalysis, FunctionInstanceOfALongNameKeepsItsWholeArguments)
{
    const std::string source(100, 'h');
    m_proxy->createObject("f", "frequency");
    m_proxy->createObject(source, "corrugated_horn_mode_matching");
    m_proxy->createObject("c", "spherical_cut");
    const std::string arguments = "source: ref(" + source + ")";
    ASSERT_GT(("command function c_00000 set (" + arguments + ") ").size(), 132u);
    std::string instance;
    ASSERT_NO_THROW(instance = m_proxy->createFunction("c", "get_field", arguments));
    EXPECT_EQ(instance, "c_00000");
    EXPECT_EQ(m_proxy->channel()->browseFunctions(), std::vector<std::string>{"c_00000"});
    const QString kmd = m_scratch.filePath("run.kmd");
    m_proxy->writeKmdFile(kmd.toStdString());
    QFile file(kmd);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    EXPECT_NE(text.find("COMMAND OBJECT c get_field ( source :"), std::string::npos) << text;
    EXPECT_NE(text.find("ref(" + source + ")"), std::string::npos) << text;
}

TEST_F(RealAnalysis, PlotWindowAndBeamTubeTwinsKeepTheirReferences)
{
    // zoral-analysis keeps these two for the GUI only: what the GUI writes, references included,
    // must come back as it was, and the twins are listed so that the GUI can find and delete them.
    auto analysis = create("corrugated_horn_mode_matching", "horn1");
    auto pictures = create("horn_section_plot", "pictures");
    auto tube = create("gaussian_beam_tube", "tube");
    tube->member("source_names")->references->push_back(analysis);
    set(tube, "plot_status", choice("off"));
    set(tube, "beam_path_range:end", mm(1500));
    set(tube, "beam_path_range:number_of_cross_sections", integer(20));
    set(tube, "ray_tube_facets", integer(8));
    set(tube, "power_level", real(-3));
    auto window = create("plot_window", "pw");
    window->member("plot_objects")->references->push_back(pictures);
    window->member("plot_objects")->references->push_back(tube);
    set(window, "resolution", integer(5));

    QSignalSpy errors(m_proxy.get(), &zoral::link::ZoralProxy::transmitError);
    m_proxy->writeObjects({window});  // the plot objects and the analysis go with it
    ASSERT_EQ(errors.count(), 0) << errors[0][1].toString().toStdString();
    EXPECT_EQ(m_proxy->objectType("pw"), "plot_window");
    EXPECT_EQ(m_proxy->objectType("tube"), "gaussian_beam_tube");
    for (const zoral::link::ClassBasePtr& original :
         {zoral::link::ClassBasePtr(window), zoral::link::ClassBasePtr(tube)}) {
        auto copy = std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(
            zoral::mirrors::createMirror(original->type(), original->name(), 2));
        m_proxy->readObjectAttributes(copy, 2);
        expectSameValues(*std::dynamic_pointer_cast<zoral::mirrors::GeneratedObject>(original), *copy);
    }
    // Complete from creation: neither holds up a computation.
    const QSet<QString> incomplete = m_proxy->browseIncomplete("");
    EXPECT_FALSE(incomplete.contains("pw"));
    EXPECT_FALSE(incomplete.contains("tube"));
    // The last pointer to a mirror deletes its twin.
    window.reset();
    tube.reset();
    m_objects.clear();
    m_proxy->refreshObjects();
    EXPECT_TRUE(m_proxy->objectType("pw").isEmpty());
    EXPECT_TRUE(m_proxy->objectType("tube").isEmpty());
}

TEST(RealAnalysisAdmission, ProgramWithoutTheTokenIsRefused)
{
    // A wrapper that starts the real program without the token it was handed.
    QTemporaryDir dir;
    const QString wrapper = dir.path() + "/zoral-analysis";
    {
        QFile f(wrapper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\nunset ZORAL_CHANNEL_TOKEN\nexec '") + ZORAL_BIN_DIR +
                "/zoral-analysis' \"$@\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QSettings("KAVRO", "ZORAL").setValue(ZoralConnector::kSettingsKey, dir.path());
    gui_test::userMessages().clear();
    ZoralConnector connector{QString()};
    connector.setConnectTimeout(3000);
    QSignalSpy failure(&connector, &ZoralConnector::connectionFailure);
    QString out, log;
    EXPECT_THROW(connector.run(nullptr, out, log), TError);
    EXPECT_EQ(failure.count(), 1);
    ASSERT_FALSE(gui_test::userMessages().empty());
    EXPECT_EQ(gui_test::userMessages().back().text, "Timeout.. no connection to analysis module!");
    EXPECT_FALSE(connector.channel()->isConnected());
}
