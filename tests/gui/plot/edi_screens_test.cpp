// edi_screens_test.cpp — pictures of the plot data selection dialog on the example horn's field
// cuts and return loss, kept under the build tree (shots/); run again under Xvfb.
#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QSet>

#include "EDIQuadSelector.h"
#include "PlotHandler.h"
#include "PlotSetupLists.h"
#include "PlotViewer.h"
#include "plot_test_support.h"

using namespace zoral::plot;
using namespace zoral::analysis;

namespace {

QString shotName(const QString& name) { return QString("%1_%2").arg(name, QGuiApplication::platformName()); }

// Shows the dialog, keeps its picture and answers it.
QImage keep(EDIQuadSelector& dialog, const QString& name)
{
    dialog.show();
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(plot_test::shotPath(shotName(name))));
    return image;
}

TEST(EdiScreens, SelectionDialogOnTheExampleFiles)
{
    ASSERT_FALSE(plot_test::exampleRun().empty()) << "zoral-analysis did not run the example";
    PlotViewer viewer;
    PlotHandler handler(nullptr, nullptr, &viewer, "ZORAL");
    handler.setDataFolder(QDir(QString::fromStdString(plot_test::exampleRun().string())));

    EDIQuadSelector cuts(&handler, zoral::analysis::fieldCutPlotSetup());
    ASSERT_TRUE(cuts.setFile("pattern.edi", {"Example"}));
    const QImage picture = keep(cuts, "edi_selection_field_cut");
    EXPECT_EQ(picture.size(), cuts.size() * cuts.devicePixelRatioF());
    // The frequency list is drawn with every row selected: its rows carry the highlight colour.
    auto* frequencies = cuts.findChild<QListWidget*>("listWidget_Parameter_P1");
    const QRect row = frequencies->visualItemRect(frequencies->item(0));
    const QPoint inRow = frequencies->viewport()->mapTo(&cuts, row.center() + QPoint(row.width() / 3, 0));
    EXPECT_EQ(picture.pixelColor(inRow), frequencies->palette().color(QPalette::Active, QPalette::Highlight))
        << "at " << inRow.x() << "," << inRow.y();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 10);  // drawn widgets, not a blank window

    EDIQuadSelector rl(&handler, zoral::analysis::returnLossPlotSetup());
    ASSERT_TRUE(rl.setFile("horn1.edi", {"Example"}));
    const QImage small = keep(rl, "edi_selection_return_loss");
    // 400 x 150 asked for; the layout's least height (the range group and the buttons) may add a
    // few pixels.
    EXPECT_EQ(small.width(), qRound(400 * rl.devicePixelRatioF()));
    EXPECT_GE(small.height(), qRound(150 * rl.devicePixelRatioF()));
    EXPECT_LE(small.height(), qRound(170 * rl.devicePixelRatioF()));
}

}  // namespace
