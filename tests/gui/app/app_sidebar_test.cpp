// app_sidebar_test.cpp — the side tab bar (tab sizes, hover fade, page switching, disabled tabs,
// the big buttons drawn from their SVG elements) and the program's pictures: every picture a window
// asks for is compiled in. Under Xvfb, the assembled main window with the real zoral-analysis keeps
// pictures of its side bar, its start dialog and its about box.
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "ProgramIcons.h"
#include "ZoralGUI.h"
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace zoral::app;
using zoral::widgets::programIcon;

namespace {

QIcon square(const QColor& colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A tab widget of three plain pages, shown, with tabs labelled as given.
struct Strip {
    explicit Strip(const QStringList& labels)
    {
        for (int i = 0; i < labels.size(); ++i)
            widget.insertTab(i, new QWidget, square(Qt::darkCyan), labels[i]);
        widget.resize(400, 400);
        widget.show();
        QApplication::processEvents();
    }
    FancyTabWidget widget;
    FancyTabBar& bar() { return *widget.tabBar(); }
};

bool sameImage(const QIcon& a, const QIcon& b)
{
    return a.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32) ==
           b.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(SideBar, EveryTabIs68PixelsWideWhateverItsLabel)
{
    Strip strip({"A", "Geometry", "A label long enough to wrap twice over"});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip.bar().tabRect(i).width(), 68) << i;
}

namespace {

// The fade's last frame, once the event loop has run it: the 130 ms fade ends at the first tick of
// its time line after that, whenever a busy machine lets the loop run (ten seconds at most).
int finishedFade(const FancyTabBar& bar)
{
    QElapsedTimer clock;
    clock.start();
    while (bar.hoverFrame() != 20 && clock.elapsed() < 10000)
        QTest::qWait(20);
    return bar.hoverFrame();
}

}  // namespace

TEST(SideBar, TheFadeRestartsOnlyWhenThePointerReachesAnotherTab)
{
    Strip strip({"Geometry", "Analysis"});
    FancyTabBar& bar = strip.bar();
    QTest::mouseMove(&bar, bar.tabRect(0).center());
    EXPECT_EQ(bar.hoverRect(), bar.tabRect(0));
    EXPECT_EQ(finishedFade(bar), 20);
    QTest::mouseMove(&bar, bar.tabRect(0).center() + QPoint(3, 2));
    EXPECT_EQ(bar.hoverFrame(), 20) << "moving within the tab leaves the fade as it was";
    QTest::mouseMove(&bar, bar.tabRect(1).center());
    EXPECT_EQ(bar.hoverRect(), bar.tabRect(1));
    EXPECT_LT(bar.hoverFrame(), 20) << "another tab starts the fade again from frame 0";
    EXPECT_EQ(finishedFade(bar), 20);
}

TEST(SideBar, SelectingATabAnnouncesItBeforeThePageChangesAndReportsItAfter)
{
    Strip strip({"Geometry", "Analysis", "Results"});
    std::vector<std::pair<QString, int>> seen;  // signal and the page current at the time
    QObject::connect(&strip.widget, &FancyTabWidget::currentAboutToShow,
                     [&](int) { seen.emplace_back("about", strip.widget.page(0)->isVisible() ? 0 : 2); });
    QObject::connect(&strip.widget, &FancyTabWidget::currentChanged,
                     [&](int) { seen.emplace_back("changed", strip.widget.page(2)->isVisible() ? 2 : 0); });
    QTest::mouseClick(&strip.bar(), Qt::LeftButton, {}, strip.bar().tabRect(2).center());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(QString("about"), 0));
    EXPECT_EQ(seen[1], std::make_pair(QString("changed"), 2));
    EXPECT_EQ(strip.widget.currentIndex(), 2);
}

TEST(SideBar, ADisabledTabCannotBeChosenAndItsPageIsDisabledToo)
{
    Strip strip({"Geometry", "Analysis"});
    strip.widget.enableTab(1, false);
    EXPECT_FALSE(strip.widget.page(1)->isEnabled());
    QTest::mouseClick(&strip.bar(), Qt::LeftButton, {}, strip.bar().tabRect(1).center());
    EXPECT_EQ(strip.widget.currentIndex(), 0);
    strip.widget.enableTab(1, true);
    EXPECT_TRUE(strip.widget.page(1)->isEnabled());
    QTest::mouseClick(&strip.bar(), Qt::LeftButton, {}, strip.bar().tabRect(1).center());
    EXPECT_EQ(strip.widget.currentIndex(), 1);
}

TEST(SideBar, TheStripsColoursFollowThePalette)
{
    const QColor base = panelBaseColor();
    EXPECT_EQ(base, QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(panelHighlightColor().rgb(), base.rgb());
    EXPECT_EQ(panelShadowColor().value(), std::min(255, static_cast<int>(base.value() * 0.7)));
    EXPECT_EQ(panelShadowColor().alpha(), 255);
}

TEST(BigButton, EveryStateIsDrawnFromItsOwnElementAndAnUnknownOneIsEmpty)
{
    for (const char* id : {"ButtonBase", "ButtonNormalBase", "ButtonNormalOverlay", "ButtonPressedBase",
                           "ButtonPressedOverlay", "ButtonDisabledOverlay", "ButtonHoverOverlay"})
        EXPECT_FALSE(FancyToolButton::elementPicture(id).isNull()) << id;
    EXPECT_TRUE(FancyToolButton::elementPicture("NoSuchElement").isNull());
    FancyToolButton button;
    EXPECT_EQ(button.sizeHint(), FancyToolButton::elementPicture("ButtonBase").boundingRect().size());
    EXPECT_GE(button.sizeHint().width(), 40);
}

TEST(BigButton, ADisabledButtonLooksDifferentFromAnEnabledOne)
{
    QAction action(QIcon(), "Analyse");
    FancyActionBar bar;
    bar.addActionButton(0, &action);
    auto* button = bar.findChild<FancyToolButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), &action);
    button->resize(button->sizeHint());
    const QImage enabled = button->grab().toImage();
    action.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_NE(button->grab().toImage(), enabled);
}

// Every picture a window names in the sources is drawn and compiled in: none falls back to the
// lettered badge.
TEST(ProgramPictures, EveryPictureTheWindowsNameIsCompiledIn)
{
    const QRegularExpression literal(R"re("(:/(?:icons|fancyactionbar)/[^"%]+\.(?:png|svg))")re");
    QStringList missing;
    int named = 0;
    QDirIterator files(QString(ZORAL_SOURCE_DIR) + "/gui", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        for (auto match = literal.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
            const QString path = match.next().captured(1);
            if (path.endsWith("/..."))  // a comment's example, not a name
                continue;
            ++named;
            if (programIcon(path).isNull())
                missing << path + " (" + QFileInfo(file.fileName()).fileName() + ")";
        }
    }
    EXPECT_GT(named, 40);
    EXPECT_TRUE(missing.isEmpty()) << missing.join("\n").toStdString();
    // The plain Qt way of loading them (QIcon, QPixmap) reads them too.
    EXPECT_FALSE(QPixmap(":/icons/Resources/zoral-icon.png").isNull());
    EXPECT_FALSE(QIcon(":/icons/Resources/wizard-next.png").pixmap(24, 24).isNull());
}

TEST(ProgramPictures, ASmallAndALargeIconAreEachRenderedAtTheirOwnSize)
{
    const QIcon icon = programIcon(":/fancyactionbar/images/Cog_2_48_n_p.png");
    EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
    // A tab asks for 64 pixels and is given the 48 the picture is drawn for: the strip keeps its height.
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(48, 48));
    EXPECT_EQ(programIcon(":/icons/Resources/zoral-icon.png").actualSize(QSize(64, 64)), QSize(64, 64));
    EXPECT_TRUE(programIcon(":/icons/Resources/no-such-picture.png").isNull());
}

// The assembled program with the real zoral-analysis: the side bar's tabs and buttons show the
// drawn pictures, and the side bar, start dialog and about box are kept as pictures.
TEST(SideBarScreenshot, TheMainWindowsSideBarStartDialogAndAboutBox)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_sidebar_screenshot";
    QSettings().clear();
    QSettings().setValue(zoral::app::key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    app_test::ScriptedUser user;
    QTemporaryDir dir;
    zoral::app::ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    gui.mainWindow()->show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    auto* tabs = gui.mainWindow()->findChild<FancyTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    const char* const pictures[] = {"Layout_48_n_p", "Cog_2_48_n_p", "Sort_A_to_Z_48_n_p", "Soccer_Ball_48_n_p",
                                    "Line_Graph_with_Markers_48_n_p"};
    const QStringList labels = {"Geometry", "Analysis", "Variables", "Goals", "Results"};
    ASSERT_EQ(tabs->tabBar()->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs->tabBar()->tabText(i), labels[i]);
        EXPECT_TRUE(sameImage(tabs->tabBar()->tabIcon(i),
                              programIcon(QString(":/fancyactionbar/images/%1.png").arg(pictures[i]))))
            << labels[i].toStdString();
    }
    const QList<FancyToolButton*> buttons = tabs->findChildren<FancyToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QSet<QAction*> actions;
    for (FancyToolButton* b : buttons)
        actions << b->defaultAction();
    EXPECT_EQ(actions,
              QSet<QAction*>({gui.form().action(ActionId::Analyse_horn), gui.form().action(ActionId::Optimise)}));

    QDir().mkpath(SCREENSHOT_DIR);
    const QWidget* strip = tabs->tabBar()->parentWidget();
    const QImage side = gui.mainWindow()
                            ->grab(QRect(strip->mapTo(gui.mainWindow(), QPoint(0, 0)), strip->size() + QSize(2, 0)))
                            .toImage();
    ASSERT_TRUE(side.save(QString(SCREENSHOT_DIR) + "/side_bar.png"));
    EXPECT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/main_window_icons.png"));

    // The start dialog, as File > New's question or the program's start shows it.
    app_test::ModalAnswers modal;
    QImage start;
    modal.once<QDialog>([&](QDialog& dialog) {
        start = dialog.grab().toImage();
        dialog.reject();
    });
    gui.newProjectDialog();
    ASSERT_FALSE(start.isNull());
    EXPECT_TRUE(start.save(QString(SCREENSHOT_DIR) + "/start_dialog.png"));
    // Help > About ZORAL: the logo is drawn, not an empty label.
    QImage about;
    QString logoState;
    modal.once<QDialog>([&](QDialog& dialog) {
        const auto* splash = dialog.findChild<QLabel*>("label_Splash");
        logoState = splash && !splash->pixmap(Qt::ReturnByValue).isNull() ? "drawn" : "empty";
        about = dialog.grab().toImage();
        dialog.reject();
    });
    gui.form().action(ActionId::About)->trigger();
    EXPECT_EQ(logoState, "drawn");
    ASSERT_FALSE(about.isNull());
    EXPECT_TRUE(about.save(QString(SCREENSHOT_DIR) + "/about_box.png"));
}
