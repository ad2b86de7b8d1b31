// import_test.cpp — geometry taken from another project under the real zoral-analysis: the prefix
// that no object begins with, the tree of horns and sections, a pick that keeps only what it needs,
// the completeness report, and project files whose object-file line would leave the data folder.
#include "GeometryImporter.h"

#include "EditingDialogs.h"
#include "MirrorAccess.h"
#include "TError.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::editing;
using namespace zoral::geometry;

namespace {

namespace fs = std::filesystem;

// Creates the parent folder first, because QFile::open does not make missing directories. The
// ASSERT on the open leaves only this helper, so after a failed open the calling test still runs
// on without its file.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Each test gets its own analysis session and temporary folder, so the numbering of import
// prefixes starts again at 1 and no test sees the objects of another.
class Import : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_TRUE(session.start());
        // A folder name with a blank: the path reaches the analysis program quoted.
        project = dir.filePath("other projects/horn.zoral");
        // Has to come before both copies: fs::copy does not create parent folders, and this one
        // call makes "other projects" as well as the data folder in it.
        QDir().mkpath(dir.filePath("other projects/horn.zoral_data"));
        const fs::path examples = fs::path(ZORAL_SOURCE_DIR) / "examples";
        fs::copy(examples / "horn.zoral", project.toStdString());
        fs::copy(examples / "horn.zoral_data" / "geometry.kob",
                 dir.filePath("other projects/horn.zoral_data/geometry.kob").toStdString());
        // The message list outlives a single test; cleared here, the sizes checked later count
        // this test's messages only.
        gui_test::userMessages().clear();
    }
    void TearDown() override
    {
        // The runners installed by the tests capture locals of the test body by reference. Taking
        // them out here keeps a dead reference from being called by a later test.
        setEditingDialogRunner({});
        session.end();
    }
    // Matches every import number, so an empty set shows that no load of any prefix was left in
    // the analysis program.
    QSet<QString> imported() { return session.proxy->browseRealObjects("", "imported"); }

    gui_test::RealAnalysisSession session;
    QTemporaryDir dir;
    QString project;
};

TEST_F(Import, PickedSectionComesAloneInANewHornUnderAFreePrefix)
{
    // One object name is enough to occupy a number, whatever follows the prefix and whatever its
    // class. With 1 and 2 taken, the importer has to settle on "imported3_".
    session.proxy->createObject("imported1_horn", "combined_horn_section");
    session.proxy->createObject("imported2_x", "linear_profile");
    QStringList tops, children, types;
    // The runner takes the place of the user: it gets the finished dialog, works on its tree and
    // returns the dialog's result.
    setEditingDialogRunner([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>("treeWidget");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            tops << tree->topLevelItem(i)->text(0);
            types << tree->topLevelItem(i)->data(0, Qt::UserRole).toString();
        }
        // Without the recursive flag only top-level items are searched, and value(0) gives null on
        // an empty list, which the next check turns into a cancelled dialog.
        QTreeWidgetItem* horn = tree->findItems("horn", Qt::MatchExactly).value(0);
        if (!horn)
            return int(QDialog::Rejected);
        for (int i = 0; i < horn->childCount(); ++i)
            children << horn->child(i)->text(0) + ":" + horn->child(i)->data(0, Qt::UserRole).toString();
        // Sets the state of every section, not just the wanted one, so "flare" ends up as the only
        // selected child.
        for (int i = 0; i < horn->childCount(); ++i)
            horn->child(i)->setSelected(horn->child(i)->text(0) == "flare");
        return int(QDialog::Accepted);
    });
    zoral::link::ClassBasePtr inserted;
    bool flag = true;
    // The import runs to its end inside the constructor, dialog and callback included, so all
    // results can be checked right after it.
    ZoralGeometryImporter importer(
        project,
        [&](const zoral::link::ClassBasePtr& horn, bool insertFlag) {
            inserted = horn;
            flag = insertFlag;
        },
        session.proxy);
    EXPECT_EQ(importer.prefix(), "imported3_");
    EXPECT_EQ(importer.objectFilePath(), project + "_data/geometry.kob");
    // The horn at the top with its sections below it, no section twice.
    EXPECT_EQ(tops, QStringList{"horn"});
    EXPECT_EQ(types, QStringList{"combined_horn_section"});
    // Sorted because the order of the sections in the tree is not what is tested.
    children.sort();
    EXPECT_EQ(children, QStringList({"converter:single_depth_mode_converter", "feed:circular_waveguide_section",
                                     "flare:single_depth_corrugated_section"}));
    ASSERT_TRUE(inserted);
    // The flag started as true, so false can only have come from the callback.
    EXPECT_FALSE(flag);
    // A picked section needs a horn to hold it. That new horn is named by the bare prefix, with
    // nothing after it.
    EXPECT_EQ(inserted->name(), "imported3_");
    const auto& sections = *members::member(inserted, "horn_sections").references;
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0]->name(), "imported3_flare");
    EXPECT_EQ(session.proxy->browseRealObjects("", "imported3_"),
              QSet<QString>({"imported3_", "imported3_flare", "imported3_flare_profile"}));
    EXPECT_TRUE(session.proxy->browseIncomplete("imported3_").isEmpty());
    EXPECT_TRUE(gui_test::userMessages().empty());
}

TEST_F(Import, PickedHornKeepsWhatItReachesAndNothingElse)
{
    setEditingDialogRunner([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>("treeWidget");
        tree->topLevelItem(0)->setSelected(true);
        return int(QDialog::Accepted);
    });
    zoral::link::ClassBasePtr inserted;
    ZoralGeometryImporter importer(
        project, [&](const zoral::link::ClassBasePtr& horn, bool) { inserted = horn; }, session.proxy);
    ASSERT_TRUE(inserted);
    // A horn picked whole keeps its own name behind the prefix and gets no new horn around it. Its
    // profiles and its exterior come along because it refers to them, directly or through a
    // section.
    EXPECT_EQ(inserted->name(), "imported1_horn");
    // The analysis, its frequency and the cut are not part of the horn: they go.
    EXPECT_EQ(imported(),
              QSet<QString>({"imported1_horn", "imported1_feed", "imported1_converter", "imported1_mc_profile",
                             "imported1_flare", "imported1_flare_profile", "imported1_outside"}));
}

TEST_F(Import, CancelAndAnEmptyChoiceLeaveNothingBehind)
{
    // Accepting with nothing selected must end like a cancel. The second round gets "imported1_"
    // again only if the first one deleted everything it had loaded.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        setEditingDialogRunner([&](QDialog&) { return answer; });
        bool called = false;
        ZoralGeometryImporter importer(
            project, [&](const zoral::link::ClassBasePtr&, bool) { called = true; }, session.proxy);
        EXPECT_EQ(importer.prefix(), "imported1_");
        EXPECT_FALSE(called);
        EXPECT_TRUE(imported().isEmpty());
    }
}

TEST_F(Import, UndefinedReferenceIsReportedAndTheLoadDeleted)
{
    const QString kob = dir.filePath("ghost.KOB");  // the suffix in any letter case
    // The section's profile refers to "foo", which the file never defines.
    writeFile(kob, "s1  smooth_walled_section\n(\n  profile : ref(foo)\n)\n \n");
    bool shown = false;
    setEditingDialogRunner([&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    });
    ZoralGeometryImporter importer(
        kob, [](const zoral::link::ClassBasePtr&, bool) {}, session.proxy);
    // The completeness check comes before the choice, so the dialog must not open at all.
    EXPECT_FALSE(shown);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
    const QString text = gui_test::userMessages()[0].text;
    EXPECT_TRUE(
        text.startsWith("The import failed, the project contains undefined references or incomplete "
                        "objects\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nUndefined Objects (ghosts):\n\tfoo")) << text.toStdString();
    EXPECT_TRUE(imported().isEmpty());
}

TEST_F(Import, ObjectFileLineMustNameAFileInTheDataFolder)
{
    // Only the folder "p" is created, never the data folder. The accepted case therefore also
    // shows that reading the project file does not look for the object file itself.
    const QString p = dir.filePath("p/h.ZORAL");
    const struct {
        QByteArray text;
        QString expected;  // the object file, or empty for a refusal
    } cases[] = {
        {"[Comment]\nx\n[KOB file]\n  geometry.kob \n", p + "_data/geometry.kob"},
        {"[KOB file]\n../../secret.kob\n", {}},
        {"[KOB file]\nsub/geometry.kob\n", {}},
        {"[KOB file]\n/etc/geometry.kob\n", {}},
        {"[KOB file]\n..\\geometry.kob\n", {}},
        {"[KOB file]\ngeometry.txt\n", {}},
        {"[KOB file]\n", {}},
        {"[Comment]\ngeometry.kob\n", {}},
    };
    // Every case rewrites the same path; opening with WriteOnly truncates, so nothing of the
    // previous text remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        writeFile(p, c.text);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(ZoralGeometryImporter::readProjectFile(p), c.expected);
            continue;
        }
        // ADD_FAILURE records the failure without throwing, so it does not end up in the catch
        // below.
        try {
            ZoralGeometryImporter::readProjectFile(p);
            ADD_FAILURE() << "accepted";
        } catch (const TError& e) {
            EXPECT_EQ(e.message, QString("Failed to read the selected file (%1), might be corrupted.").arg(p));
        }
    }
    try {
        ZoralGeometryImporter::readProjectFile(dir.filePath("missing.zoral"));
        ADD_FAILURE() << "accepted";
    } catch (const TError& e) {
        EXPECT_EQ(e.message,
                  QString("Failed to open the selected file (%1) for reading.").arg(dir.filePath("missing.zoral")));
    }
    // A file of another kind is refused before anything is loaded.
    ZoralGeometryImporter importer(
        dir.filePath("x.txt"), [](const zoral::link::ClassBasePtr&, bool) {}, session.proxy);
    // The refusals above were thrown as TError and showed no message, so the single one here is
    // the importer's. "x.txt" was never written: its suffix alone decides.
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text, "The import failed, unknown filetype.\n");
    EXPECT_TRUE(imported().isEmpty());
}

}  // namespace
