// wizard_logic_test.cpp — the horn wizard offscreen, with detached mirror objects: its numerics
// against closed forms and the tabulated telling values, the pages' proposals, the held quantity of
// the corrugated page, the page flow with its buttons, the sections collected at Finish, quitting.
#include "EstimationTable.h"
#include "GeometryFactory.h"
#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "WizardMath.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"
#include "wizard_fixture.h"

#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;

using namespace wizard_test;
using namespace zoral::geometry;

using namespace zoral::wizard;

namespace {

class WizardLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No analysis program: every new object is a detached mirror.
        zoral::link::ZoralProxy::setObjectFactory([](const std::string& type, const std::string& name, int) {
            return zoral::mirrors::createMirror(type, name, 2);
        });
        gui_test::userMessages().clear();
    }
    void TearDown() override { zoral::link::ZoralProxy::setObjectFactory(nullptr); }
};

double j1(double x, void*) { return Service_Math::besselJ1(x); }
double j0(double x, void*) { return Service_Math::besselJ0(x); }
double cubic(double x, void*) { return (x - 1) * (x * x + 1); }

TEST(WizardMath, BesselFunctionsAgreeWithTheLibraryAndTheirZeros)
{
    EXPECT_EQ(Service_Math::besselJ0(0), 1.0);
    EXPECT_EQ(Service_Math::besselJ1(0), 0.0);
    for (double x : {0.3, 1.0, 2.5, 3.999, 4.0, 4.001, 6.0, 10.0, 25.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(Service_Math::besselJ0(x), std::cyl_bessel_j(0.0, x), 2e-8);
        EXPECT_NEAR(Service_Math::besselJ1(x), std::cyl_bessel_j(1.0, x), 2e-8);
    }
    EXPECT_NEAR(Service_Math::findRoot(j1, 3.6, 4.1, 1e-10), 3.831705970, 1e-7);
    EXPECT_NEAR(Service_Math::findRoot(j0, 2.3, 2.5, 1e-10), 2.404825558, 1e-7);
    EXPECT_NEAR(Service_Math::findRoot(cubic, -3, 5, 1e-12), 1.0, 1e-10);
    // No sign change: the lower end comes back unchanged.
    EXPECT_EQ(Service_Math::findRoot(j0, 0, 1, 1e-10), 0.0);
}

// The aperture J0(x01 t) without phase error has the far field x01^2 J0(u) / (x01^2 - u^2) relative
// to its axis (Lommel's integral), and the aperture efficiency 4 / x01^2.
TEST(EstimationTable, RowsFollowTheApertureFieldAndTheTellingValues)
{
    EXPECT_EQ(estimation_table::value(0, 1), 33.558605);
    EXPECT_EQ(estimation_table::value(0, 6), 31.302491);
    const double x01 = 2.404825557695773;
    EXPECT_NEAR(estimation_table::value(1, 1), 10 * std::log10(4 / (x01 * x01)) + 20 * std::log10(180 / M_PI), 2e-3);
    for (int row : {50, 150, 300, 400, 450, 500, 700, 1000}) {
        const double u = row / 100.0;
        const double closed = 20 * std::log10(std::fabs(x01 * x01 * std::cyl_bessel_j(0.0, u) / (x01 * x01 - u * u)));
        EXPECT_NEAR(estimation_table::value(row, 1) - estimation_table::value(1, 1), closed, 0.01) << u;
    }
    // Telling rows of the main lobe, all six phase errors.
    const double telling[][7] = {{1, 32.8824, 32.7973, 32.5415, 32.1138, 31.5125, 30.7368},
                                 {2, 30.777, 30.7081, 30.5018, 30.1591, 29.6822, 29.0754},
                                 {3, 26.9546, 26.9408, 26.8969, 26.816, 26.6881, 26.5013},
                                 {4, 20.6092, 20.8425, 21.4412, 22.1957, 22.9271, 23.5315},
                                 {5, 8.2248, 11.0445, 14.7813, 17.5001, 19.4239, 20.7883}};
    for (const auto& r : telling)
        for (int c = 1; c <= 6; ++c)
            EXPECT_NEAR(estimation_table::value(static_cast<int>(r[0] * 100), c), r[c], 0.11) << r[0] << " " << c;
    // The lookup: linear between rows, the last row at and beyond u = 12.
    const double mid = 0.5 * (estimation_table::value(428, 4) + estimation_table::value(429, 4));
    EXPECT_NEAR(estimation_table::level(4, 4.285), mid - estimation_table::value(0, 4), 1e-9);
    EXPECT_EQ(estimation_table::level(2, 12), estimation_table::value(1200, 2) - estimation_table::value(0, 2));
}

TEST(EstimationModel, CandidatesForATwelveDecibelTaperAtFifteenDegrees)
{
    SingleDepthEstimationModel model;
    const double lambda = 299792458 / 22.138e9;
    model.setParameters(-12, 15, kavro::Unit::fromMetres(lambda), kavro::Unit::fromMetres(6.466e-3));
    ASSERT_EQ(model.rowCount(), 5);
    const EstimationRow r = model.row(2);
    EXPECT_NEAR(r.phaseError.value(), 0.3, 1e-12);
    EXPECT_NEAR(r.u.value(), 4.287, 0.002);
    EXPECT_NEAR(r.diameter.value() * 1000, 71.40, 0.05);
    EXPECT_NEAR(r.flareAngle.value(), 12.98, 0.01);
    EXPECT_NEAR(r.length.value() * 1000, 126.8, 0.1);
    EXPECT_NEAR(r.directivity.value(), 21.98, 0.01);
    EXPECT_NEAR(r.efficiency.value(), 0.574, 0.001);
    // Directivity and efficiency agree: G = eta (pi D / lambda)^2.
    EXPECT_NEAR(std::pow(10, r.directivity.value() / 10),
                r.efficiency.value() * std::pow(M_PI * r.diameter.value() / lambda, 2), 1e-9);
    EXPECT_NEAR(model.row(0).diameter.value() * 1000, 65.23, 0.05);
    EXPECT_NEAR(model.row(0).length.value() * 1000, 314.3, 0.3);
    EXPECT_NEAR(model.row(4).diameter.value() * 1000, 92.62, 0.09);
    EXPECT_NEAR(model.row(4).flareAngle.value(), 16.64, 0.01);
    EXPECT_EQ(model.data(model.index(4, 4), Qt::ForegroundRole), QVariant());
    // The titles the table shows, each column's with its unit, and none beyond them.
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles.join("|").toStdString(),
              "Δ / λ|Efficiency\n[%]|Diameter\n[mm]|Length\n[mm]|Θ f\n[°]|Directivity\n[dBi]");
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.row(7).phaseError.value(), 0.5);  // outside the list: the default row

    // A wide taper angle gives flare angles above 20 degrees: red and bold.
    model.setParameters(-3, 40, kavro::Unit::fromMetres(lambda), kavro::Unit::fromMetres(6.466e-3));
    ASSERT_GT(model.row(4).flareAngle.value(), 20);
    EXPECT_EQ(model.data(model.index(4, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.data(model.index(4, 4), Qt::FontRole).value<QFont>().weight(), 75);

    // A taper the table cannot reach: the row has no size and shows a dash, never a NaN.
    model.setParameters(-45, 15, kavro::Unit::fromMetres(lambda), kavro::Unit::fromMetres(6.466e-3));
    EXPECT_FALSE(model.row(4).defined);  // the 0.5 column ends near -33 dB
    EXPECT_TRUE(model.row(0).defined);   // the 0.1 column reaches about -50 dB
    EXPECT_EQ(model.data(model.index(4, 2), Qt::DisplayRole).toString(), QString(QChar(0x2013)));
    EXPECT_EQ(model.row(4).diameter.value(), 0.0);
    EXPECT_FALSE(model.flags(model.index(4, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
}

TEST_F(WizardLogic, FrequencyAndWaveguideProposalsOfTheKBand)
{
    WizardDriver d;
    Page_Frequency* f = d.page<Page_Frequency>();
    EXPECT_EQ(d.wizard->windowTitle(), "Horn Wizard");
    EXPECT_EQ(d.wizard->titleLabel()->text(), "Frequency Set-up");
    EXPECT_FALSE(d.wizard->previousButton()->isEnabled());
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Next");
    EXPECT_EQ(f->comboBox_FrequencyBand->currentText(), "K");
    EXPECT_EQ(f->label_LowerLimitValue->text(), "18.0 GHz");
    EXPECT_EQ(f->label_UpperLimitValue->text(), "26.5 GHz");
    EXPECT_NEAR(ghz(d.wizard->lowerFrequency()), 20.025, 1e-9);
    EXPECT_NEAR(ghz(d.wizard->upperFrequency()), 24.475, 1e-9);
    EXPECT_EQ(f->label_Frequency_Ratio_Value->text(), "1.22:1");
    EXPECT_EQ(f->label_Bandwidth_Value->text(), "20.00 %");
    EXPECT_NEAR(ghz(d.wizard->designFrequency()), std::sqrt(20.025 * 24.475), 1e-9);
    EXPECT_NEAR(f->doubleSpinBox_c_naught->value(), 1.025, 1e-12);
    EXPECT_NEAR(ghz(d.wizard->outputFrequency()), 1.025 * std::sqrt(20.025 * 24.475), 1e-9);

    d.next();
    Page_Waveguide* w = d.page<Page_Waveguide>();
    EXPECT_EQ(d.current(), w);
    EXPECT_TRUE(d.wizard->previousButton()->isEnabled());
    const double proposed = 3 * 299792458 / (2 * M_PI * 22.138e9) * 1000;
    EXPECT_NEAR(mm(w->Waveguide_Radius), proposed, 0.002);
    EXPECT_NEAR(ghz(w->cutoffTE11()), 13.59, 0.01);
    EXPECT_NEAR(ghz(w->cutoffTM11()), 28.28, 0.01);
    EXPECT_EQ(w->label_Caution->text(), "<font color=\"black\">None</font>");
    // 10 mm: TE11 at 8.785 GHz, TM11 at 18.28 GHz, inside the band.
    type(w->Waveguide_Radius, 10);
    EXPECT_NEAR(ghz(w->cutoffTE11()), 8.785, 0.001);
    EXPECT_NEAR(ghz(w->cutoffTM11()), 18.28, 0.01);
    EXPECT_EQ(w->label_Caution->text(),
              "<font color=\"red\">TM11 can propagate at the frequencies inside the frequency band.</font>");
    EXPECT_NEAR(mm(w->outputRadius()), 10, 1e-9);
    // Too small for TE11 at the lower band limit: raised to the minimum radius, with the warning.
    type(w->Waveguide_Radius, 2);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "Waveguide radius warning");
    EXPECT_NEAR(mm(w->Waveguide_Radius), 551971877.82044 / (20.025e9 * 2 * M_PI) * 1000, 1e-4);
    EXPECT_NEAR(ghz(w->cutoffTE11()), 20.025, 1e-3);

    // "Not Specified" proposes 450 to 550 GHz.
    d.previous();
    f->comboBox_FrequencyBand->setCurrentIndex(10);
    EXPECT_NEAR(ghz(d.wizard->lowerFrequency()), 450, 1e-9);
    EXPECT_NEAR(ghz(d.wizard->upperFrequency()), 550, 1e-9);
    // An upper frequency typed below the proposed lower one stays: the proposal moves below it by
    // the proposal's ratio. A wide band puts the design frequency at 1.2 times the lower one and the
    // multiplier at 1.1.
    type(f->frequency_maximum, 400);
    EXPECT_NEAR(ghz(d.wizard->upperFrequency()), 400, 1e-9);
    EXPECT_NEAR(ghz(d.wizard->lowerFrequency()), 400 * 0.9 / 1.1, 1e-9);
    type(f->frequency_minimum, 100);
    type(f->frequency_maximum, 200);
    EXPECT_NEAR(ghz(d.wizard->designFrequency()), 120, 1e-9);
    EXPECT_NEAR(f->doubleSpinBox_c_naught->value(), 1.1, 1e-12);
    // Both typed: a lower frequency above the upper one is set back to it, and the page says so.
    type(f->frequency_minimum, 250);
    EXPECT_NEAR(ghz(d.wizard->lowerFrequency()), 200, 1e-9);
    EXPECT_EQ(f->label_FrequencyNote->text(),
              "The lower frequency 250.0 GHz lies above the upper frequency: it is set to 200.0 GHz.");
}

TEST_F(WizardLogic, TaperPageSizesTheCorrugatedAndTheSmoothHorn)
{
    WizardDriver d;
    d.toTaper(0);
    Page_Taper* t = d.page<Page_Taper>();
    ASSERT_EQ(d.current(), t);
    EXPECT_EQ(t->tableView_Estimate->currentIndex().row(), 2);
    EXPECT_NEAR(t->selectedRow().diameter.value() * 1000, 71.40, 0.05);
    EXPECT_NEAR(mm(d.wizard->apertureRadius()), 35.70, 0.03);
    EXPECT_NEAR(t->label_Aperture_Est->text().toDouble(), 2.6363, 2.6363e-3);
    EXPECT_NEAR(t->angle().value(), 12.98, 0.01);
    EXPECT_TRUE(t->angleSet());
    EXPECT_TRUE(d.wizard->nextButton()->isEnabled());
    // Another row moves the aperture and the angle.
    t->tableView_Estimate->setCurrentIndex(t->model()->index(0, 0));
    EXPECT_NEAR(mm(d.wizard->apertureRadius()), 65.23 / 2, 0.03);
    // A taper beyond the reach of the chosen row: no aperture, and Next stays off.
    t->tableView_Estimate->setCurrentIndex(t->model()->index(4, 0));
    t->doubleSpinBox_Taper->setValue(-45);
    EXPECT_FALSE(t->selectedRow().defined);
    EXPECT_FALSE(d.wizard->nextButton()->isEnabled());

    d.previous();
    d.page<Page_HornType>()->radioButton_Smooth->setChecked(true);
    d.next();
    t->doubleSpinBox_Taper->setValue(-12);
    EXPECT_TRUE(t->tableView_Estimate->isHidden());
    EXPECT_EQ(t->label_Aperture_Est->text(), "2.4627");
    EXPECT_TRUE(d.wizard->nextButton()->isEnabled());
}

TEST_F(WizardLogic, CorrugatedPagesAtTenGigahertz)
{
    WizardDriver d;
    d.setBand(9.5, 10.5, 10);
    d.toTaper(0);
    d.next();
    Page_ModeConverter* m = d.page<Page_ModeConverter>();
    ASSERT_EQ(d.current(), m);
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Finish");
    Page_Corrugated* mc = m->corrugated();
    EXPECT_NEAR(mm(mc->Corrugation_Pitch), 299792458 / 10e9 / 8 * 1000, 1e-9);  // 3.75 mm
    EXPECT_NEAR(mm(mc->value_Start_Depth), 299792458 / 10e9 / 4 * 1000, 1e-9);  // 7.49 mm
    // The length follows the flare angle of the taper page from the waveguide to the aperture.
    const double a = mm(d.wizard->apertureRadius()), r0 = mm(d.page<Page_Waveguide>()->outputRadius());
    const double theta = d.page<Page_Taper>()->angle().value() * M_PI / 180;
    EXPECT_NEAR(mm(mc->Section_Length), (a - r0) / std::tan(theta), 1e-6);
    EXPECT_EQ(mc->spinBox_Corrugations->value(),
              static_cast<int>(mm(mc->Section_Length) / mm(mc->Corrugation_Pitch) + 0.5));
    EXPECT_EQ(mc->spinBox_Modeconverter->value(), 16);
    mc->comboBox_ModeConverter_Type->setCurrentIndex(2);
    EXPECT_EQ(mc->spinBox_Modeconverter->value(), 9);
    mc->comboBox_ModeConverter_Type->setCurrentIndex(1);
    EXPECT_EQ(mc->spinBox_Modeconverter->value(), 16);

    // Without the mode converter the flow goes on to the single-depth page.
    m->checkBox()->setChecked(false);
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Next");
    d.next();
    Page_Corrugated* c = d.page<Page_Corrugated>();
    ASSERT_EQ(d.current(), c);
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Finish");
    const double pitch = mm(c->Corrugation_Pitch);
    EXPECT_NEAR(pitch, 3.7474, 1e-3);
    EXPECT_NEAR(mm(c->value_Start_Depth), 7.4948, 1e-3);
    EXPECT_NEAR(mm(c->inputRadius()), r0,
                1e-9);  // the unchecked host is looked past
    // Pitch held: the length snaps to whole pitches (a field takes a length as typed, so the half
    // pitch between two counts is no test of the rounding).
    type(c->Section_Length, 10.3 * pitch);
    EXPECT_EQ(c->spinBox_Corrugations->value(), 10);
    EXPECT_NEAR(mm(c->Section_Length), 10 * pitch, 1e-3);
    type(c->Section_Length, 10.6 * pitch);
    EXPECT_EQ(c->spinBox_Corrugations->value(), 11);
    // Number held: the pitch follows the length.
    c->radioButton_Corrugations->setChecked(true);
    type(c->Section_Length, 50);
    EXPECT_EQ(c->spinBox_Corrugations->value(), 11);
    EXPECT_NEAR(mm(c->Corrugation_Pitch), 50.0 / 11, 1e-4);
    // Length held: a new pitch gives the rounded number, then the pitch that fills the length.
    c->radioButton_Length->setChecked(true);
    type(c->Corrugation_Pitch, 4.4);
    EXPECT_EQ(c->spinBox_Corrugations->value(), 11);
    EXPECT_NEAR(mm(c->Corrugation_Pitch), 50.0 / 11, 1e-4);
    // An exit radius below the start radius is the start radius.
    type(c->Section_Exit_Radius, 1);
    EXPECT_NEAR(mm(c->outputRadius()), r0, 1e-3);
    EXPECT_NEAR(mm(c->Section_Exit_Radius), r0, 1e-3);

    d.next();  // Finish
    EXPECT_EQ(d.wizard->result(), QDialog::Accepted);
    const auto names = sectionNames(d.wizard->hornSections());
    EXPECT_EQ(names, (std::vector<std::string>{"single_dc_horn_section"}));
    const zoral::link::ClassBasePtr s = (*members::member(d.wizard->hornSections(), "horn_sections").references)[0];
    EXPECT_EQ(s->type(), "single_depth_corrugated_section");
    EXPECT_EQ(members::integerOf(s, "number_of_slots").value(), 11);
    EXPECT_NEAR(members::unitOf(s, "start_depth").value(), 299792458 / 10e9 / 4, 1e-12);
    EXPECT_NEAR(members::unitOf(s, "conductivity").value(), 3.3e7, 1);
    const zoral::link::ClassBasePtr p = members::referenceOf(s, "profile");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type(), "linear_profile");
    EXPECT_NEAR(members::unitOf(p, "length").value() * 1000, 50, 1e-3);
}

TEST_F(WizardLogic, ModeConverterPathFinishesWithOneConverterSection)
{
    WizardDriver d;
    d.toTaper(0);
    d.next();
    ASSERT_EQ(d.current(), d.page<Page_ModeConverter>());
    const auto names = sectionNames(d.wizard->hornSections());  // ready as soon as Finish is offered
    EXPECT_EQ(names, (std::vector<std::string>{"single_dc_mc_horn_section"}));
    // Back and along the other branch: the collection follows the current path only.
    d.page<Page_ModeConverter>()->checkBox()->setChecked(false);
    d.next();
    d.next();
    EXPECT_EQ(sectionNames(d.wizard->hornSections()), (std::vector<std::string>{"single_dc_horn_section"}));
}

// The design frequency goes to the project at Finish and only then: not while the pages are shown,
// not when the run is quit.
TEST_F(WizardLogic, FinishHandsTheDesignFrequencyToTheProject)
{
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "quit");
        WizardDriver d;
        std::vector<double> handed;
        d.wizard->setDesignFrequencyTarget([&handed](const kavro::Unit& f) { handed.push_back(f.value()); });
        d.setBand(19, 21, 20);
        d.toTaper(2);
        d.next();  // smooth section
        ASSERT_EQ(d.wizard->nextButton()->text(), "&Finish");
        EXPECT_TRUE(handed.empty());
        if (finish) {
            d.next();
            EXPECT_EQ(d.wizard->result(), QDialog::Accepted);
            EXPECT_EQ(handed, std::vector<double>{20e9});
        } else {
            const Wizard::Question previous =
                Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
            d.wizard->on_button_Cancel_clicked();
            Wizard::setQuestionHandler(previous);
            EXPECT_TRUE(handed.empty());
        }
    }
}

// The transition and dual-depth pages stand off the wizard's own flow: the test routes the taper
// page of a dual-depth horn to the transition page, which then leads to the dual-depth page.
TEST_F(WizardLogic, SmoothTransitionLeadsToTheDualDepthPage)
{
    WizardDriver d;
    d.setBand(9.5, 10.5, 10);
    d.next();
    type(d.page<Page_Waveguide>()->Waveguide_Radius, 10);
    d.previous();
    Page_Transition* t = d.page<Page_Transition>();
    d.toTaper(1);
    d.next();
    ASSERT_EQ(d.current(), t);
    EXPECT_EQ(t->hornType, 1);
    EXPECT_EQ(d.wizard->titleLabel()->text(), "Transition");
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Next");
    auto* framed = qobject_cast<Page_Smooth*>(t->framedPage());
    ASSERT_TRUE(framed);
    EXPECT_FALSE(t->checkBox()->isChecked());
    EXPECT_FALSE(framed->isVisible());

    // Checking the box makes the framed page propose a transition at once: k a = 3 at the design
    // frequency and a quarter wavelength long, with the flare angle hidden.
    const double lambda = 299792458 / 10e9;
    t->checkBox()->setChecked(true);
    EXPECT_TRUE(framed->isVisible());
    EXPECT_FALSE(framed->frame_Angle->isVisible());
    EXPECT_NEAR(mm(framed->inputRadius()), 10, 1e-9);
    EXPECT_NEAR(mm(framed->outputRadius()), 3 * lambda / (2 * M_PI) * 1000, 1e-6);  // 14.31 mm
    EXPECT_NEAR(mm(framed->Section_Length), lambda / 4 * 1000, 1e-3);               // 7.49 mm
    EXPECT_TRUE(d.wizard->descriptionBrowser()->toHtml().contains("transition"));

    // On to the dual-depth page, which starts where the transition ends and proposes a 15 degree
    // flare to the aperture, a pitch of an eighth wavelength and equal shallow and deep depths.
    d.next();
    auto* dual = d.page<Page_Corrugated_Dual>();
    ASSERT_EQ(d.current(), dual);
    const double start = mm(framed->outputRadius());
    const double aperture = mm(d.wizard->apertureRadius());
    ASSERT_GT(aperture, start);
    EXPECT_NEAR(mm(dual->inputRadius()), start, 1e-9);
    EXPECT_NEAR(mm(dual->outputRadius()), aperture, 1e-6);
    EXPECT_NEAR(mm(dual->Section_Length), (aperture - start) / std::tan(15 * M_PI / 180), 1e-3);
    EXPECT_NEAR(mm(dual->Corrugation_Pitch), lambda / 8 * 1000, 1e-3);
    const double endQuarter = 299792458 / d.wizard->outputFrequency().value() / 4 * 1000;
    for (TUnitLineEdit* start : {dual->value_Shallow_Start, dual->value_Deep_Start})
        EXPECT_NEAR(mm(start), lambda / 4 * 1000, 1e-3);
    for (TUnitLineEdit* end : {dual->value_Shallow_End, dual->value_Deep_End})
        EXPECT_NEAR(mm(end), endQuarter, 1e-3);
    EXPECT_EQ(dual->spinBox_Corrugations->value(),
              static_cast<int>(mm(dual->Section_Length) / mm(dual->Corrugation_Pitch) + 0.5));
    // The combined length is the transition's and the proposed section's together, in millimetres:
    // not the length the section had before the proposal.
    const QStringList combined = dual->value_Sum_of_Lengths->text().split(' ');
    ASSERT_EQ(combined.size(), 2) << dual->value_Sum_of_Lengths->text().toStdString();
    EXPECT_EQ(combined[1], "mm");
    EXPECT_NEAR(combined[0].toDouble(), mm(framed->Section_Length) + mm(dual->Section_Length), 0.01);
    // The profile, which gives the section its length, and the illustration follow the proposal.
    ProfileSubPage* sub = dual->currentSubPage();
    ASSERT_TRUE(sub);
    EXPECT_NEAR(mm(sub->length()), mm(dual->Section_Length), 1e-9);
    EXPECT_NEAR(sub->zValues()[24], sub->length().value(), 1e-12);
    EXPECT_NEAR(sub->radiusValues()[24] * 1000, aperture, 1e-6);

    d.next();  // the summary
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Finish");
    EXPECT_EQ(sectionNames(d.wizard->hornSections()),
              (std::vector<std::string>{"smooth_horn_section", "dual_dc_horn_section"}));
    const auto& sections = *members::member(d.wizard->hornSections(), "horn_sections").references;
    const zoral::link::ClassBasePtr s = sections[1];
    EXPECT_EQ(s->type(), "dual_depth_corrugated_section");
    EXPECT_EQ(members::integerOf(s, "number_of_slot_pairs").value(), dual->spinBox_Corrugations->value());
    EXPECT_NEAR(members::unitOf(s, "shallow_start_depth").value(), lambda / 4, 1e-6);
    EXPECT_NEAR(members::unitOf(s, "deep_end_depth").value(), endQuarter / 1000, 1e-6);
    EXPECT_NEAR(members::unitOf(s, "conductivity").value(), 3.3e7, 1);
    EXPECT_EQ(sections[0]->type(), "smooth_walled_section");
    const zoral::link::ClassBasePtr transitionProfile = members::referenceOf(sections[0], "profile");
    ASSERT_TRUE(transitionProfile);
    EXPECT_NEAR(members::unitOf(transitionProfile, "length").value(), lambda / 4, 1e-6);
    const zoral::link::ClassBasePtr dualProfile = members::referenceOf(s, "profile");
    ASSERT_TRUE(dualProfile);
    EXPECT_NEAR(members::unitOf(dualProfile, "length").value() * 1000, mm(dual->Section_Length), 1e-6);

    // Without the transition the dual-depth page looks past it to the waveguide. An exit radius
    // typed by hand changes no proposal until the page is shown again: 20 mm over tan 15 degrees.
    d.previous();
    d.previous();
    ASSERT_EQ(d.current(), t);
    t->checkBox()->setChecked(false);
    EXPECT_FALSE(framed->isVisible());
    d.next();
    ASSERT_EQ(d.current(), dual);
    EXPECT_NEAR(mm(dual->inputRadius()), 10, 1e-9);
    const double proposed = mm(dual->Section_Length);
    type(dual->Section_Exit_Radius, 30);
    EXPECT_NEAR(mm(dual->outputRadius()), 30, 1e-6);
    EXPECT_NEAR(mm(dual->Section_Length), proposed, 1e-9);
    d.previous();
    d.next();
    EXPECT_NEAR(mm(dual->outputRadius()), 30, 1e-6);
    EXPECT_NEAR(mm(dual->Section_Length), 20 / std::tan(15 * M_PI / 180), 1e-3);  // 74.64 mm
    EXPECT_NEAR(mm(dual->currentSubPage()->length()), mm(dual->Section_Length), 1e-9);
    d.next();
    d.next();  // Finish
    ASSERT_EQ(d.wizard->result(), QDialog::Accepted);
    EXPECT_EQ(sectionNames(d.wizard->hornSections()), (std::vector<std::string>{"dual_dc_horn_section"}));
}

TEST_F(WizardLogic, SmoothHornLengthAndAngleFollowEachOther)
{
    WizardDriver d;
    d.next();
    type(d.page<Page_Waveguide>()->Waveguide_Radius, 10);
    d.previous();
    d.next();
    d.next();
    d.page<Page_HornType>()->radioButton_Smooth->setChecked(true);
    d.next();
    d.wizard->setApertureRadius(kavro::Unit("mm", 50));
    // The taper page would set it again on show; the smooth page reads it on entry.
    Page_Smooth* s = d.page<Page_Smooth>();
    d.page<Page_Taper>()->doubleSpinBox_Taper->blockSignals(true);
    d.next();
    ASSERT_EQ(d.current(), s);
    EXPECT_EQ(d.wizard->nextButton()->text(), "&Finish");
    EXPECT_NEAR(mm(s->inputRadius()), 10, 1e-9);
    const double a = mm(d.wizard->apertureRadius());
    EXPECT_NEAR(mm(s->outputRadius()), a, 1e-9);
    EXPECT_NEAR(mm(s->Section_Length), (a - 10) / std::tan(10 * M_PI / 180), 1e-6);
    EXPECT_DOUBLE_EQ(s->doubleSpinBox_Angle->value(), 10);
    type(s->Section_Exit_Radius, 50);
    EXPECT_NEAR(mm(s->Section_Length), 226.85, 0.01);
    type(s->Section_Length, 40);
    EXPECT_NEAR(s->doubleSpinBox_Angle->value(), 45, 1e-9);
    s->doubleSpinBox_Angle->setValue(30);
    EXPECT_NEAR(mm(s->Section_Length), 40 / std::tan(30 * M_PI / 180), 1e-3);
    // The profile plot reads the sub-page's samples: 25 points from 0 to the length.
    ProfileSubPage* sub = s->currentSubPage();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->kind(), ProfileSubPage::Linear);
    EXPECT_EQ(sub->zValues()[0], 0);
    EXPECT_NEAR(sub->zValues()[24], s->length().value(), 1e-12);
    EXPECT_NEAR(sub->radiusValues()[24], 0.05, 1e-12);
    EXPECT_TRUE(d.wizard->plot()->isVisibleTo(d.wizard.get()));

    d.next();  // Finish
    ASSERT_EQ(d.wizard->result(), QDialog::Accepted);
    EXPECT_EQ(sectionNames(d.wizard->hornSections()), (std::vector<std::string>{"smooth_horn_section"}));
    const zoral::link::ClassBasePtr sec = (*members::member(d.wizard->hornSections(), "horn_sections").references)[0];
    EXPECT_EQ(sec->type(), "smooth_walled_section");
    EXPECT_EQ(members::referenceOf(sec, "profile"), sub->profileObject());
    EXPECT_EQ(sub->profileObject()->name(), "wiz_module_lin");
}

TEST_F(WizardLogic, ProfileSubPagesOfEveryKind)
{
    WizardDriver d;
    Page_Smooth* s = d.page<Page_Smooth>();
    QStringList titles, names;
    for (ProfileSubPage* sub : s->subPages()) {
        titles << sub->title();
        names << QString::fromStdString(sub->profileObject()->name());
    }
    EXPECT_EQ(titles, (QStringList{"Linear", "Sinusoid", "Hyperbolic", "Exponential", "Asymmetric Sine-Square",
                                   "Tangential", "Simple Polynomial", "Polynomial"}));
    EXPECT_EQ(names, (QStringList{"wiz_module_lin", "wiz_module_sin", "wiz_module_hyp", "wiz_module_exp",
                                  "wiz_module_ass", "wiz_module_tan", "wiz_module_simpol", "wiz_module_pol"}));
    // The asymmetric sine-square page splits the length by its ratio.
    ProfileSubPage* ass = s->subPages()[4];
    type(s->Section_Length, 100);
    ass->firstParameter->setValue(0);
    EXPECT_EQ(ass->firstValue->text(), "100.0 mm");
    EXPECT_EQ(ass->secondValue->text(), "0.0 mm");
    ass->firstParameter->setValue(1);
    EXPECT_EQ(ass->secondValue->text(), "50.0 mm");
    // The simple polynomial's degree and constant reach its object at once.
    ProfileSubPage* xp = s->subPages()[6];
    xp->firstParameter->setValue(3.5);
    xp->secondParameter->setValue(0.25);
    EXPECT_EQ(members::realOf(xp->profileObject(), "exponent").value(), 3.5);
    EXPECT_EQ(members::realOf(xp->profileObject(), "weight").value(), 0.25);
    // Asking twice gives the same object.
    EXPECT_EQ(xp->profile(), xp->profile());
}

TEST_F(WizardLogic, QuittingAsksFirst)
{
    WizardDriver d;
    std::vector<QString> asked;
    bool answer = false;
    const Wizard::Question previous =
        Wizard::setQuestionHandler([&](QWidget*, const QString& title, const QString& text) {
            asked.push_back(title + "|" + text);
            return answer;
        });
    d.next();
    d.wizard->on_button_Cancel_clicked();
    QTest::keyClick(d.wizard.get(), Qt::Key_Escape);
    d.wizard->close();
    EXPECT_EQ(asked, std::vector<QString>(3, "Wizard|Do you want to quit the wizard?"));
    EXPECT_TRUE(d.wizard->isVisible());
    EXPECT_EQ(d.current(), d.page<Page_Waveguide>());
    answer = true;
    d.wizard->on_button_Cancel_clicked();
    EXPECT_FALSE(d.wizard->isVisible());
    EXPECT_EQ(d.wizard->result(), QDialog::Rejected);
    Wizard::setQuestionHandler(previous);
}

}  // namespace
