// views_subreflector_repair_test.cpp — a stored horn whose tabulated subreflector names a data file
// that has gone: the warning and its two buttons, the file chosen again, no file chosen, the
// subreflector removed, and the box closed; the real box has no escape button.
#include "LoadedGeometry.h"
#include "MirrorAccess.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zoral::link;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

const QString kExampleObjects = QString(ZORAL_SOURCE_DIR) + "/examples/horn.zoral_data/geometry.kob";

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeAll(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// The example horn with a tabulated subreflector on a data file in dir, read into the analysis
// program under prefix; the data file is gone again before the geometry is collected.
class MissingReflectorFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_session.start());
        m_surface = m_dir.filePath("surface.rsf");
        QString objects = readAll(kExampleObjects);
        const QString wall = "  horn_exterior    : ref(outside)\n)";
        ASSERT_TRUE(objects.contains(wall));
        objects.replace(wall, "  horn_exterior    : ref(outside),\n  reflector        : ref(sub)\n)");
        objects.prepend(QString("sub  tabulated_circ_sym_reflector\n(\n  z_offset : 50.0 mm,\n  thickness : 2.0 mm,\n"
                                "  file_name : \"%1\",\n  r_unit : mm,\n  z_unit : mm\n)\n \n")
                            .arg(m_surface));
        m_objectFile = m_dir.filePath("with_reflector.kob");
        ASSERT_TRUE(writeAll(m_objectFile, objects));
        m_previousQuestion = SubreflectorRepair::setQuestion(
            [this](QWidget*, const QString& title, const QString& text, const QStringList& buttons) {
                ++m_questions;
                m_title = title;
                m_text = text;
                m_buttons = buttons;
                return m_answer;
            });
        m_previousChooser = SubreflectorRepair::setFileChooser([this](QWidget*) {
            ++m_choices;
            return m_chosen;
        });
        gui_test::userMessages().clear();
    }

    void TearDown() override
    {
        SubreflectorRepair::setQuestion(m_previousQuestion);
        SubreflectorRepair::setFileChooser(m_previousChooser);
        m_session.end();
    }

    // The horn read under its own prefix, its data file removed, then collected.
    std::unique_ptr<LoadedGeometry> load(const std::string& prefix)
    {
        EXPECT_TRUE(writeAll(m_surface, "0 0\n10 1\n20 4\n"));
        m_session.proxy->readFilesWithPrefix(m_objectFile.toLocal8Bit().toStdString(), prefix);
        EXPECT_TRUE(QFile::remove(m_surface));
        return std::make_unique<LoadedGeometry>(nullptr, QString::fromStdString(prefix), m_session.proxy);
    }

    static zoral::link::ClassBasePtr reflectorOf(const LoadedGeometry& loaded)
    {
        return members::referenceOf(loaded.geometry(), "reflector");
    }

    QTemporaryDir m_dir;
    gui_test::RealAnalysisSession m_session;
    QString m_surface, m_objectFile;
    int m_answer = 0, m_questions = 0, m_choices = 0;
    QString m_chosen, m_title, m_text;
    QStringList m_buttons;
    SubreflectorRepair::Question m_previousQuestion;
    SubreflectorRepair::FileChooser m_previousChooser;
};

TEST_F(MissingReflectorFile, ChosenFileReplacesTheNameAndTheReflectorStays)
{
    m_answer = 0;
    m_chosen = "/data/surfaces/new.rsf";
    const auto loaded = load("srf_");
    ASSERT_TRUE(loaded->geometry());
    EXPECT_EQ(m_questions, 1);
    EXPECT_EQ(m_title, "ZORAL");
    EXPECT_EQ(m_text, "Could not find subreflector file!\n" + m_surface + "\n");
    EXPECT_EQ(m_buttons, (QStringList{"Select File", "Remove Subreflector"}));
    EXPECT_EQ(m_choices, 1);
    const zoral::link::ClassBasePtr reflector = reflectorOf(*loaded);
    ASSERT_TRUE(reflector);
    EXPECT_EQ(members::member(reflector, "file_name").text.textQString(), "/data/surfaces/new.rsf");
    EXPECT_TRUE(gui_test::userMessages().empty());
}

// "Select File" without a choice and "Remove Subreflector" both drop the reference (the first says
// so); a closed box leaves the horn as it was read.
TEST_F(MissingReflectorFile, NoChoiceOrRemovalDropsTheReflectorAndAClosedBoxKeepsIt)
{
    struct Case {
        const char* prefix;
        int answer;
        bool removed, told;
        int choices;
    };
    const Case cases[] = {
        {"srn_", 0, true, true, 1},    // Select File, chooser cancelled
        {"srr_", 1, true, false, 0},   // Remove Subreflector
        {"src_", -1, false, false, 0}  // the box closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        m_answer = c.answer;
        m_chosen.clear();
        m_questions = m_choices = 0;
        gui_test::userMessages().clear();
        const auto loaded = load(c.prefix);
        ASSERT_TRUE(loaded->geometry());
        EXPECT_EQ(m_questions, 1);
        EXPECT_EQ(m_choices, c.choices);
        EXPECT_EQ(reflectorOf(*loaded) == nullptr, c.removed);
        if (!c.removed)
            EXPECT_EQ(members::member(reflectorOf(*loaded), "file_name").text.textQString(), m_surface);
        if (c.told) {
            ASSERT_EQ(gui_test::userMessages().size(), 1u);
            EXPECT_EQ(gui_test::userMessages()[0].kind, zoral::values::MessageKind::Warning);
            EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
            EXPECT_EQ(gui_test::userMessages()[0].text, "Removing subreflector!\n");
        } else {
            EXPECT_TRUE(gui_test::userMessages().empty());
        }
        // The analysis program's horn is left alone: it still has its reflector.
        EXPECT_TRUE(
            m_session.proxy->browseReferencesFrom(QString(c.prefix) + "horn").contains(QString(c.prefix) + "sub"));
    }
    // A data file that is there asks nothing.
    m_questions = 0;
    ASSERT_TRUE(writeAll(m_surface, "0 0\n10 1\n20 4\n"));
    m_session.proxy->readFilesWithPrefix(m_objectFile.toLocal8Bit().toStdString(), "srk_");
    LoadedGeometry present(nullptr, "srk_", m_session.proxy);
    EXPECT_EQ(m_questions, 0);
    EXPECT_TRUE(reflectorOf(present));
}

}  // namespace

// The real box: "Select File" is the default, Esc does not answer it, a click does.
TEST(SubreflectorRepairBox, DefaultIsSelectFileAndEscapeDoesNotClose)
{
    const SubreflectorRepair::Question previous = SubreflectorRepair::setQuestion({});
    bool escapeIgnored = false;
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
        box->close();
        escapeIgnored = box->isVisible();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Remove Subreflector")
                b->click();
    });
    const int answer = SubreflectorRepair::ask(nullptr, "ZORAL", "Could not find subreflector file!\n/x\n",
                                               {"Select File", "Remove Subreflector"});
    SubreflectorRepair::setQuestion(previous);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(defaultText, "Select File");
    EXPECT_TRUE(escapeIgnored);
}
