// launch_transcript_test.cpp — the launcher against the recording fake analysis program: the exact
// texts of a run, in order, from the run folder to the clean-up.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisProject.h"
#include "AnalysisStart.h"
#include "AnalysisValues.h"
#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "ProgressReport.h"
#include "ZoralProxy.h"
#include "gui_test_support.h"

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;

using namespace zoral;
using namespace zoral::analysis;
using namespace zoral::geometry;
using gui_test::dbl;
using gui_test::frame;
using gui_test::record;

namespace {

// A project of one horn and one analysis Tx from 10 to 12 GHz, made in the fake.
class TranscriptProject : public AnalysisProject {
public:
    // Makes its objects through createMirror, so the test installs the mirror factory and creates
    // the proxy before it makes a project.
    TranscriptProject()
    {
        m_horn = createMirror("combined_horn_section", "horn", 0);
        const ClassBasePtr range = createMirror("frequency_range", "Tx_freq", 0);
        range->setValueByPath("frequency_range:start_frequency", QVariant::fromValue(kavro::Unit("GHz", 10)));
        range->setValueByPath("frequency_range:end_frequency", QVariant::fromValue(kavro::Unit("GHz", 12)));
        // Three frequencies from 10 to 12 GHz; the count comes back at the end of the test as
        // three frequency elements under the recorded cuts.
        setIntegerAt(range, "frequency_range:number_of_frequencies", 3);
        const ClassBasePtr tx = createMirror("corrugated_horn_mode_matching", "Tx", 0);
        setReferenceAt(tx, "horn", m_horn);
        setReferenceAt(tx, "frequency", range);
        m_list.insertAnalysis(-1, tx);
    }
    AnalysisListModel* analysisList() const override { return &m_list; }
    QUndoStack* undoStack() override { return &m_stack; }
    void pushCommand(QUndoCommand* command) override { m_stack.push(command); }
    void notifyChanged() override {}
    kavro::Unit designFrequency() const override { return kavro::Unit("GHz", 10); }
    ClassBasePtr hornObject() const override { return m_horn; }
    // No Horn is built here: the horn exists only as the mirror that hornObject() returns and that
    // Tx refers to.
    std::shared_ptr<Horn> horn() const override { return nullptr; }
    ClassBasePtr optimisationManager() const override { return nullptr; }
    bool hasValidGeometry() const override { return true; }
    // The horn goes before Tx, which holds a reference to it. Index 0 is Tx, the only analysis the
    // constructor inserts.
    void updateAnalysisModule(ZoralProxy& proxy) override { proxy.writeObjects({m_horn, m_list.objectAt(0)}); }

private:
    ClassBasePtr m_horn;
    // Mutable because analysisList() is const and yet hands out a pointer through which the list
    // can be changed.
    mutable AnalysisListModel m_list;
    QUndoStack m_stack;
};

// Builds the fake's reply to a browse request: the word, the count as a double, then two records
// for each function, its name and its type. Two names give a count of 2 and four records; no names
// give a count of 0 and nothing after it. The type is get_field throughout, even for c_00000,
// which the run creates as get_modes.
std::string functionList(const std::vector<std::string>& names)
{
    std::string list = record("functions") + dbl(static_cast<double>(names.size()));
    for (const std::string& n : names)
        list += record(n) + record("get_field");
    return frame(list);
}

// The run's own commands: data-mode traffic and object listings left out. Records (padded to 132
// characters, where the function templates' closing blank is lost among the padding) trimmed.
std::vector<std::string> runCommands(const std::vector<std::string>& messages)
{
    std::vector<std::string> kept;
    for (std::string m : messages) {
        // Only messages of exactly 132 characters count as padded: "browse functions all" loses
        // its 112 blanks. Other lengths stay as sent, which is how the expected "files write kmd"
        // text keeps its closing blank. A record of blanks alone becomes empty, since npos + 1 is
        // 0, and then matches no prefix.
        if (m.size() == 132)
            m.erase(m.find_last_not_of(' ') + 1);
        for (const char* prefix :
             {"browse functions", "customize", "command function", "command object", "files", "compute"})
            if (m.rfind(prefix, 0) == 0 && m.find(" get_object") == std::string::npos &&
                m.find(" set_object") == std::string::npos) {
                kept.push_back(m);
                break;
            }
    }
    return kept;
}

}  // namespace

TEST(LaunchTranscript, RunSendsItsCommandsInOrderAndCleansUp)
{
    gui_test::userMessages().clear();
    gui_test::FakeAnalysis fake;
    // One reply for each of the five browse requests in the expected list, in the same order. Each
    // shows the functions created by then: none twice, then c_00000, then both, and both again
    // after the compute, before the clean-up deletes them.
    fake.script(record("browse functions all"), functionList({}));
    fake.script(record("browse functions all"), functionList({}));
    fake.script(record("browse functions all"), functionList({"c_00000"}));
    fake.script(record("browse functions all"), functionList({"c_00000", "c_00001"}));
    fake.script(record("browse functions all"), functionList({"c_00000", "c_00001"}));
    // Two frames answer the compute: a progress text first, then the ok.
    fake.script("compute",
                frame(record("progress") + gui_test::text("Performing mode matching")) + frame(record("ok")));
    installMirrorFactory();
    ZoralProxy::create(fake.channel());
    QTemporaryDir dir;
    const QString data = dir.filePath("p.zoral_data");
    QDir().mkpath(data);
    {
        // The inner block ends the lives of the launcher, tree and project before the proxy is
        // destroyed.
        auto project = std::make_shared<TranscriptProject>();
        AnalysisManager tree;
        tree.setup()->setProjectDirectory(QDir(data));
        AnalysisStart launcher(&tree, nullptr, project);
        EXPECT_EQ(launcher.nameEdit()->text(), "Analysis_0001");
        // Stands in for the user at the progress dialog. The timer looks every 50 ms and clicks OK
        // once it is enabled. It has to be started before execute(), which returns only when the
        // dialog is done, and as a child of the dialog it cannot outlive the reference it
        // captures.
        launcher.setComputation([](ProgressReport& progress) {
            auto* timer = new QTimer(&progress);
            QObject::connect(timer, &QTimer::timeout, [&progress] {
                if (QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok); ok->isEnabled())
                    ok->click();
            });
            timer->start(50);
            return progress.execute(false, ZoralProxy::instance()->channel());
        });
        launcher.accept();
        const QString run = data + "/Analysis_0001";
        // The cut object comes before the get_field that names it, and both functions are
        // activated before the files are written and the compute is sent. The clean-up deletes the
        // functions first, then Tx_cut.
        const std::vector<std::string> expected = {
            "browse functions all",
            "customize directory " + run.toStdString(),
            "command object Tx_cut create spherical_cut",
            "browse functions all",
            "command function c_00000 create get_modes Tx",
            "command function c_00000 set ()",
            "command function c_00000 activate",
            "browse functions all",
            "command function c_00001 create get_field Tx_cut",
            "command function c_00001 set (source: ref(Tx))",
            "command function c_00001 activate",
            "browse functions all",
            "files write kmd \"" + run.toStdString() + "/geometry.kmd\" \"" + run.toStdString() +
                "/geometry.kmd\" c_00000 c_00001 ",
            "files write all " + run.toStdString() + "/geometry.kob",
            "compute",
            "browse functions all",
            "command function c_00000 delete",
            "command function c_00001 delete",
            "command object Tx_cut delete",
        };
        std::vector<std::string> sent = runCommands(fake.messages());
        // From the first request of the run on.
        const auto start = std::find(sent.begin(), sent.end(), "browse functions all");
        ASSERT_NE(start, sent.end());
        // Drops what was sent while the proxy, project and launcher were being set up.
        sent.erase(sent.begin(), start);
        EXPECT_EQ(sent, expected);
        // The fake writes no command file: the launcher says so instead of writing a partial one.
        ASSERT_EQ(gui_test::userMessages().size(), 1u);
        EXPECT_TRUE(gui_test::userMessages()[0].text.startsWith("Cannot read the command file " + run))
            << gui_test::userMessages()[0].text.toStdString();
        EXPECT_FALSE(QFile::exists(run + "/geometry.kmd"));
        // The run and its sub-analysis are recorded, with the cuts of its three frequencies.
        const QDomElement sub = tree.setup()->findElement(QStringList{"Analysis_0001", "Tx"});
        // Checked first because a null element would yield empty attributes and no children,
        // hiding the real cause behind later failures.
        ASSERT_FALSE(sub.isNull());
        const QDomElement cuts = sub.firstChildElement("Cuts");
        EXPECT_EQ(cuts.attribute("path"), "Tx/cut.edi");
        // Searches all descendants, so the elements count at whatever depth they lie below Cuts.
        EXPECT_EQ(cuts.elementsByTagName("frequency").size(), 3);
    }
    ZoralProxy::destroy();
}
