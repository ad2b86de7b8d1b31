// edi_access_test.cpp — the EDI access layer of the plot windows on small files written with the
// EDI library: status texts, the worker's single answer, the index, box reads and element access,
// the domain lookup, the bound on element counts; and the status and preview windows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "EdiResultFile.h"
#include "EdiStatusWindows.h"
#include "PlotRecords.h"
#include "SummaryTextBrowser.h"
#include "edi_fixture.h"

using namespace zoral::plot;

namespace {

// Checks the edifile functions, the EDIHandler worker, the status windows and the export preview,
// with small files written by edi_fixture::write into temporary folders. The EdiFile fixture
// writes, opens and indexes one file of nine variables before each of its tests and closes it
// afterwards, so those tests work on one handle and one index. The worker test opens its files
// through queued calls to another thread and has to close the handle it gets back. The window
// tests need no file; they send key events and calls straight to the widgets.
TEST(EdiAccess, StatusTextsNameEachLibraryCode)
{
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {0, "No error has occurred."},
        {-2, "The file was not found."},
        {-6, "The EDI file identifier is invalid."},
        {-30, "The EDI data set contains a mismatch between type definitions."},
        {-1024, "I/O format or XML parsing specific error."},
        {-7, "No error description is available."},
        {1, "No error description is available."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edifile::statusText(c.status), QString(c.text)) << c.status;
    EXPECT_TRUE(edifile::statusText(edifile::kTooManyValues).contains("more values than can be read"));
}

// The worker on its own thread answers each request exactly once; a failed open leaves no file.
TEST(EdiAccess, WorkerAnswersOncePerRequestAndFailedOpensLeaveNoFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.edi");
    ASSERT_TRUE(edi_fixture::write(good.toStdString(), {edi_fixture::axis("f", "Frequency", {1, 2})}));
    // A failed ASSERT returns from the test at once, and Qt aborts when a QThread object is
    // destroyed while its thread still runs. Stopping and waiting in the destructor covers that
    // early return as well as the normal end.
    struct Thread : QThread {
        ~Thread() override
        {
            quit();
            wait();
        }
    } thread;
    auto* worker = new EDIHandler;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    QSignalSpy spy(worker, &EDIHandler::fileOpened);
    const struct {
        QString path;
        int status;
        bool handle;
    } cases[] = {{"", -2, false}, {dir.path(), -2, false}, {dir.filePath("missing.edi"), -2, false}, {good, 0, true}};
    for (const auto& c : cases) {
        spy.clear();
        // The slot is found by name at run time and runs in the worker's event loop; a changed
        // slot name or argument type still compiles and shows up here only as a missing answer.
        QMetaObject::invokeMethod(worker, "FileOpen", Qt::QueuedConnection, Q_ARG(QString, c.path), Q_ARG(int, 2));
        // The spy records in the worker's thread: the answer may be in before the wait starts.
        ASSERT_TRUE(spy.count() > 0 || spy.wait(20000)) << c.path.toStdString();
        QCoreApplication::processEvents();
        ASSERT_EQ(spy.count(), 1) << c.path.toStdString();
        EXPECT_EQ(spy[0][0].toInt(), c.status) << c.path.toStdString();
        const int handle = spy[0][1].toInt();
        // A handle handed out with status 0 stays open until the receiver closes it; a failed open
        // has to report 0, so there is nothing to close.
        if (c.handle)
            EXPECT_EQ(edifile::close(handle), 0);
        else
            EXPECT_EQ(handle, 0) << c.path.toStdString();
    }
    EXPECT_EQ(edifile::close(12345), -6);
}

// Members are destroyed in reverse order, so variables_ goes before the parent object of its
// components, and the temporary folder goes last, after TearDown has closed the file in it.
class EdiFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        std::vector<double> grid(50);
        for (std::size_t i = 0; i < grid.size(); ++i)
            grid[i] = static_cast<double>(i);  // value = i + 10 j at (i, j)
        // With the first index fastest, element (i, j) lies at i + 10 j and holds that same
        // number, so a misplaced read shows which element it took: (2, 3) holds 32.
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 10; ++i)
                grid[static_cast<std::size_t>(i + 10 * j)] = i + 10.0 * j;
        using edi_fixture::Variable;
        const std::vector<Variable> variables = {
            edi_fixture::axis("freq", "Frequency", {1e9, 2e9, 3e9, 4e9, 5e9}),
            Variable{"rl", "ReturnLoss", {5}, {"freq"}, 8, {-1, -2, -3, -4, -5}, {}},
            // Two variables of one class: only the first (in name order) is looked at.
            Variable{"a_first", "FIELD:radiationpattern", {5}, {"freq"}, 8, {0, 0, 0, 0, 0}, {}},
            Variable{"b_second", "Field:RadiationPattern", {2}, {"phi"}, 8, {0, 0}, {}},
            edi_fixture::axis("phi", "Phi", {0, 90}),
            Variable{"grid", "Grid", {10, 5}, {}, 8, grid, {}},
            Variable{"modes", "Generic", {3}, {}, 5, {7, 8, 9}, {}},
            Variable{"pol", "ProjectionComponents:Ludwig3", {2}, {}, 3, {}, {}, {"Co", "Cross-polar"}},
            Variable{"blank", "Labels", {3}, {}, 3, {}, {}, {"", "", ""}},
        };
        path = dir.filePath("fixture.edi");
        ASSERT_TRUE(edi_fixture::write(path.toStdString(), variables));
        ASSERT_EQ(edifile::open(path, handle), 0);
        variables_ = edifile::index(handle, &parent);
    }
    void TearDown() override { edifile::close(handle); }
    std::shared_ptr<EDIVariable> find(const QString& name) const
    {
        for (const auto& v : variables_)
            if (v->name == name)
                return v;
        return nullptr;
    }
    QTemporaryDir dir;
    QString path;
    int handle = 0;
    QObject parent;
    EDIVariableList variables_;
};

TEST_F(EdiFile, IndexHoldsNamesClassesSizesDomainsAndComponents)
{
    QStringList names;
    for (const auto& v : variables_)
        names << v->name;
    EXPECT_EQ(names, QStringList({"a_first", "b_second", "blank", "freq", "grid", "modes", "phi", "pol", "rl"}));
    const auto rl = find("rl");
    ASSERT_TRUE(rl);
    EXPECT_EQ(rl->variableClass, "ReturnLoss");
    EXPECT_EQ(rl->domainSizes, QVector<int>({5}));
    EXPECT_EQ(rl->domainNames, QStringList({"freq"}));
    // rl stores just the domain name "freq"; the class comes from the variable of that name, whose
    // class is "Frequency".
    EXPECT_EQ(rl->domainClasses, QStringList({"Frequency"}));
    ASSERT_EQ(rl->components.size(), 1);
    EXPECT_EQ(rl->components[0]->name, "value");
    EXPECT_EQ(rl->components[0]->elementType, edifile::kDouble);
    EXPECT_EQ(rl->components[0]->parent(), &parent);
    EXPECT_EQ(find("grid")->domainSizes, QVector<int>({10, 5}));
    EXPECT_TRUE(find("grid")->domainNames.isEmpty());
    EXPECT_EQ(find("modes")->components[0]->elementType, edifile::kInt);
}

TEST_F(EdiFile, BoxReadsHoldTheSelectedValuesFirstIndexFastest)
{
    EDIData data;
    // Start indices count from 1, doubleAt indices from 0. Start {2, 1} with counts {3, 4} takes
    // the second to fourth entries of the first dimension, so data {0, 0} is grid element (1, 0)
    // with value 1, and data {2, 3} is (3, 3) with value 33.
    ASSERT_EQ(edifile::read(handle, *find("grid"), {2, 1}, {3, 4}, data), 0);
    EXPECT_EQ(data.dimensions, std::vector<int>({3, 4}));
    ASSERT_EQ(data.size(), 12u);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) {
            const double* v = data.doubleAt({i, j});
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(*v, (i + 1) + 10.0 * j);  // the box starts at the second row
        }
    EXPECT_EQ(data.doubleAt({3, 0}), nullptr);  // an index equal to its size
    EXPECT_EQ(data.doubleAt({0}), nullptr);     // fewer indices than dimensions
    EXPECT_EQ(data.doubleAt({-1, 0}), nullptr);
    EXPECT_EQ(data.dcomplexAt({0, 0}), nullptr);  // real data hold no complex values

    ASSERT_EQ(edifile::read(handle, *find("modes"), {1}, {3}, data), 0);
    EXPECT_EQ(data.reals, std::vector<double>({7, 8, 9}));
    ASSERT_EQ(edifile::read(handle, *find("pol"), {1}, {2}, data), 0);
    EXPECT_EQ(data.strings, QStringList({"Co", "Cross-polar"}));
    EXPECT_EQ(data.size(), 2u);
    ASSERT_EQ(edifile::read(handle, *find("blank"), {1}, {3}, data), 0);
    EXPECT_EQ(data.strings, QStringList({"", "", ""}));
    // A box outside the variable fails and leaves the empty data set.
    EXPECT_LT(edifile::read(handle, *find("rl"), {4}, {3}, data), 0);
    // Three values from index 4 would reach index 6 of a variable with 5. The data still held the
    // three blank strings of the read before, so an element type and size of 0 show that a failed
    // read clears earlier contents.
    EXPECT_EQ(data.elementType, 0);
    EXPECT_EQ(data.size(), 0u);
}

TEST_F(EdiFile, DomainLookupTakesTheFirstVariableOfTheClassIgnoringCase)
{
    // "a_first" (class in other letter case) has only a frequency domain; the phi domain of
    // "b_second" is never looked at.
    const auto f = edifile::findDomainVariable("Field:RadiationPattern", "frequency", variables_);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "freq");
    EXPECT_FALSE(edifile::findDomainVariable("Field:RadiationPattern", "Phi", variables_));
    EXPECT_FALSE(edifile::findDomainVariable("NoSuchClass", "Frequency", variables_));
}

// Sizes come from the file: a box beyond the bound or with a negative size is refused before
// anything is allocated.
TEST_F(EdiFile, HugeOrNegativeSizesAreRefusedWithoutAllocating)
{
    EDIVariable crafted = *find("grid");
    // 2^20 * 2^20 is 2^40 and 65536^3 is 2^48; both would wrap to 0 in 32 bits, so the product
    // needs a wider type or a check at each step. 2^13 * 2^13 is 2^26 and is still allowed, and a
    // size of 0 gives an empty box, not an error.
    const struct {
        QVector<int> counts;
        std::int64_t values;
    } cases[] = {
        {{1 << 20, 1 << 20}, -1},
        {{65536, 65536, 65536}, -1},
        {{-1, 5}, -1},
        {{1 << 13, 1 << 13}, std::int64_t(1) << 26},
        {{0, 5}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edifile::boxValueCount(c.counts), c.values);
        if (c.values < 0) {
            crafted.domainSizes = c.counts;
            EDIData data;
            // Starts of 1 with counts equal to the claimed sizes fit the variable as described, so
            // the refusal comes from the number of values and not from the position of the box.
            EXPECT_EQ(edifile::read(handle, crafted, QVector<int>(c.counts.size(), 1), c.counts, data),
                      edifile::kTooManyValues);
            EXPECT_EQ(data.size(), 0u);
        }
    }
}

TEST(EdiStatusWindows, IndexStatusLeavesOnlyOnTheAnswer)
{
    EDIIndexStatus status;
    EXPECT_EQ(status.objectName(), "EDIIndexStatusClass");
    EXPECT_EQ(status.windowTitle(), "Indexing status ...");
    EXPECT_EQ(status.size(), QSize(320, 103));
    status.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&status, &escape);
    EXPECT_TRUE(status.isVisible());
    status.close();
    EXPECT_TRUE(status.isVisible());
    status.receiveCloseSignal();
    EXPECT_FALSE(status.isVisible());
    // In the modal loop the answer ends the wait.
    QTimer::singleShot(0, &status, &EDIIndexStatus::receiveCloseSignal);
    // exec blocks, so the timer has to be set first; it fires once the dialog's own event loop
    // runs.
    status.exec();
    EXPECT_FALSE(status.isVisible());
}

TEST(EdiStatusWindows, ExportProgressHidesAtItsMaximum)
{
    PlotExportProgress progress;
    EXPECT_EQ(progress.objectName(), "PlotExportProgressClass");
    EXPECT_EQ(progress.minimumSize(), QSize(320, 78));
    EXPECT_EQ(progress.maximumSize(), QSize(320, 78));
    progress.show();
    progress.progressBar()->setRange(0, 3);
    progress.progressBar()->setValue(1);
    EXPECT_TRUE(progress.isVisible());
    progress.progressBar()->setValue(3);
    EXPECT_FALSE(progress.isVisible());
    // A busy bar (maximum 0) hides at its first value.
    progress.show();
    progress.progressBar()->setRange(0, 0);
    progress.barValueChanged(0);
    EXPECT_FALSE(progress.isVisible());
}

TEST(EdiStatusWindows, PreviewZoomsWithinLimitsAndRemembersItsGeometry)
{
    // Stored geometry would override the 640 by 480 default, so the key is removed first, and
    // again at the end so that no size from this test carries over.
    QSettings("KAVRO", "ZORAL").remove("Plotting/DataPreviewGeometry");
    auto* preview = new DataExportPreview;
    EXPECT_EQ(preview->size(), QSize(640, 480));
    EXPECT_TRUE(preview->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(preview->fontPointSize(), 8);
    EXPECT_TRUE(preview->textView()->font().fixedPitch());
    preview->setText("1, 2\n");
    preview->setText("");
    EXPECT_EQ(preview->textView()->toPlainText(), "1, 2\n");
    // The zoom shortcuts depend on the platform, so the key is taken from the standard key. seq[0]
    // packs key and modifiers into one number, which the two masks split into what QKeyEvent
    // expects.
    const auto press = [&](QKeySequence::StandardKey key) {
        const QKeySequence seq(key);
        QKeyEvent e(QEvent::KeyPress, seq[0] & ~Qt::KeyboardModifierMask,
                    Qt::KeyboardModifiers(seq[0] & Qt::KeyboardModifierMask));
        QApplication::sendEvent(preview->textView(), &e);
    };
    for (int i = 0; i < 6; ++i)
        press(QKeySequence::ZoomOut);
    // Six steps down from 8 would give 2; the size stops at 5. The surplus steps are not stored,
    // so one step up gives 6 at once.
    EXPECT_EQ(preview->fontPointSize(), 5);
    press(QKeySequence::ZoomIn);
    EXPECT_EQ(preview->fontPointSize(), 6);
    EXPECT_EQ(preview->textView()->font().pointSize(), 6);
    preview->resize(500, 300);
    preview->show();
    preview->close();  // deletes it and keeps its geometry
    // WA_DeleteOnClose only posts a deletion, and no event loop runs here to carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DataExportPreview next;
    EXPECT_EQ(next.size(), QSize(500, 300));
    QSettings("KAVRO", "ZORAL").remove("Plotting/DataPreviewGeometry");
}

}  // namespace
