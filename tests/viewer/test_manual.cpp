// The built user manual: its outline, its links and its index, as the viewer reads them, and
// one run of the program itself.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTreeWidget>

#include "CustomTreeWidget.h"
#include "Pagescope.h"
#include "PopplerPage.h"
#include "ViewerTestSupport.h"

#ifdef ZORAL_MANUAL_PDF

TEST(Manual, OutlineLinksAndIndexReachTheViewer)
{
    ASSERT_TRUE(QFileInfo::exists(ZORAL_MANUAL_PDF));
    Pagescope window;
    window.resize(1082, 643);
    window.show();
    window.openDocument(ZORAL_MANUAL_PDF);
    ASSERT_GT(window.model().pageCount(), 3);

    QStringList chapters;
    for (int i = 0; i < window.contents()->topLevelItemCount(); ++i)
        chapters << window.contents()->topLevelItem(i)->text(0);
    for (const char* title : {"Getting started", "The command language", "Tutorial: the example horn", "Object classes",
                              "Functions", "Files", "Methods", "The manual viewer"})
        EXPECT_TRUE(chapters.contains(title)) << title << " not in " << chapters.join(", ").toStdString();

    int links = 0;
    for (PopplerPage* page : window.model().pages())
        links += page->linkTargets().size();
    EXPECT_GT(links, 0);

    // Every class the manual indexes can be asked for by name; each lies on a page of its own
    // chapter, after the contents page.
    for (const char* name : {"coor_sys", "frequency_range", "prompt_before_exit"}) {
        const double position = window.model().FindSection(name);
        EXPECT_GE(position, 1.0) << name;
        window.goToPage(QString(name) + "\n");
        EXPECT_EQ(window.verticalScrollBar()->value(),
                  std::min(int(position * (window.model().pageHeight() + 12)), window.verticalScrollBar()->maximum()))
            << name;
    }
}

#endif

TEST(Program, MissingManualIsReportedOnStandardError)
{
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "zoral.pagescope.debug=true");  // the viewer's trace lines
    viewer.setProcessEnvironment(env);
    viewer.start(PAGESCOPE_BIN, {viewertest::scratchPath("absent/manual.pdf")});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    ASSERT_TRUE(viewertest::waitFor(
        [&] {
            return viewer.readAllStandardError().contains("Failed to load document!") ||
                   viewer.state() == QProcess::NotRunning;
        },
        10000));
    EXPECT_EQ(viewer.state(), QProcess::Running);  // the viewer stays open to show the message
    viewer.kill();
    viewer.waitForFinished(5000);
}
