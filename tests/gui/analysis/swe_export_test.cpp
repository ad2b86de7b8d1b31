// swe_export_test.cpp — the SWE export dialog: its sizing and preview rules offscreen, and the
// export of a real run of the example horn through zoral-analysis, whose coefficient file is read
// back and checked against the sphere the horn needs and the power its coefficients carry.
#include "AnalysisGeometry.h"
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisStartModel.h"
#include "AnalysisTab.h"
#include "AnalysisValues.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "ExportSwe.h"
#include "FancyTabWidget.h"
#include "Horn.h"
#include "HornExteriorLinear.h"
#include "HornProject.h"
#include "ProgressReport.h"
#include "TError.h"
#include "TabStates.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "wire_bytes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGraphicsPathItem>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <functional>

using namespace zoral::values;
using namespace zoral::widgets;

using namespace zoral;
using namespace zoral::app;
using namespace zoral::geometry;

namespace {

void appendRecord(std::vector<char>& out, float radial, float axial, int kind)
{
    std::vector<char> r(32, 0);
    std::vector<char> word;
    wire::appendInt32(word, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(radial)));
    wire::appendInt32(word, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(axial)));
    wire::appendInt32(word, kind);
    std::copy(word.begin(), word.begin() + 4, r.begin() + 4);
    std::copy(word.begin() + 4, word.begin() + 8, r.begin() + 8);
    std::copy(word.begin() + 8, word.end(), r.begin() + 24);
    out.insert(out.end(), r.begin(), r.end());
}

}  // namespace

TEST(SweRules, ThetaSamplesFollowTheSphereRadiusAndFrequency)
{
    // N = ceil(1.1 k r + 10) made even, plus one; k = 2 pi f / c.
    struct Case {
        double f, r;
        int nTheta;
    } cases[] = {
        {10e9, 0.1, 35},    // k r = 20.958: ceil(33.05) = 34
        {10e9, 0.0, 11},    // 10 is even already
        {10e9, 0.001, 13},  // ceil(10.23) = 11, odd: 12
        {30e9, 0.05, 47},   // k r = 31.44: ceil(44.58) = 45, odd: 46
    };
    for (const Case& c : cases)
        EXPECT_EQ(sweThetaSamples(c.f, c.r), c.nTheta) << c.f << " Hz, " << c.r << " m";
}

TEST(SweRules, PhiSamplesOnlyForTrackingTE21AreEight)
{
    EXPECT_EQ(swePhiSamples("tracking_mode", "TE21"), 8);
    EXPECT_EQ(swePhiSamples("tracking_mode", "TE11"), 4);
    EXPECT_EQ(swePhiSamples("fundamental_mode", "TE21"), 4);
}

TEST(SweRules, PreviewWidensToTheOffsetWithMargins)
{
    const QRectF outline(0, 0, 1, 0.5);
    struct Case {
        double offset;
        QRectF expected;
    } cases[] = {
        {0.5, QRectF(-0.08, -0.04, 1.16, 0.58)},   // inside: the outline alone
        {-1.0, QRectF(-1.16, -0.04, 2.32, 0.58)},  // left of it: the left edge moves
        {3.0, QRectF(-0.24, -0.04, 3.48, 0.58)},   // right of it: the width grows
    };
    for (const Case& c : cases) {
        const QRectF r = swePreviewRect(outline, c.offset);
        EXPECT_NEAR(r.left(), c.expected.left(), 1e-12) << c.offset;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-12) << c.offset;
        EXPECT_NEAR(r.top(), c.expected.top(), 1e-12) << c.offset;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-12) << c.offset;
    }
}

TEST(SweRules, OutlineOfPlotRecordsMovesDrawsAndSkips)
{
    std::vector<char> records;
    appendRecord(records, 0.01f, -0.2f, 3);
    appendRecord(records, 0.02f, -0.1f, 2);
    appendRecord(records, 5.0f, 5.0f, 7);  // another kind: not part of the outline
    appendRecord(records, 0.03f, 0.0f, 2);
    records.resize(records.size() + 20, 0);  // a partial record is ignored
    const QPainterPath path = sweOutline(records.data(), records.size());
    ASSERT_EQ(path.elementCount(), 3);
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_NEAR(path.elementAt(0).x, -0.2, 1e-6);
    EXPECT_NEAR(path.elementAt(0).y, 0.01, 1e-6);
    EXPECT_TRUE(path.elementAt(2).isLineTo());
    EXPECT_NEAR(path.elementAt(2).x, 0.0, 1e-6);
    EXPECT_NEAR(path.elementAt(2).y, 0.03, 1e-6);
    // The farthest point from a phase centre at -0.1: the skipped record counts as well, since the
    // radius must hold everything the analysis program drew.
    EXPECT_NEAR(sweFarthestDistance(records.data(), records.size() - 20, -0.1), std::hypot(5.0, 5.1), 1e-5);
    EXPECT_NEAR(sweFarthestDistance(records.data(), 64, 0.0), std::hypot(0.01, 0.2), 1e-6);
}

TEST(SweRules, ChoiceIsCompletedFromTheResultsTree)
{
    QTemporaryDir dir;
    analysis::AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(dir.path()));
    try {
        sweChoice({}, tree);
        FAIL() << "no analyses accepted";
    } catch (const TError& e) {
        EXPECT_EQ(e.message, "No analyses");
    }
    tree.setup()->addAnalysis("A");
    tree.setup()->addSubAnalysis("A", "S1");
    tree.setup()->addSubAnalysis("A", "S2");
    EXPECT_EQ(sweChoice({}, tree), QStringList({"A", "S1"}));
    tree.setup()->addAnalysis("B");
    EXPECT_EQ(sweChoice({}, tree), QStringList({"B", "B"}));  // the last one, without modes
    EXPECT_EQ(sweChoice({"A"}, tree), QStringList({"A", "A"}));
    EXPECT_EQ(sweChoice({"A", ""}, tree), QStringList({"A", "A"}));
    EXPECT_EQ(sweChoice({"A", "S2"}, tree), QStringList({"A", "S2"}));
}

TEST(SweRules, StoredGeometryIsLoadedOnlyForAnAnalysisAndItsMode)
{
    QTemporaryDir dir;
    analysis::AnalysisManager tree;
    tree.setup()->setProjectDirectory(QDir(dir.path()));
    tree.setup()->addAnalysis("A");
    for (const QStringList& names : {QStringList{}, QStringList{"A"}, QStringList{"A", "A", "A"}}) {
        try {
            analysis::loadGeometryFromAnalysis(nullptr, tree, names, "p1_", nullptr);
            ADD_FAILURE() << names.size() << " names accepted";
        } catch (const TError& e) {
            EXPECT_EQ(e.message, "Internal error, failed to perform operation!");
        }
    }
}

// ---- end to end with the real zoral-analysis ------------------------------------------------------

namespace {

void clickOkWhenDone(analysis::ProgressReport& p, QString& log)
{
    QPushButton* ok = p.buttonBox()->button(QDialogButtonBox::Ok);
    if (!ok || !ok->isEnabled())
        return;
    log = p.log()->toPlainText();
    ok->click();
}

struct SweFile {
    int circle = 0, nPhi = 0, nMax = 0, mMax = 0;
    std::vector<int> m;
    std::vector<double> halfPower;   // the value beside each m
    std::vector<double> sumSquares;  // the sum of |Q|^2 over that m's lines
    std::vector<int> lines;
};

// One block of a KAVRO coefficient file, read by its layout.
SweFile readSwe(const QString& file)
{
    QFile f(file);
    SweFile s;
    if (!f.open(QIODevice::ReadOnly))
        return s;
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    if (lines.size() < 9 || !lines[0].startsWith("File created by ORBA2 on"))
        return s;
    const QStringList counts = lines[2].split(' ', Qt::SkipEmptyParts);
    s.circle = counts.value(0).toInt();
    s.nPhi = counts.value(1).toInt();
    s.nMax = counts.value(2).toInt();
    s.mMax = counts.value(3).toInt();
    int i = 8;
    for (int m = 0; m <= s.mMax && i < lines.size(); ++m) {
        const QStringList head = lines[i++].split(' ', Qt::SkipEmptyParts);
        s.m.push_back(head.value(0).toInt());
        s.halfPower.push_back(head.value(1).toDouble());
        const int count = m == 0 ? s.nMax : 2 * (s.nMax - m + 1);
        double sum = 0;
        for (int k = 0; k < count && i < lines.size(); ++k, ++i) {
            // Fixed fields of 24 characters: real and imaginary parts of two coefficients.
            for (int c = 0; c < 4; ++c) {
                const double v = lines[i].mid(24 * c, 24).trimmed().toDouble();
                sum += v * v;
            }
        }
        s.sumSquares.push_back(sum);
        s.lines.push_back(count);
    }
    return s;
}

}  // namespace

TEST(SweExport, ExampleHornRunExportsCoefficientFile)
{
    QSettings().clear();
    QSettings().setValue(key::showOnStartup, "off");
    QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    gui_test::userMessages().clear();
    app_test::ScriptedUser user;
    QTemporaryDir dir;

    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.openProject(app_test::copyExampleProject(dir.path()));
    ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();

    // Without a run there is nothing to expand: the window says so and shows no dialog.
    gui.results().exportSwe({});
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_EQ(user.questions[0].text, "No analyses");
    user.questions.clear();

    // One analysis Tx at 16 GHz alone, run through the launcher.
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
    tab->setAddQuestion([](QWidget*, const QStringList& proposals, QString& name, QString& excitation) {
        name = proposals.value(0);
        excitation = "Fundamental Mode";
        return true;
    });
    tab->findChild<QPushButton*>("pushButtonAddAnalysis")->click();
    ASSERT_EQ(tab->currentAnalysis()->name(), "Tx");
    app_test::typeValue(tab->findChild<TUnitLineEdit*>("tUnitLineEditStartFreq"), "16");
    app_test::typeValue(tab->findChild<TUnitLineEdit*>("tUnitLineEditEndFreq"), "16");
    tab->findChild<QSpinBox*>("spinBoxNoFreqs")->setValue(1);
    if (analysis::itemAt(tab->currentAnalysis(), "detailed_analysis_data") == "on")
        tab->findChild<QCheckBox*>("checkBoxDetailedAnalysis")->click();

    app_test::ModalAnswers answers;
    answers.once<analysis::AnalysisStart>([](analysis::AnalysisStart& launcher) {
        launcher.model()->setData(launcher.model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
        launcher.buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    QString log;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& p) { clickOkWhenDone(p, log); });
    gui.analysisSetup().onAnalyseHorn();
    ASSERT_TRUE(log.contains("Performing mode matching")) << log.toStdString();
    // The added analysis is an unsaved change: the launch asked to save it first (OK, the default).
    ASSERT_EQ(user.texts(), QStringList{"The project must be saved before starting an analysis.\nSave project now?"});
    user.questions.clear();
    ASSERT_EQ(gui.results().resultsTree()->setup()->analysisNames(), QStringList{"Analysis_0001"});
    EXPECT_TRUE(gui.form().action(ActionId::Export_SWE)->isEnabled());

    // The dialog from the menu shows the run and its mode; its preview holds the horn outline
    // and the cross at the phase centre. OK exports to the file the save dialog gives.
    const QString sph = dir.filePath("horn.sph");
    user.files.push_back(sph);
    QStringList shown;
    QRectF outline;
    answers.once<ExportSwe>([&](ExportSwe& d) {
        shown = QStringList{d.comboBoxAnalysis->currentText(), d.comboBoxMode->currentText(), d.windowTitle()};
        outline = d.outline().boundingRect();
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    log.clear();
    gui.form().action(ActionId::Export_SWE)->trigger();
    EXPECT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
    EXPECT_EQ(shown, QStringList({"Analysis_0001", "Tx", "ZORAL - Export SWE"}));

    // The preview draws both halves of the horn, out to its aperture rim at least.
    const std::shared_ptr<Horn> horn = gui.project()->horn();
    ASSERT_TRUE(horn);
    const double a = horn->outputPoint().y().value();
    EXPECT_NEAR(outline.top(), -outline.bottom(), 1e-6);
    EXPECT_GE(outline.bottom(), a * (1 - 1e-4));
    // The sphere about the phase centre (offset 0, at the aperture) holds the aperture rim and the
    // whole exterior; n_theta follows from it at 16 GHz with k = 2 pi f / c.
    const kavro::UnnnnPoint origin(kavro::Unit("m", 0), kavro::Unit("m", 0));
    double r = a;
    if (const auto exterior = horn->exterior())
        r = std::max(r, exterior->maxDistanceTo(origin).value());
    const double k = 2 * M_PI * 16e9 / 299792458.0;
    int n = static_cast<int>(std::ceil(1.1 * k * r + 10));
    n += n % 2;
    const int nTheta = n + 1;

    const SweFile s = readSwe(sph);
    ASSERT_GT(s.circle, 0) << "no coefficient file " << sph.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(s.circle, 2 * (nTheta - 1));
    EXPECT_EQ(s.nPhi, 4);
    EXPECT_GE(s.nMax, 1);
    EXPECT_LE(s.nMax, nTheta - 1);
    EXPECT_EQ(s.mMax, 1);  // n_phi / 2 - 1
    ASSERT_EQ(s.m, std::vector<int>({0, 1}));
    // The radiated power of each azimuthal index is half the sum of |Q|^2 of its coefficients.
    for (std::size_t i = 0; i < s.m.size(); ++i)
        EXPECT_NEAR(s.halfPower[i], 0.5 * s.sumSquares[i], 1e-6 * s.halfPower[i]) << "m = " << s.m[i];
    // A fundamental-mode horn radiates in m = 1 alone.
    EXPECT_LT(s.halfPower[0], 1e-4 * s.halfPower[1]);
    // Nothing of the export stays in the analysis program.
    EXPECT_TRUE(gui.proxy()->channel()->browseFunctions().empty());

    // A name the analysis command cannot hold is refused with a message; no file appears.
    const QString bad = dir.filePath("bad\"name.sph");
    user.files.push_back(bad);
    answers.once<ExportSwe>([](ExportSwe& d) { d.buttonBox->button(QDialogButtonBox::Ok)->click(); });
    gui.results().exportSwe({"Analysis_0001", "Tx"});
    ASSERT_EQ(user.questions.size(), 1u);
    EXPECT_TRUE(user.questions[0].text.contains("bad\"name.sph")) << user.questions[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}
