// wizard_e2e_test.cpp — the horn wizard against the real zoral-analysis: the horns it builds are
// written through the proxy, saved by the analysis program as an object file and analysed by
// get_modes in a batch run; the corrugated horn must meet the taper it was designed for and match
// the waveguide across the band. Screenshots of every page reached are kept under the build tree.
#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "ZoralProxy.h"
#include "get_modes_support.h"
#include "gui_test_support.h"
#include "wizard_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace zoral::link;
using namespace zoral::mirrors;

using namespace wizard_test;
using namespace zoral::geometry;

using namespace zoral::wizard;

namespace {

struct Analysis {
    get_modes_test::Run run;
    std::vector<double> frequencies, returnLoss, beamWidth, levels;
    std::vector<int> beamSizes;
};

// The wizard's horn written to the analysis program, saved there, and analysed in a batch run over
// three frequencies of the band.
Analysis analyse(gui_test::RealAnalysisSession& session, const zoral::link::ClassBasePtr& horn,
                 const zoral_test::ScratchDir& dir)
{
    Analysis a;
    session.proxy->writeObjects({horn});
    // The horn and what it refers to (each section and its profile), one object file each: the
    // analysis program also holds the profile objects of the pages not taken, which stay unset.
    std::vector<zoral::link::ClassBasePtr> objects;
    for (const zoral::link::ClassBasePtr& section : *members::member(horn, "horn_sections").references) {
        objects.push_back(members::referenceOf(section, "profile"));
        objects.push_back(section);
    }
    objects.push_back(horn);
    std::string commands;
    for (const zoral::link::ClassBasePtr& o : objects) {
        const std::string file = o->name() + ".kob";
        session.channel()->request("files write object " + o->name() + " " + (dir.path() / file).string());
        commands += "files read all " + file + "\n";
    }
    a.run = get_modes_test::run_commands(dir, commands + get_modes_test::frequencies(14.0, 16.0, 3) +
                                                  "command object horn1 create corrugated_horn_mode_matching\n"
                                                  "command object horn1 set ( frequency : ref(f1), horn : ref(" +
                                                  horn->name() +
                                                  "), output_file_name : \"horn1.edi\" )\n"
                                                  "command object horn1 get_modes\n");
    if (!dir.exists("horn1.edi"))
        return a;
    get_modes_test::EdiReader edi((dir.path() / "horn1.edi").string());
    a.returnLoss = edi.doubles("horn1_ReturnLoss");
    a.beamWidth = edi.doubles("horn1_BeamWidth");
    a.beamSizes = edi.sizes("horn1_BeamWidth");
    a.levels = edi.doubles("horn1_BeamWidthLevels");
    return a;
}

TEST(WizardEndToEnd, CorrugatedHornMeetsItsTaperAndMatchesAcrossTheBand)
{
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    {
        WizardDriver d;
        d.setBand(14, 16, 15);
        d.toTaper(0);
        Page_Taper* t = d.page<Page_Taper>();
        EXPECT_EQ(t->doubleSpinBox_Taper->value(), -12);
        EXPECT_EQ(t->doubleSpinBox_TaperAngle->value(), 15);
        d.next();
        ASSERT_EQ(d.current(), d.page<Page_ModeConverter>());
        d.next();  // Finish
        ASSERT_EQ(d.wizard->result(), QDialog::Accepted);
        ASSERT_EQ(sectionNames(d.wizard->hornSections()), (std::vector<std::string>{"single_dc_mc_horn_section"}));

        const zoral_test::ScratchDir dir("zoral_wizard_corrugated_");
        const Analysis a = analyse(session, d.wizard->hornSections(), dir);
        ASSERT_EQ(a.run.exit_status, 0) << a.run.screen;
        ASSERT_EQ(a.returnLoss.size(), 3u) << a.run.out;
        for (double rl : a.returnLoss)
            EXPECT_GT(rl, 20) << a.run.out;
        // Beam widths by plane (0, 45, 90 degrees), level and frequency; the -12 dB level is the 4th.
        ASSERT_EQ(a.beamSizes, (std::vector<int>{3, 7, 3}));
        ASSERT_EQ(a.levels[3], -12);
        for (int f = 0; f < 3; ++f)
            for (int p = 0; p < 3; ++p) {
                const double angle = a.beamWidth[static_cast<std::size_t>(p + 3 * (3 + 7 * f))];
                EXPECT_NEAR(angle, 15, 2) << "frequency " << f << ", plane " << p << "\n" << a.run.out;
            }
        std::cout << "[ wizard ] corrugated horn: return loss";
        for (double rl : a.returnLoss)
            std::cout << " " << rl;
        std::cout << " dB; -12 dB angles (plane 0/45/90 at 14, 15, 16 GHz):";
        for (int f = 0; f < 3; ++f)
            for (int p = 0; p < 3; ++p)
                std::cout << " " << a.beamWidth[static_cast<std::size_t>(p + 3 * (3 + 7 * f))];
        std::cout << "\n";
    }
    session.end();
}

TEST(WizardEndToEnd, SmoothConicalHornAnalyses)
{
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    {
        WizardDriver d;
        d.setBand(14, 16, 15);
        d.toTaper(2);
        d.next();
        ASSERT_EQ(d.current(), d.page<Page_Smooth>());
        d.next();  // Finish
        ASSERT_EQ(sectionNames(d.wizard->hornSections()), (std::vector<std::string>{"smooth_horn_section"}));
        const zoral_test::ScratchDir dir("zoral_wizard_smooth_");
        const Analysis a = analyse(session, d.wizard->hornSections(), dir);
        ASSERT_EQ(a.run.exit_status, 0) << a.run.screen;
        ASSERT_EQ(a.returnLoss.size(), 3u) << a.run.out;
        for (double rl : a.returnLoss)
            EXPECT_TRUE(std::isfinite(rl) && rl > 0) << a.run.out;
        std::cout << "[ wizard ] smooth horn: return loss";
        for (double rl : a.returnLoss)
            std::cout << " " << rl;
        std::cout << " dB\n";
    }
    session.end();
}

// A dual-depth horn behind a smooth transition, which the taper page leads to for that horn type:
// the analysis program accepts both sections and analyses the horn.
TEST(WizardEndToEnd, DualDepthHornBehindATransitionAnalyses)
{
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    {
        WizardDriver d;
        d.setBand(14, 16, 15);
        d.toTaper(1);
        d.next();
        ASSERT_EQ(d.current(), d.page<Page_Transition>());
        d.page<Page_Transition>()->checkBox()->setChecked(true);
        d.next();
        ASSERT_EQ(d.current(), d.page<Page_Corrugated_Dual>());
        d.next();  // the summary
        d.next();  // Finish
        ASSERT_EQ(d.wizard->result(), QDialog::Accepted);
        ASSERT_EQ(sectionNames(d.wizard->hornSections()),
                  (std::vector<std::string>{"smooth_horn_section", "dual_dc_horn_section"}));
        const zoral_test::ScratchDir dir("zoral_wizard_dual_");
        const Analysis a = analyse(session, d.wizard->hornSections(), dir);
        ASSERT_EQ(a.run.exit_status, 0) << a.run.screen;
        ASSERT_EQ(a.returnLoss.size(), 3u) << a.run.out;
        for (double rl : a.returnLoss)
            EXPECT_TRUE(std::isfinite(rl) && rl > 0) << a.run.out;
        std::cout << "[ wizard ] dual-depth horn: return loss";
        for (double rl : a.returnLoss)
            std::cout << " " << rl;
        std::cout << " dB\n";
    }
    session.end();
}

// Every page the wizard's flows reach, on a real X server.
TEST(Screenshot, WizardPages)
{
    if (!std::getenv("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "run under Xvfb by the gui_wizard_screenshots test";
    zoral::link::ZoralProxy::setObjectFactory([](const std::string& type, const std::string& name, int) {
        return zoral::mirrors::createMirror(type, name, 2);
    });
    QDir().mkpath(SCREENSHOT_DIR);
    auto shoot = [](Wizard* w, const char* name) {
        QTest::qWait(100);
        const QString file = QString(SCREENSHOT_DIR) + "/wizard_" + name + ".png";
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    };
    {
        WizardDriver d;
        d.wizard->resize(1000, 640);
        shoot(d.wizard.get(), "1_frequency");
        d.next();
        shoot(d.wizard.get(), "2_waveguide");
        d.next();
        shoot(d.wizard.get(), "3_horntype");
        d.next();
        shoot(d.wizard.get(), "4_taper_corrugated");
        d.next();
        shoot(d.wizard.get(), "5_modeconverter");
        d.page<Page_ModeConverter>()->checkBox()->setChecked(false);
        d.next();
        shoot(d.wizard.get(), "6_corrugated");
        for (int i = 0; i < 3; ++i)
            d.previous();
        d.page<Page_HornType>()->radioButton_Smooth->setChecked(true);
        d.next();
        shoot(d.wizard.get(), "7_taper_smooth");
        d.next();
        d.page<Page_Smooth>()->comboBox_Profile->setCurrentIndex(1);
        shoot(d.wizard.get(), "8_smooth");
    }
    {
        // The transition and dual-depth pages, the dual-depth horn's way on from the taper page.
        WizardDriver d;
        d.wizard->resize(1000, 640);
        d.toTaper(1);
        d.next();
        d.page<Page_Transition>()->checkBox()->setChecked(true);
        shoot(d.wizard.get(), "9_transition");
        d.next();
        shoot(d.wizard.get(), "10_dual_depth");
        d.next();
        shoot(d.wizard.get(), "11_summary");
    }
    zoral::link::ZoralProxy::setObjectFactory(nullptr);
}

}  // namespace
