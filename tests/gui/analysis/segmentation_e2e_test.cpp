// segmentation_e2e_test.cpp — the segmentation preview of the example project, opened from the
// Analysis page of the real main window against the real zoral-analysis: "Save data" runs the plot
// data export over the preview, on the preview's wall parts, and writes their samples; closing the
// preview afterwards leaves nothing behind.
#include "AnalysisTab.h"
#include "AppInfo.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "PlotDataExporter.h"
#include "SegmentationPreview.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;

namespace {

// Drives the main window through two nested modal dialogs with nobody at the screen. The handlers
// registered in answers before the click do the work: the preview's handler presses its data
// button, and the exporter's handler runs inside that press and starts the export. Both record
// what they see in locals, which the test checks once the dialogs are closed. The function that
// asks for a file name is reached through a static accessor, so the test swaps it for one that
// returns a fixed path and puts the old one back.
TEST(SegmentationPreviewE2E, SaveDataExportsTheWallPartsOverThePreview)
{
    // QSettings outlives the process, so old values are dropped and the needed ones written before
    // the window is constructed.
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    gui_test::userMessages().clear();
    QTemporaryDir dir;
    app_test::ScriptedUser user;
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
    ASSERT_TRUE(tab->currentAnalysis());

    const QString file = dir.filePath("segmentation.dat");
    // Kept as a copy, because the next statement overwrites the stored function.
    const plot::plotexport::SaveNameAsker asker = plot::PlotDataExporter::saveNameAsker();
    plot::PlotDataExporter::saveNameAsker() = [&](const QString&, const QString&, const QString&, const QString&) {
        return file;
    };
    bool overThePreview = false;
    QString exporterName;
    QStringList listed;
    int curves = 0;
    bool previewShown = false;
    app_test::ModalAnswers answers;
    answers.once<analysis::SegmentationPreviewDialog>([&](analysis::SegmentationPreviewDialog& preview) {
        previewShown = true;
        curves = preview.curves().size();
        QPushButton* data = preview.findChild<QPushButton*>("pushButtonData");
        ASSERT_FALSE(data->isHidden());
        data->click();  // modal: returns when the exporter is done
        preview.reject();
    });
    answers.once<plot::PlotDataExporter>([&](plot::PlotDataExporter& exporter) {
        overThePreview = qobject_cast<analysis::SegmentationPreviewDialog*>(exporter.parentWidget()) != nullptr &&
                         exporter.isModal();
        exporterName = exporter.name();
        const QListWidget* list = exporter.findChild<QListWidget*>("listWidget_Selection");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        exporter.findChild<QPushButton*>("pushButton_Export")->click();
    });
    tab->findChild<QPushButton*>("pushButtonPreviewSegmentation")->click();
    app_test::settle();
    // Put back ahead of the first assertion that could end the test: the replacement refers to the
    // local file by reference and must not outlive it.
    plot::PlotDataExporter::saveNameAsker() = asker;

    // Checked first, since without the preview the flags below would still hold their initial
    // values.
    ASSERT_TRUE(previewShown);
    EXPECT_TRUE(overThePreview);
    EXPECT_EQ(exporterName, "My curve exporter");
    ASSERT_GT(curves, 0);
    EXPECT_EQ(listed.size(), curves);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(listed.first())) << text.toStdString();
    EXPECT_TRUE(gui_test::userMessages().empty()) << gui_test::userMessages()[0].text.toStdString();
}

}  // namespace
