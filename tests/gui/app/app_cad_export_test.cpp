// app_cad_export_test.cpp — File > Export > Export CAD of the example horn with the real
// zoral-analysis, into folders and under names with blanks and letters beyond ASCII: each file is
// written whole under the name chosen and nothing else is left beside it; a failed export names its
// file as the user wrote it; a file name typed with such letters (Import Subreflector) reaches the
// project's object file as typed; a refused tolerance is shown whole and moves no button; Cancel
// in the file chooser goes back to the dialog.
#include "ActionTable.h"
#include "CadExport.h"
#include "ChannelCom.h"
#include "FieldGuard.h"
#include "Horn.h"
#include "HornProject.h"
#include "ImportSubreflector.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_example_fixture.h"
#include "app_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace zoral::app;
using namespace app_test;

namespace {

// File > Export > Export CAD, as a person picks it.
QAction* exportCadEntry(ZoralGUI& gui) { return menuBarEntry(gui, {"File", "Export", "Export CAD"}); }

// The files of a folder, hidden ones too, with their sizes.
std::map<QString, qint64> filesIn(const QString& folder)
{
    std::map<QString, qint64> files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        files[f.fileName()] = f.size();
    return files;
}

struct ExportPath {
    const char* what;
    const char* folder;  // below the test's folder: the project's (rows of one folder stand together)
    const char* name;    // the name typed in the file chooser; null: the proposed name is taken
};

struct CadFormatRow {
    const char* what;
    int index;  // in the dialog's format list
    const char* suffix;
};

}  // namespace

TEST_F(ExampleOpen, CadExportWritesTheFileChosenWholeWhateverItsPath)
{
    const ExportPath paths[] = {
        {"ascii folder, proposed name", "plain", nullptr},
        {"blank in the name", "plain", "h orn"},
        {"o umlaut and e acute in the name", "plain", "h\u00f6rn \u00e9"},
        {"e acute as the name", "plain", "\u00e9"},
        {"blank in the folder", "with blank", nullptr},
        {"o umlaut in the folder", "H\u00f6rner 30 GHz", nullptr},
        {"e acute in the folder", "\u00e9t\u00e9", nullptr},
    };
    const CadFormatRow formats[] = {{"IGES", 0, "igs"}, {"STEP", 1, "stp"}};

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    QString chosen;  // the path the file chooser gives; empty: the one it proposes
    const FileDialogHandler scripted =
        setFileDialogHandler([&](FileDialogKind, const QString&, const QString& start, const QString&, const QString&) {
            return chosen.isEmpty() ? start : chosen;
        });
    std::map<QString, qint64> reference;  // by format: the size of the first row's file
    QString openFolder;
    for (const ExportPath& path : paths) {
        const QString folder = dir.filePath(QString::fromUtf8(path.folder));
        if (folder != openFolder) {
            ASSERT_TRUE(QDir().mkpath(folder));
            // The first export of the project: the chooser proposes the folder beside it.
            QSettings().remove(key::exportPath);
            gui.openProject(copyExampleProject(folder));
            ASSERT_TRUE(user.questions.empty()) << user.asked();
            ASSERT_TRUE(gui.project()->horn());
            openFolder = folder;
        }
        const QString target = QDir(folder).filePath("export");
        ASSERT_TRUE(QDir().mkpath(target));
        for (const CadFormatRow& format : formats) {
            const QString name =
                (path.name ? QString::fromUtf8(path.name) : QString("horn")) + "." + QString(format.suffix);
            SCOPED_TRACE(std::string(path.what) + ", " + format.what + ": " + name.toStdString());
            // The proposal lies beside the project; a typed name goes into the folder "export".
            const QString file = path.name ? QDir(target).filePath(name) : QDir(folder).filePath(name);
            chosen = path.name ? file : QString();
            const std::map<QString, qint64> before = filesIn(QFileInfo(file).absolutePath());
            ModalAnswers answers;
            answers.once<CadExport>([&](CadExport& dialog) {
                dialog.comboBox->setCurrentIndex(format.index);
                dialog.accept();
            });
            QAction* entry = exportCadEntry(gui);
            ASSERT_TRUE(entry);
            ASSERT_TRUE(entry->isEnabled());
            entry->trigger();
            gui.proxy()->channel()->request("browse objects");  // answered after the export
            EXPECT_TRUE(user.questions.empty()) << user.asked();
            user.questions.clear();
            // The file and nothing else came: no temporary, no second file under other bytes.
            std::map<QString, qint64> after = filesIn(QFileInfo(file).absolutePath());
            if (after.count(QFileInfo(file).fileName()) != 1) {
                ADD_FAILURE() << "no file " << file.toStdString();
                continue;
            }
            const qint64 size = after[QFileInfo(file).fileName()];
            after.erase(QFileInfo(file).fileName());
            EXPECT_EQ(after, before);
            // Whole: the size of the first row's file, but for the name and the time the file's
            // header holds (a few lines).
            if (!reference.count(format.what))
                reference[format.what] = size;
            EXPECT_GT(size, 100000);
            EXPECT_NEAR(static_cast<double>(size), static_cast<double>(reference[format.what]), 400);
        }
    }
    // A failed export names its file as it was chosen, letters and all.
    chosen = dir.filePath(QString::fromUtf8("fehlt \u00f6/horn.igs"));
    ModalAnswers answers;
    answers.once<CadExport>([&](CadExport& dialog) { dialog.accept(); });
    exportCadEntry(gui)->trigger();
    setFileDialogHandler(scripted);
    ASSERT_EQ(user.questions.size(), 1u) << user.asked();
    EXPECT_EQ(user.questions[0].title, "ZORAL");
    EXPECT_EQ(user.questions[0].text, "ERROR: Cannot open file " + chosen +
                                          ": No such file or directory  ERROR: Not able to execute message.  ");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(chosen).absolutePath()));
}

// A file name typed with letters beyond ASCII (Geometry > Import Subreflector) reaches the analysis
// program as typed: it reads the surface from that file, and the project's object file holds the
// name in UTF-8.
TEST_F(ExampleOpen, TypedFileNameReachesTheObjectFileAsTyped)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    const QString folder = dir.filePath(QString::fromUtf8("H\u00f6rner 30 GHz"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString surface = QDir(folder).filePath(QString::fromUtf8("schale \u00e9.rsf"));
    writeBytes(surface, "flat\n5 0 0\n0 40\n0\n0\n0\n0\n0\n");
    bool answered = false;
    ModalAnswers answers;
    answers.once<zoral::editing::ImportSubreflector>([&](zoral::editing::ImportSubreflector& dialog) {
        dialog.fileNameEdit()->setText(surface);
        dialog.unitBox()->setCurrentText("mm");
        dialog.offsetBox()->setValue(60);
        answered = true;
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    gui.form().action(ActionId::Import_Subreflector)->trigger();
    settle();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(user.questions.empty()) << user.asked();
    ASSERT_TRUE(gui.project()->horn()->subreflector());
    gui.form().action(ActionId::Save)->trigger();
    settle();
    EXPECT_TRUE(user.questions.empty()) << user.asked();
    const QByteArray kob = bytesOf(dir.filePath("horn.zoral_data/geometry.kob"));
    EXPECT_TRUE(kob.contains("\"" + surface.toUtf8() + "\"")) << kob.toStdString();
    // What the analysis program holds, through the channel's commands: its own object file, asked
    // for under a name typed with the same letters in the same folder, is written under that name
    // and names the surface file by the UTF-8 bytes of the name typed, and that file only.
    const QString held = QDir(folder).filePath(QString::fromUtf8("gehalten \u00e9.kob"));
    gui.proxy()->channel()->requestText("files write all \"" + held + "\"");
    const QByteArray written = bytesOf(held);
    const QByteArray attribute = "\"" + surface.toUtf8() + "\"";
    EXPECT_EQ(written.count(attribute), 1) << written.toStdString();
    EXPECT_EQ(written.count(QFileInfo(surface).fileName().toUtf8()), 1) << written.toStdString();
}

// File > Export > CAD, a tolerance the field refuses, typed and then OK pressed with the mouse: the
// refusal appears below the buttons, whole (its last line inside the dialog), and neither it nor
// its going when the entry is mended moves OK from under the pointer, so that the press's release
// clicks it. Each row: what is typed (and how the entry ends) before OK.
TEST_F(ExampleOpen, ACadToleranceRefusalShowsWholeAndMovesNoButton)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    struct Row {
        const char* typed;
        Qt::Key end;  // Qt::Key_unknown: OK pressed while the field still has the focus
    };
    for (const Row& row : {Row{"0", Qt::Key_unknown}, Row{"-1", Qt::Key_Tab}, Row{"1000", Qt::Key_Return}}) {
        SCOPED_TRACE(row.typed);
        QStringList problems;
        bool exported = false;
        ModalAnswers answers;
        answers.once<CadExport>([&](CadExport& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            settle();
            QLineEdit* line = dialog.tUnitLineEdit->lineEdit();
            QPushButton* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
            const QRect before(ok->mapTo(&dialog, QPoint(0, 0)), ok->size());
            line->setFocus(Qt::TabFocusReason);
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, row.typed);
            if (row.end != Qt::Key_unknown)
                QTest::keyClick(line, row.end);
            else
                QTest::mouseClick(ok, Qt::LeftButton);  // the press finishes the entry: refused
            settle();
            const QLabel* refusal = dialog.refusalLabel();
            if (!refusal->isVisible())
                problems << "no refusal shown";
            const QRect label(refusal->mapTo(&dialog, QPoint(0, 0)), refusal->size());
            if (label.bottom() > dialog.rect().bottom() ||
                refusal->height() < refusal->heightForWidth(refusal->width()))
                problems << QString("the refusal is cut: %1 of %2 pixels shown, dialog %3 high")
                                .arg(refusal->height())
                                .arg(refusal->heightForWidth(refusal->width()))
                                .arg(dialog.height());
            if (QRect(ok->mapTo(&dialog, QPoint(0, 0)), ok->size()) != before)
                problems << "OK moved as the refusal came";
            // Mended and OK pressed: the refusal goes as the press finishes the entry, OK stays put.
            line->setFocus(Qt::TabFocusReason);
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(line, "0.2");
            QTest::mousePress(ok, Qt::LeftButton);
            settle();
            if (QRect(ok->mapTo(&dialog, QPoint(0, 0)), ok->size()) != before)
                problems << "OK moved as the refusal went";
            const std::size_t asked = user.fileCaptions.size();
            QTest::mouseRelease(ok, Qt::LeftButton);
            settle();
            // The release went on to the file chooser, whose Cancel leaves the dialog open.
            exported = user.fileCaptions.size() == asked + 1;
            if (dialog.isVisible())
                dialog.reject();
        });
        user.files = {QString()};
        gui.form().action(ActionId::Export_Cad)->trigger();
        settle();
        EXPECT_EQ(problems.join("\n").toStdString(), "");
        EXPECT_TRUE(exported) << "the first OK after the mended entry did not go on";
    }
}

// File > Export > Export CAD, STEP and a tolerance typed, OK, and Cancel in the file chooser: the
// dialog is there again with the format and the tolerance as typed, and nothing was sent. OK and a
// file chosen then exports with them; Cancel in the dialog after a cancelled chooser ends the export
// with nothing written.
TEST_F(ExampleOpen, CancelInTheCadExportsChooserGoesBackToTheDialog)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(copyExampleProject(dir.path()));
    ASSERT_TRUE(gui.project()->horn());
    struct Case {
        const char* name;
        bool exportAfter;  // OK again with a file, else Cancel in the dialog
    };
    for (const Case c : {Case{"then a file", true}, Case{"then Cancel", false}}) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString("chosen_%1.stp").arg(c.exportAfter));
        bool openAfterCancel = false;
        QString formatAfter, toleranceAfter;
        std::size_t asked = 0;
        ModalAnswers answers;
        answers.once<CadExport>([&](CadExport& dialog) {
            dialog.comboBox->setCurrentIndex(1);
            typeValue(dialog.tUnitLineEdit, "0.5");
            QPushButton* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
            ok->click();  // the chooser: Cancel
            settle();
            asked = user.fileCaptions.size();
            openAfterCancel = dialog.isVisible();
            formatAfter = dialog.comboBox->currentText();
            toleranceAfter = dialog.tUnitLineEdit->lineEdit()->text();
            if (!openAfterCancel)
                return;
            if (c.exportAfter)
                ok->click();  // the chooser: the file
            else
                dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        user.files = {QString(), file};
        user.fileCaptions.clear();
        exportCadEntry(gui)->trigger();
        settle();
        gui.proxy()->channel()->request("browse objects");  // answered after the export
        EXPECT_TRUE(openAfterCancel);
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(formatAfter, "STEP");
        EXPECT_EQ(toleranceAfter, "0.5");
        EXPECT_EQ(user.fileCaptions.size(), c.exportAfter ? 2u : 1u);
        EXPECT_EQ(QFileInfo::exists(file), c.exportAfter) << file.toStdString();
        if (c.exportAfter)
            EXPECT_GT(QFileInfo(file).size(), 100000);
        EXPECT_TRUE(user.questions.empty()) << user.asked();
        user.questions.clear();
    }
}
