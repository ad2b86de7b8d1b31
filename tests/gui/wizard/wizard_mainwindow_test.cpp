// wizard_mainwindow_test.cpp — the horn wizard as a user meets it: opened from the real main
// window's Tools menu (with the real zoral-analysis), walked with the mouse along its pages, its
// buttons, its quit question and its mode converter switch seen on the way, and the horn it builds
// found in the project afterwards; a project made so and saved, run from the console.
#include "AppInfo.h"
#include "Horn.h"
#include "HornModule.h"
#include "HornProject.h"
#include "MirrorAccess.h"
#include "SubPages.h"
#include "ZoralGUI.h"
#include "analysis_run.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "text_checks.h"
#include "wizard_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>

using namespace zoral;
using namespace zoral::wizard;
using namespace wizard_test;

namespace {

QAction* menuEntry(app::ZoralGUI& gui, const QString& menu, const QString& entry)
{
    for (QAction* m : gui.mainWindow()->menuBar()->actions())
        if (m->menu() && QString(m->text()).remove('&') == menu)
            for (QAction* a : m->menu()->actions())
                if (QString(a->text()).remove('&') == entry)
                    return a;
    return nullptr;
}

// Runs drive on the horn wizard once it is the active modal window.
void whenWizardShows(const std::function<void(Wizard&)>& drive)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, drive] {
        if (auto* w = qobject_cast<Wizard*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            drive(*w);
        }
    });
    poll->start();
}

// The quit question, recorded and answered from a queue (No when it is empty).
struct QuitAnswers {
    QuitAnswers()
    {
        previous = Wizard::setQuestionHandler([this](QWidget*, const QString& title, const QString& text) {
            asked.push_back(title + "|" + text);
            if (answers.empty())
                return false;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
    }
    ~QuitAnswers() { Wizard::setQuestionHandler(previous); }
    std::deque<bool> answers;
    std::vector<QString> asked;
    Wizard::Question previous;
};

void setBandOf(Wizard& w, double lowerGHz, double upperGHz, double designGHz)
{
    Page_Frequency* f = w.page<Page_Frequency>();
    type(f->frequency_minimum, lowerGHz);
    type(f->frequency_maximum, upperGHz);
    type(f->frequency_center, designGHz);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    app_test::settle();
}

struct WizardWindow : ::testing::Test {
    WizardWindow()
    {
        QSettings().clear();
        QSettings().setValue(app::key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
        gui_test::userMessages().clear();
    }
    app_test::ScriptedUser user;
};

const QString quitQuestion = "Wizard|Do you want to quit the wizard?";

}  // namespace

// Tools > Horn Wizard... on a new project: the buttons follow the pages, neither Escape nor the
// window's close control leaves without the question, the mode converter box turns Finish into
// Next and back, and Finish puts a single-depth corrugated horn with its first analysis into the
// project as one undo step.
TEST_F(WizardWindow, ButtonsQuitQuestionAndModeConverterSwitchOnTheWayToACorrugatedHorn)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);
    QUndoStack* stack = gui.project()->undoStack();
    ASSERT_EQ(stack->count(), 0);

    QuitAnswers quit;
    struct Seen {
        QString firstTitle, firstNext, waveguideTitle, converterTitle, converterNext, uncheckedNext,
            uncheckedDescription, corrugatedTitle, corrugatedNext, backNext, placeHolder;
        bool previousAtStart = true, previousOnWaveguide = false, openAfterEscape = false, openAfterClose = false,
             placeHolderShown = true, finishIconDiffers = false;
        bool frequencyAfterEscape = false, corrugatedAfterUnchecked = false;
        std::vector<QString> warnings;
    } seen;
    whenWizardShows([&](Wizard& w) {
        seen.firstTitle = w.titleLabel()->text();
        seen.firstNext = w.nextButton()->text();
        seen.previousAtStart = w.previousButton()->isEnabled();
        const QIcon nextIcon = w.nextButton()->icon();

        // Escape and the close control both ask; No keeps the dialog on its page.
        QTest::keyClick(&w, Qt::Key_Escape);
        app_test::settle();
        seen.openAfterEscape = w.isVisible();
        seen.frequencyAfterEscape = w.currentPage() == w.page<Page_Frequency>();
        w.close();
        app_test::settle();
        seen.openAfterClose = w.isVisible();

        setBandOf(w, 9.5, 10.5, 10);
        click(w.nextButton());
        seen.waveguideTitle = w.titleLabel()->text();
        seen.previousOnWaveguide = w.previousButton()->isEnabled();
        // A radius too small for TE11 at 9.5 GHz is raised, with the warning box.
        type(w.page<Page_Waveguide>()->Waveguide_Radius, 5);
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            seen.warnings.push_back(m.title + "|" + m.text);
        type(w.page<Page_Waveguide>()->Waveguide_Radius, 12);

        click(w.nextButton());  // horn type: single-depth corrugated, as it starts
        click(w.nextButton());  // taper
        click(w.nextButton());  // mode converter, on: the last page
        seen.converterTitle = w.titleLabel()->text();
        seen.converterNext = w.nextButton()->text();
        seen.finishIconDiffers = w.nextButton()->icon().cacheKey() != nextIcon.cacheKey();
        auto* converter = w.page<Page_ModeConverter>();
        if (auto* label = converter->findChild<QLabel*>("label_PlaceHolder")) {
            seen.placeHolder = label->text();
            seen.placeHolderShown = label->isVisible();
        }
        // Off, clicked on its box: Next leads on to the single-depth page.
        QTest::mouseClick(converter->checkBox(), Qt::LeftButton, {}, QPoint(8, converter->checkBox()->height() / 2));
        app_test::settle();
        seen.uncheckedNext = w.nextButton()->text();
        seen.uncheckedDescription = w.descriptionBrowser()->toPlainText().trimmed();
        click(w.nextButton());
        seen.corrugatedAfterUnchecked = w.currentPage() == w.page<Page_Corrugated>();
        seen.corrugatedTitle = w.titleLabel()->text();
        seen.corrugatedNext = w.nextButton()->text();
        click(w.previousButton());
        seen.backNext = w.nextButton()->text();
        click(w.nextButton());
        click(w.nextButton());  // Finish
    });
    entry->trigger();
    app_test::settle();

    EXPECT_EQ(seen.firstTitle, "Frequency Set-up");
    EXPECT_EQ(seen.firstNext, "&Next");
    EXPECT_FALSE(seen.previousAtStart);
    EXPECT_TRUE(seen.openAfterEscape);
    EXPECT_TRUE(seen.openAfterClose);
    EXPECT_TRUE(seen.frequencyAfterEscape);
    EXPECT_EQ(quit.asked, std::vector<QString>(2, quitQuestion));
    EXPECT_EQ(seen.waveguideTitle, "Feeding Waveguide Set-up");
    EXPECT_TRUE(seen.previousOnWaveguide);
    EXPECT_EQ(seen.warnings, std::vector<QString>{"Waveguide radius warning|The waveguide radius entered does not\n"
                                                  "allow TE11 to propagate at the lowest\nfrequency. The radius will "
                                                  "be changed\nto the minimum radius permissible."});
    EXPECT_EQ(seen.converterTitle, "Section with Mode Converter");
    EXPECT_EQ(seen.converterNext, "&Finish");
    EXPECT_TRUE(seen.finishIconDiffers);
    EXPECT_EQ(seen.placeHolder, "Placeholder text label");
    EXPECT_FALSE(seen.placeHolderShown);
    EXPECT_EQ(seen.uncheckedNext, "&Next");
    EXPECT_EQ(seen.uncheckedDescription.toStdString(),
              "No mode converter is used. Next leads to the design of the profile and the corrugations.");
    EXPECT_TRUE(seen.corrugatedAfterUnchecked);
    EXPECT_EQ(seen.corrugatedTitle, "Set-up of Corrugated Horn Profile");
    EXPECT_EQ(seen.corrugatedNext, "&Finish");
    EXPECT_EQ(seen.backNext, "&Next");

    // The horn: one plain single-depth section (the mode converter was switched off), the design
    // frequency and a first analysis over the band, all in one undo step.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "create horn");
    const std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    ASSERT_EQ(horn->moduleCount(), 1);
    EXPECT_EQ(horn->moduleAt(0)->object()->type(), "single_depth_corrugated_section");
    EXPECT_NEAR(gui.project()->designFrequency().value(), 10e9, 1);
    EXPECT_EQ(gui.project()->analysisCount(), 1);
    EXPECT_EQ(quit.asked.size(), 2u);  // Finish closes without a question
}

// Cancel asks; No keeps every entry, Yes leaves the project as it was.
TEST_F(WizardWindow, CancelAsksAndNoKeepsTheEntries)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);

    QuitAnswers quit;
    quit.answers = {false, true};
    QString keptLower;
    bool keptWaveguide = false;
    whenWizardShows([&](Wizard& w) {
        setBandOf(w, 9.5, 10.5, 10);
        click(w.nextButton());
        click(w.findChild<QPushButton*>("button_Cancel"));  // No
        keptWaveguide = w.currentPage() == w.page<Page_Waveguide>() && w.isVisible();
        keptLower = w.page<Page_Frequency>()->frequency_minimum->lineEdit()->text();
        click(w.findChild<QPushButton*>("button_Cancel"));  // Yes
    });
    entry->trigger();
    app_test::settle();
    EXPECT_EQ(quit.asked, std::vector<QString>(2, quitQuestion));
    EXPECT_TRUE(keptWaveguide);
    EXPECT_EQ(keptLower, QLocale::system().toString(9.5));
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);
    EXPECT_FALSE(gui.project()->horn() && gui.project()->horn()->moduleCount() > 0);
}

// A taper deeper than some candidates reach: Next waits for a candidate that reaches it, a click
// on one takes it and lets the user on, and a click on one that reaches nothing changes nothing.
TEST_F(WizardWindow, TaperCandidatesThatReachNoTaperAreNoChoice)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);

    QuitAnswers quit;
    quit.answers = {true};
    struct Seen {
        bool nextWhileUnreached = true, nextAfterChoice = false, nextAfterUnreached = false, onConverter = false;
        QString apertureUnreached, apertureChosen, apertureAfterUnreached;
        double phaseChosen = 0, phaseAfterUnreached = 0;
        int cursorAfterUnreached = -1;
    } seen;
    whenWizardShows([&](Wizard& w) {
        click(w.nextButton());  // waveguide
        click(w.nextButton());  // horn type: single-depth corrugated
        click(w.nextButton());  // taper
        auto* taper = w.page<Page_Taper>();
        // -45 dB at 15 degrees: the phase errors 0.3 to 0.5 never fall that far within the table.
        QDoubleSpinBox* level = taper->doubleSpinBox_Taper;
        level->setFocus();
        level->selectAll();
        QTest::keyClicks(level, QLocale::system().toString(-45.0));
        QTest::keyClick(level, Qt::Key_Enter);
        app_test::settle();
        if (level->value() != -45.0) {
            ADD_FAILURE() << "taper typed as " << level->text().toStdString();
            level->setValue(-45);
        }
        seen.nextWhileUnreached = w.nextButton()->isEnabled();
        seen.apertureUnreached = taper->label_Aperture_Est->text();

        QTableView* table = taper->tableView_Estimate;
        auto clickRow = [table](int row) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(table->model()->index(row, 0)).center());
            app_test::settle();
        };
        clickRow(0);  // phase error 0.1
        seen.nextAfterChoice = w.nextButton()->isEnabled();
        seen.apertureChosen = taper->label_Aperture_Est->text();
        seen.phaseChosen = taper->selectedRow().phaseError.value();
        clickRow(4);  // phase error 0.5: reaches no -45 dB
        seen.nextAfterUnreached = w.nextButton()->isEnabled();
        seen.apertureAfterUnreached = taper->label_Aperture_Est->text();
        seen.phaseAfterUnreached = taper->selectedRow().phaseError.value();
        seen.cursorAfterUnreached = table->currentIndex().row();
        click(w.nextButton());
        seen.onConverter = w.currentPage() == w.page<Page_ModeConverter>();
        click(w.findChild<QPushButton*>("button_Cancel"));
    });
    entry->trigger();
    app_test::settle();

    EXPECT_FALSE(seen.nextWhileUnreached);
    EXPECT_EQ(seen.apertureUnreached, QString(QChar(0x2013)));
    EXPECT_TRUE(seen.nextAfterChoice);
    EXPECT_DOUBLE_EQ(seen.phaseChosen, 0.1);
    EXPECT_NE(seen.apertureChosen, QString(QChar(0x2013)));
    EXPECT_TRUE(seen.nextAfterUnreached);
    EXPECT_DOUBLE_EQ(seen.phaseAfterUnreached, 0.1);
    EXPECT_EQ(seen.cursorAfterUnreached, 0);
    EXPECT_EQ(seen.apertureAfterUnreached, seen.apertureChosen);
    EXPECT_TRUE(seen.onConverter);
    EXPECT_EQ(gui.project()->undoStack()->count(), 0);
}

// A smooth horn: the taper page shows no candidate table; on the section page a profile chosen
// from the list with the keyboard is drawn from its samples and described, its power stepped
// with the arrow key re-draws it, and the horn in the project carries that profile.
TEST_F(WizardWindow, SmoothHornWithASinusoidalProfileChosenOnItsPage)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);

    QuitAnswers quit;
    struct Seen {
        bool tableShown = true, svgBeforeProfile = false, plotShown = false, svgHidden = false;
        QString description, subPageTitle, wavelengths;
        int plotted = 0;
        double lastRadiusPlotted = 0, lastRadiusSampled = -1, midBefore = 0, midAfter = 0, power = 0;
    } seen;
    whenWizardShows([&](Wizard& w) {
        setBandOf(w, 14, 16, 15);
        click(w.nextButton());  // waveguide
        click(w.nextButton());  // horn type
        auto* type = w.page<Page_HornType>();
        QTest::mouseClick(type->radioButton_Smooth, Qt::LeftButton, {},
                          QPoint(6, type->radioButton_Smooth->height() / 2));
        click(w.nextButton());  // taper
        seen.tableShown = w.page<Page_Taper>()->tableView_Estimate->isVisible();
        seen.wavelengths = w.page<Page_Taper>()->label_Aperture_Est->text();
        seen.svgBeforeProfile = w.svgView()->isVisible();
        click(w.nextButton());  // smooth section
        auto* smooth = w.page<Page_Smooth>();
        QComboBox* profiles = smooth->comboBox_Profile;
        profiles->setFocus();
        QTest::keyClick(profiles, Qt::Key_Down);  // Linear -> Sinusoid
        app_test::settle();
        ProfileSubPage* sub = smooth->currentSubPage();
        if (!sub)
            return;
        seen.subPageTitle = sub->title();
        seen.plotShown = w.plot()->isVisible();
        seen.svgHidden = !w.svgView()->isVisible();
        seen.description = w.descriptionBrowser()->toPlainText();
        auto* plot = static_cast<QwtPlot*>(w.plot());
        for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
            auto* curve = static_cast<QwtPlotCurve*>(item);
            seen.plotted = static_cast<int>(curve->dataSize());
            if (curve->dataSize() > 0)
                seen.lastRadiusPlotted = curve->sample(curve->dataSize() - 1).y();
            seen.midBefore = curve->dataSize() > 12 ? curve->sample(12).y() : 0;
        }
        seen.lastRadiusSampled = sub->radiusValues()[sub->pointCount() - 1];
        sub->firstParameter->setFocus();
        QTest::keyClick(sub->firstParameter, Qt::Key_Up);  // power 2 -> 2.5
        app_test::settle();
        seen.power = sub->firstParameter->value();
        for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
            auto* curve = static_cast<QwtPlotCurve*>(item);
            seen.midAfter = curve->dataSize() > 12 ? curve->sample(12).y() : 0;
        }
        click(w.nextButton());  // Finish
    });
    entry->trigger();
    app_test::settle();

    EXPECT_FALSE(seen.tableShown);
    // -12 dB at 15 degrees: 0.368 sqrt(12) / sin 15 degrees / 2 wavelengths.
    EXPECT_EQ(seen.wavelengths,
              QLocale::system().toString(0.368 * std::sqrt(12.0) / std::sin(15 * M_PI / 180) * 0.5, 'g', 5));
    EXPECT_TRUE(seen.svgBeforeProfile);
    EXPECT_EQ(seen.subPageTitle, "Sinusoid");
    EXPECT_TRUE(seen.plotShown);
    EXPECT_TRUE(seen.svgHidden);
    EXPECT_TRUE(seen.description.contains("Horn profile: Sinusoid")) << seen.description.toStdString();
    EXPECT_TRUE(seen.description.contains(
        "The sinusoidal profile approaches the linear profile when the Profile constant decreases to zero"))
        << seen.description.toStdString();
    EXPECT_EQ(seen.plotted, 25);
    EXPECT_GT(seen.lastRadiusPlotted, 0);
    EXPECT_DOUBLE_EQ(seen.lastRadiusPlotted, seen.lastRadiusSampled);
    EXPECT_DOUBLE_EQ(seen.power, 2.5);
    EXPECT_NE(seen.midAfter, seen.midBefore);  // the new power is drawn at once
    EXPECT_TRUE(quit.asked.empty());

    const std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    ASSERT_EQ(horn->moduleCount(), 1);
    const link::ClassBasePtr section = horn->moduleAt(0)->object();
    EXPECT_EQ(section->type(), "smooth_walled_section");
    const link::ClassBasePtr profile = geometry::members::referenceOf(section, "profile");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->type(), "sinusoidal_profile");
    EXPECT_DOUBLE_EQ(geometry::members::realOf(profile, "exponent").value(), 2.5);
}

// A band typed from 0 Hz is refused: no horn is built for 0 Hz (nor saved with a design frequency
// of 0). The page says why, with the field's limits, keeps its band and its finite ratio, and the
// waveguide page proposes and keeps its radius for that band.
TEST_F(WizardWindow, BandFromZeroHertzIsRefusedAndThePageKeepsItsBand)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);

    QuitAnswers quit;
    quit.answers = {true};
    double proposed = 0, typed = 0, output = 0, lower = 0;
    QString refusal, caution, ratio;
    whenWizardShows([&](Wizard& w) {
        setBandOf(w, 9.5, 10.5, 10);
        QLineEdit* minimum = w.page<Page_Frequency>()->frequency_minimum->lineEdit();
        QApplication::setActiveWindow(&w);
        minimum->setFocus(Qt::TabFocusReason);
        QTest::keyClick(minimum, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(minimum, "0");
        QTest::keyClick(minimum, Qt::Key_Return);
        app_test::settle();
        if (auto* label = w.findChild<QLabel*>("label_Refusal"); label && label->isVisible())
            refusal = label->text();
        lower = ghz(w.page<Page_Frequency>()->frequency_minimum->unit());
        ratio = w.page<Page_Frequency>()->label_Frequency_Ratio_Value->text();
        click(w.nextButton());
        auto* guide = w.page<Page_Waveguide>();
        proposed = mm(guide->Waveguide_Radius);
        type(guide->Waveguide_Radius, 12);
        typed = mm(guide->Waveguide_Radius);
        output = mm(guide->outputRadius());
        caution = guide->label_Caution->text();
        click(w.findChild<QPushButton*>("button_Cancel"));
    });
    entry->trigger();
    app_test::settle();

    EXPECT_EQ(refusal.toStdString(),
              "0 GHz is outside the limits: Lower frequency takes a number above 0.0 GHz and not above 1.0E+09 GHz.");
    EXPECT_DOUBLE_EQ(lower, 9.5);
    EXPECT_EQ(ratio, QLocale::system().toString(10.5 / 9.5, 'f', 2) + ":1");
    EXPECT_NEAR(proposed, 3 * 299792458 / (2 * M_PI * 10e9) * 1000, 1e-6);  // 14.31 mm, k a = 3
    EXPECT_NEAR(typed, 12, 1e-9);
    EXPECT_NEAR(output, 12, 1e-9);
    EXPECT_EQ(caution.toStdString(), "<font color=\"black\">None</font>");
    EXPECT_TRUE(gui_test::userMessages().empty());
}

// "Dual depth corrugated horn" leads from the taper page to the transition page and on to the
// dual-depth section page; with the transition switched on, the project's horn is the smooth
// transition followed by the dual-depth section.
TEST_F(WizardWindow, DualDepthHornTypeLeadsThroughTheTransitionToItsSection)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);

    QuitAnswers quit;
    QStringList titles;
    QString transitionNext;
    whenWizardShows([&](Wizard& w) {
        setBandOf(w, 14, 16, 15);
        click(w.nextButton());  // waveguide
        click(w.nextButton());  // horn type
        auto* type = w.page<Page_HornType>();
        QTest::mouseClick(type->radioButton_Corrugated_Dual, Qt::LeftButton, {},
                          QPoint(6, type->radioButton_Corrugated_Dual->height() / 2));
        click(w.nextButton());  // taper
        click(w.nextButton());
        titles << w.titleLabel()->text();
        transitionNext = w.nextButton()->text();
        auto* transition = w.page<Page_Transition>();
        QTest::mouseClick(transition->checkBox(), Qt::LeftButton, {}, QPoint(8, transition->checkBox()->height() / 2));
        app_test::settle();
        click(w.nextButton());
        titles << w.titleLabel()->text();
        click(w.nextButton());
        titles << w.titleLabel()->text() << w.nextButton()->text();
        click(w.nextButton());  // Finish
    });
    entry->trigger();
    app_test::settle();

    EXPECT_EQ(titles,
              (QStringList{"Transition", "Set-up of Dual Depth Corrugated Horn Profile", "Wizard Summary", "&Finish"}));
    EXPECT_EQ(transitionNext, "&Next");
    EXPECT_TRUE(quit.asked.empty());
    const std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    ASSERT_EQ(horn->moduleCount(), 2);
    EXPECT_EQ(horn->moduleAt(0)->object()->type(), "smooth_walled_section");
    EXPECT_EQ(horn->moduleAt(1)->object()->type(), "dual_depth_corrugated_section");
    EXPECT_EQ(gui.project()->undoStack()->count(), 1);
}

// Tools > Horn Wizard... finished on the mode converter page: the converter section the wizard
// builds is made as the section dialogs make one, with their conductivity and limits, so the
// property table offers the same ranges whichever way the section came.
TEST_F(WizardWindow, ModeConverterSectionHasTheLimitsOfAHandMadeOne)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);
    QuitAnswers quit;
    QString finishText;
    whenWizardShows([&](Wizard& w) {
        setBandOf(w, 9.5, 10.5, 10);
        click(w.nextButton());
        type(w.page<Page_Waveguide>()->Waveguide_Radius, 12);
        click(w.nextButton());  // horn type: single-depth corrugated
        click(w.nextButton());  // taper
        click(w.nextButton());  // mode converter, on
        finishText = w.nextButton()->text();
        click(w.nextButton());  // Finish
    });
    entry->trigger();
    app_test::settle();
    EXPECT_EQ(finishText, "&Finish");

    const std::shared_ptr<geometry::Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    zoral::link::ClassBasePtr converter;
    for (int i = 0; i < horn->moduleCount(); ++i)
        if (horn->moduleAt(i)->object() && horn->moduleAt(i)->object()->type() == "single_depth_mode_converter")
            converter = horn->moduleAt(i)->object();
    ASSERT_TRUE(converter);
    using namespace zoral::geometry::members;
    const kavro::Unit sigma = unitOf(converter, "conductivity");
    EXPECT_EQ(sigma.unit(), "S/m");
    EXPECT_DOUBLE_EQ(sigma.valueInUnit(), 33000000.0);
    struct Limits {
        const char* name;
        double minimum, maximum;
    };
    for (const Limits& l : {Limits{"width_to_pitch_ratio", 0, 1}, Limits{"percentage_factor", 40, 50},
                            Limits{"min_ratio", 0.125, 1}, Limits{"max_ratio", 0.5, 1}}) {
        SCOPED_TRACE(l.name);
        EXPECT_DOUBLE_EQ(realOf(converter, l.name).minimum(), l.minimum);
        EXPECT_DOUBLE_EQ(realOf(converter, l.name).maximum(), l.maximum);
    }
    EXPECT_EQ(integerOf(converter, "number_of_slots").minimum(), 1);  // zoral-analysis takes no section without
    EXPECT_EQ(integerOf(converter, "number_of_slots_mode_converter").minimum(), 0);
    EXPECT_DOUBLE_EQ(unitOf(converter, "design_frequency").minimumInUnit(), 0);
    EXPECT_DOUBLE_EQ(unitOf(converter, "output_frequency").minimumInUnit(), 0);
}

namespace {

// Every file below the folder, by its path relative to it, in order.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

// A project made in the window (the wizard's horn with its first analysis, analysed, saved as
// "Trichter ü.zoral") run by zoral-analysis from the console: it has no command file of its own,
// and the program says so and what to run instead; that command file, the run's geometry.kmd, run
// in a copy of the run folder as the message says, writes the run's results again.
TEST_F(WizardWindow, AProjectMadeInTheWindowTellsOnTheConsoleWhatToRun)
{
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->show();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);
    QuitAnswers quit;
    whenWizardShows([&](Wizard& w) {
        setBandOf(w, 9.5, 10.5, 10);
        click(w.nextButton());
        type(w.page<Page_Waveguide>()->Waveguide_Radius, 12);
        for (int page = 0; page < 8 && w.nextButton()->text() != "&Finish"; ++page)
            click(w.nextButton());
        click(w.nextButton());
    });
    entry->trigger();
    app_test::settle();
    ASSERT_EQ(gui.project()->analysisCount(), 1);

    QTemporaryDir dir;
    const QString project = dir.filePath("Trichter ü.zoral");
    user.files = {project};
    bool failed = false;
    app_test::analyseHorn(gui, failed);
    ASSERT_FALSE(failed);
    gui.form().action(app::ActionId::Save)->trigger();
    app_test::settle();
    ASSERT_TRUE(gui.project()->isClean());
    const QString data = project + "_data";
    ASSERT_TRUE(QFileInfo::exists(data + "/Analysis_0001/geometry.kmd"));

    zoral_test::RunOptions options;
    options.err = zoral_test::Stderr::merge;
    options.env = {"OMP_WAIT_POLICY=passive"};
    const zoral_test::RunResult console =
        zoral_test::run_in(dir.path().toStdString(), {"Trichter ü.zoral", "r.out", "r.log"}, options);
    EXPECT_EQ(console.exit_status, 1) << console.out;
    EXPECT_TRUE(zoral_test::has(console.out,
                                " ERROR: File zoral.kmd not found!\n"
                                " A project saved by the GUI has no command file of its own; each of its\n"
                                " analysis runs keeps the command file that repeats it in its run folder.\n"
                                " Copy a run folder, such as\n"
                                " Trichter ü.zoral_data/Analysis_0001\n"
                                " and run zoral-analysis geometry.kmd inside the copy.\n"))
        << console.out;

    // As the message says: the run folder copied, its result files taken away, geometry.kmd run.
    const QString copy = dir.filePath("copy");
    const QStringList made = filesBelow(data + "/Analysis_0001");
    ASSERT_TRUE(made.contains("geometry.kob")) << made.join(" ").toStdString();
    QStringList results;
    for (const QString& f : made) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy + "/" + f).absolutePath()));
        if (f.endsWith(".edi") || f.endsWith(".dat")) {
            results << f;
            continue;
        }
        ASSERT_TRUE(QFile::copy(data + "/Analysis_0001/" + f, copy + "/" + f)) << f.toStdString();
    }
    ASSERT_FALSE(results.isEmpty()) << made.join(" ").toStdString();
    const zoral_test::RunResult again =
        zoral_test::run_in(copy.toStdString(), {"geometry.kmd", "g.out", "g.log"}, options);
    EXPECT_EQ(again.exit_status, 0) << again.out;
    for (const QString& f : results)
        EXPECT_GT(QFileInfo(copy + "/" + f).size(), 0) << f.toStdString();
}

// The wizard opened from the main window's Tools menu on a screen of 1600 x 1000 (under Xvfb): on
// every page of the corrugated horn's way, the mode converter's among them, the whole window lies
// on the screen and its Cancel and Next/Finish buttons are shown whole inside it, whatever wall
// profile the converter's page shows; the taper page writes its angle with the degree sign. Each page is kept as a
// picture of the screen in screenshots/.
TEST_F(WizardWindow, WizardScreenPagesKeepTheirButtonsOnTheScreen)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb on a 1600 x 1000 screen as gui_wizard_screen_xvfb";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->geometry().size(), QSize(1600, 1000));
    app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->showMaximized();
    app_test::settle();
    QAction* entry = menuEntry(gui, "Tools", "Horn Wizard...");
    ASSERT_NE(entry, nullptr);
    QuitAnswers quit;
    QStringList seen;
    int profileCount = 0;
    QString taperAngle;
    QDir().mkpath(SCREENSHOT_DIR);
    whenWizardShows([&](Wizard& w) {
        const auto look = [&](const QString& name) {
            QTest::qWait(100);
            app_test::settle();
            const QRect onScreen = screen->availableGeometry();
            const QRect window(w.mapToGlobal(QPoint(0, 0)), w.size());
            // A button counts as inside when it is shown whole: on the screen, within the window's
            // own area (not cut at its lower edge) and not squeezed below its height.
            const auto placed = [&](QWidget* button) {
                const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
                return button->isVisible() && onScreen.contains(r) && window.contains(r) &&
                               button->height() >= button->minimumSizeHint().height()
                           ? "inside"
                           : "outside";
            };
            seen << QString("%1: window %2 cancel %3 next %4")
                        .arg(name)
                        .arg(onScreen.contains(w.frameGeometry()) ? "inside" : "outside")
                        .arg(placed(w.findChild<QPushButton*>("button_Cancel")))
                        .arg(placed(w.nextButton()));
            EXPECT_TRUE(screen->grabWindow(0).save(QString(SCREENSHOT_DIR) + "/wizard_screen_" + name + ".png"));
        };
        look("1_frequency");
        setBandOf(w, 9.5, 10.5, 10);
        click(w.nextButton());
        look("2_waveguide");
        type(w.page<Page_Waveguide>()->Waveguide_Radius, 12);
        click(w.nextButton());
        look("3_horntype");
        click(w.nextButton());
        look("4_taper");
        if (auto* angle = w.currentPage()->findChild<QDoubleSpinBox*>("doubleSpinBox_TaperAngle"))
            taperAngle = angle->text();
        click(w.nextButton());
        look("5_modeconverter");
        auto* converter = w.page<Page_ModeConverter>();
        // Every wall profile of the converter's section, each with the rows of its own parameters.
        auto* profiles = converter->findChild<QComboBox*>("comboBox_Profile");
        profileCount = profiles ? profiles->count() : 0;
        for (int p = 1; profiles && p < profiles->count(); ++p) {
            profiles->setCurrentIndex(p);
            look(QString("5_modeconverter_%1").arg(p));
        }
        if (profiles)
            profiles->setCurrentIndex(0);
        QTest::mouseClick(converter->checkBox(), Qt::LeftButton, {}, QPoint(8, converter->checkBox()->height() / 2));
        app_test::settle();
        click(w.nextButton());
        look("6_corrugated");
        quit.answers = {true};
        click(w.findChild<QPushButton*>("button_Cancel"));
    });
    entry->trigger();
    app_test::settle();
    QStringList expected;
    QStringList pages = {"1_frequency", "2_waveguide", "3_horntype", "4_taper", "5_modeconverter"};
    for (int p = 1; p < profileCount; ++p)
        pages << QString("5_modeconverter_%1").arg(p);
    pages << "6_corrugated";
    for (const QString& page : pages)
        expected << QString("%1: window inside cancel inside next inside").arg(page);
    EXPECT_EQ(seen.join("\n").toStdString(), expected.join("\n").toStdString());
    // The taper's angle in degrees, with the degree sign (not the ordinal sign º).
    EXPECT_EQ(taperAngle.toStdString(), QString("15.00 %1").arg(QChar(0x00B0)).toStdString());
}
