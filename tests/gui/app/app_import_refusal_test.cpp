// app_import_refusal_test.cpp — File > Import > Horn Geometry of an object file that the analysis
// program refuses (one object of it refused among good ones), in the real main window with the real
// zoral-analysis: the window tells the refusal, nothing of the file stays with the analysis
// program, File > Save writes the project's own objects byte for byte as before, and the project
// opens again as it was, and reads in zoral-analysis alone.
#include "EditingDialogs.h"
#include "Horn.h"
#include "HornProject.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "gui_test_support.h"

#include "analysis_run.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

// The names, sorted, one text.
std::string sorted(const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(" ").toStdString();
}

struct ImportRefusal : ExampleOpen {
    ImportRefusal() { gui_test::userMessages().clear(); }

    // What the user was told, "title: text" each, apart by "\n---\n"; then nothing is kept.
    std::string told()
    {
        QStringList all;
        for (const Question& q : user.questions)
            all << q.title + ": " + q.text;
        for (const gui_test::UserMessage& m : gui_test::userMessages())
            all << m.title + ": " + m.text;
        user.questions.clear();
        gui_test::userMessages().clear();
        return all.join("\n---\n").toStdString();
    }
};

}  // namespace

// The file: a waveguide of negative length between two good ones, one of them referring to
// another object of the file and to the project's feed.
TEST_F(ImportRefusal, ARefusedImportLeavesTheProjectAsItWasThroughSaveAndReopen)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    const QString project = dir.filePath("horn.zoral");
    const QString objects = dir.filePath("horn.zoral_data/geometry.kob");
    gui.form().action(ActionId::Save)->trigger();
    settleEvents();
    told();
    const QByteArray saved = bytesOf(objects);
    ASSERT_FALSE(saved.isEmpty());
    const std::string before = sorted(gui.proxy()->browseRealObjects("", ""));
    const std::string ghostsBefore = sorted(gui.proxy()->browseGhosts(""));
    const int modules = gui.project()->horn()->moduleCount();

    const QString bad = dir.filePath("bad.kob");
    {
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(
            "feed1 circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n"
            "horn2 combined_horn_section ( horn_sections : sequence(ref(feed1),ref(feed2)) )\n"
            "feed2 circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : -20 mm )\n"
            "feed3 circular_waveguide_section ( conductivity : 5.8e7 S/m, radius : 9.5 mm, length : 20 mm )\n");
    }
    // The import's own dialog, were it shown, and any other window that would wait for an answer, are
    // closed: a window left waiting would hold the test.
    QStringList shown;
    const DialogRunner previous = setEditingDialogRunner([&](QDialog& dialog) {
        shown << dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    ModalCloser closer;
    user.files = {bad};
    gui.form().action(ActionId::Import_geometry)->trigger();
    settleEvents();
    setEditingDialogRunner(previous);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    // The analysis program's refusal, as the window shows it; nothing else is asked or told.
    EXPECT_EQ(told(), "ZORAL: ERROR: The waveguide length must be positive.  ERROR: Not able to execute message.   ");
    // Nothing of the file stays with the analysis program: no object, no ghost.
    EXPECT_EQ(sorted(gui.proxy()->browseRealObjects("", "")), before);
    EXPECT_EQ(sorted(gui.proxy()->browseGhosts("")), ghostsBefore);
    EXPECT_EQ(gui.project()->horn()->moduleCount(), modules);

    gui.form().action(ActionId::Save)->trigger();
    settleEvents();
    EXPECT_EQ(told(), "");
    EXPECT_EQ(bytesOf(objects).toStdString(), saved.toStdString());

    gui.openProject(project);
    settleEvents();
    EXPECT_EQ(told(), "");
    EXPECT_TRUE(closer.closedTitles().isEmpty()) << closer.closedTitles().join(", ").toStdString();
    ASSERT_TRUE(gui.project()->hasValidHorn());
    EXPECT_EQ(gui.project()->horn()->moduleCount(), modules);
    EXPECT_EQ(sorted(gui.proxy()->browseRealObjects("", "")), before);

    // The saved objects read in the analysis program alone.
    const zoral_test::ScratchDir scratch("zoral_import_refusal_");
    QFile::copy(objects, QString::fromStdString((scratch.path() / "geometry.kob").string()));
    scratch.write("t.kmd", "files read all geometry.kob\nquit\n");
    const zoral_test::RunResult r = zoral_test::run_program(scratch, {"t.kmd", "t.out", "t.log"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
}
