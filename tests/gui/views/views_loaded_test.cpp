// views_loaded_test.cpp — a stored geometry loaded into the real zoral-analysis under a prefix: the
// horn, its analysis and no optimisation found without a dialog, the objects gone with the holder
// (and kept when the holder only looked), the selection dialog for several horns, the level colour.
#include "LoadedGeometry.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QCommandLinkButton>
#include <QLabel>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::views;

namespace {

// The stored horn is named horn and its analysis horn1, so each name expected below is the load
// prefix plus one of these: lg1_ gives lg1_horn and lg1_horn1.
const QString kExampleObjects = QString(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob";

// Names of the horn sections present now under a prefix; the refresh comes first so that objects
// just loaded or deleted are counted. An empty prefix takes in every horn.
std::set<std::string> horns(zoral::link::ZoralProxy& proxy, const std::string& prefix)
{
    proxy.refreshObjects();
    return proxy.objectsOfTypeWithPrefix("combined_horn_section", prefix);
}

}  // namespace

TEST(LoadedGeometry, StoredHornUnderAPrefixLeavesWithItsHolder)
{
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    zoral::link::ZoralProxy& proxy = *session.proxy;
    {
        // The inner block sets the holder's lifetime: it ends before the horns are counted again,
        // while the session is still running.
        const LoadedGeometryPtr loaded = LoadedGeometry::loadFromFile(nullptr, kExampleObjects, "lg1_", session.proxy);
        ASSERT_TRUE(loaded->geometry());
        EXPECT_EQ(loaded->geometry()->name(), "lg1_horn");
        EXPECT_EQ(loaded->geometry()->type(), "combined_horn_section");
        EXPECT_FALSE(loaded->optimisation());
        ASSERT_EQ(loaded->analyses().size(), 1u);
        EXPECT_EQ(loaded->analyses()[0]->name(), "lg1_horn1");
        // Analyses are looked up by the name without the prefix. An empty name gives the only
        // analysis here, and the full name lg1_horn1 finds nothing.
        EXPECT_EQ(loaded->findAnalysis(""), loaded->analyses()[0]);
        EXPECT_EQ(loaded->findAnalysis("horn1"), loaded->analyses()[0]);
        EXPECT_EQ(loaded->findAnalysis("lg1_horn1"), nullptr);
        EXPECT_TRUE(loaded->loadedWithPrefix());

        // A holder that only looks at what is there deletes nothing.
        {
            LoadedGeometry look(nullptr, "lg1_", session.proxy);
        }
        EXPECT_EQ(horns(proxy, "lg1_"), (std::set<std::string>{"lg1_horn"}));
    }
    EXPECT_TRUE(horns(proxy, "lg1_").empty());
    session.end();
}

TEST(LoadedGeometry, SeveralHornsAreOfferedSortedAndACancelledChoiceLoadsNone)
{
    gui_test::RealAnalysisSession session;
    ASSERT_TRUE(session.start());
    // b_ is loaded before a_, so the order a_horn, b_horn expected below cannot come from the
    // order of loading.
    LoadedGeometryPtr b = LoadedGeometry::loadFromFile(nullptr, kExampleObjects, "b_", session.proxy);
    LoadedGeometryPtr a = LoadedGeometry::loadFromFile(nullptr, kExampleObjects, "a_", session.proxy);
    QStringList offered;
    QString offeredText;
    QString answer = "b_horn";
    // The chooser is shared by all holders, so the previous one is kept and put back. The
    // replacement captures locals by reference: changing answer later changes its next reply.
    const ItemSelector::Chooser previous =
        ItemSelector::setChooser([&](QWidget*, const QStringList& names, const QString& text) {
            offered = names;
            offeredText = text;
            return answer;
        });
    {
        // Everything the program holds: two horns, so the user picks one; its analysis comes along.
        LoadedGeometry all(nullptr, "", session.proxy);
        EXPECT_EQ(offered, (QStringList{"a_horn", "b_horn"}));
        EXPECT_EQ(offeredText, "The project contains multiple geometry definitions.\nPlease select one.");
        ASSERT_TRUE(all.geometry());
        EXPECT_EQ(all.geometry()->name(), "b_horn");
        ASSERT_EQ(all.analyses().size(), 1u);
        EXPECT_EQ(all.analyses()[0]->name(), "b_horn1");
        // An empty answer stands for a cancelled dialog; the next holder asks again and gets it.
        answer.clear();
        LoadedGeometry none(nullptr, "", session.proxy);
        EXPECT_FALSE(none.geometry());
        EXPECT_TRUE(none.analyses().empty());
    }
    ItemSelector::setChooser(previous);
    // The holders that loaded the files release their horns here, before the session ends; the two
    // that only chose among them had left both in place.
    a.reset();
    b.reset();
    EXPECT_TRUE(horns(*session.proxy, "").empty());
    session.end();
}

TEST(ItemSelector, OneButtonPerNameAndAClickPicksIt)
{
    ItemSelector dialog({"first", "second"}, "Pick one", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "ZORAL - Geometry Selection");
    EXPECT_EQ(dialog.findChild<QLabel*>("labelText")->text(), "Pick one");
    // Children are found in the order they were created, so index 1 is the second name.
    const QList<QCommandLinkButton*> buttons = dialog.findChildren<QCommandLinkButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->text(), "second");
    EXPECT_EQ(buttons[1]->description(), "Select this geometry");
    buttons[1]->click();
    EXPECT_EQ(dialog.selection(), "second");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(LevelColour, ValueFallsFromLightToDarkOverOneToSix)
{
    // Between 1 and 6 the value falls linearly from 221 to 55, 33.2 per unit: 3.5 gives 221 - 2.5
    // * 33.2 = 138. Levels outside, such as 0.5 and 10, take the value of the nearer end.
    const std::pair<double, int> cases[] = {{0.5, 221}, {1, 221}, {3.5, 138}, {6, 55}, {10, 55}};
    for (const auto& [v, value] : cases) {
        SCOPED_TRACE(v);
        QColor c;
        setLevelColor(c, kavro::Real(v));
        EXPECT_EQ(c.hue(), 150);
        EXPECT_EQ(c.saturation(), 250);
        EXPECT_EQ(c.value(), value);
        EXPECT_EQ(c.alpha(), 255);
    }
}
