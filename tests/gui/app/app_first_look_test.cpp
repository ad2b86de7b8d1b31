// app_first_look_test.cpp — what the user sees first, in the main window with the real
// zoral-analysis and the example project: at the first start (no settings yet, the project opened
// as the command line opens it, on a real X server) the property table beside the drawing shows
// every row's name and value whole, its picture kept; the progress log of Analyse Horn shows its
// lines from their starts, the latest at the bottom.
#include "AnalysisStart.h"
#include "ProgressReport.h"
#include "PropertyEditor.h"
#include "app_example_fixture.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

struct FirstStart : ExampleOpen {};

// The width a cell's text takes in the table, with the margins its style gives a cell.
int textWidth(const QTableView& table, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    return table.fontMetrics().horizontalAdvance(text) +
           2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
}

}  // namespace

TEST_F(FirstStart, ThePropertyTableShowsNamesAndValuesWhole)
{
    if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
        GTEST_SKIP() << "runs under Xvfb as gui_first_start_screenshot";
    ZoralGUI gui(ZORAL_BIN_DIR);
    gui.mainWindow()->show();
    settleEvents();
    open(gui);
    if (HasFatalFailure())
        return;
    settleEvents();
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(gui.mainWindow()->grab().save(QString(SCREENSHOT_DIR) + "/first_start_main_window.png"));
    views::PropertyEditor* editor = gui.geometry().propertyEditor();
    ASSERT_TRUE(editor->grab().save(QString(SCREENSHOT_DIR) + "/first_start_property_table.png"));

    QTableView* table = editor->table();
    const QAbstractItemModel* model = table->model();
    ASSERT_GT(model->rowCount(), 3);
    const QRect viewport = table->viewport()->rect();
    QStringList cut;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (table->isRowHidden(r) || table->columnSpan(r, 0) > 1)
            continue;  // a title bar spans the table
        for (int c = 0; c < 2; ++c) {
            const QModelIndex index = model->index(r, c);
            const QRect cell = table->visualRect(index);
            if (textWidth(*table, index) > cell.width() || cell.right() > viewport.right())
                cut << QString("row %1 column %2 \"%3\": %4 wide in %5 (viewport %6)")
                           .arg(r)
                           .arg(c)
                           .arg(index.data().toString())
                           .arg(textWidth(*table, index))
                           .arg(cell.width())
                           .arg(viewport.width());
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
}

// The progress log of Analyse Horn, as it stands when the run has ended: scrolled to its start
// sideways, so every line shows from its first character, and down to its latest line.
TEST_F(FirstStart, TheProgressLogShowsItsLinesFromTheirStart)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    if (HasFatalFailure())
        return;
    gui.mainWindow()->show();
    settleEvents();
    ModalAnswers answers;
    answers.once<analysis::AnalysisStart>(
        [](analysis::AnalysisStart& launcher) { launcher.buttonBox()->button(QDialogButtonBox::Ok)->click(); });
    bool ended = false;
    int sideways = -1, down = -1, bottom = -1, widest = 0;
    QString lastLine;
    answers.every<analysis::ProgressReport>([&](analysis::ProgressReport& progress) {
        QPushButton* ok = progress.buttonBox()->button(QDialogButtonBox::Ok);
        if (ended || !ok->isEnabled())
            return;
        ended = true;
        QTextEdit* log = progress.log();
        settleEvents();
        sideways = log->horizontalScrollBar()->value();
        down = log->verticalScrollBar()->value();
        bottom = log->verticalScrollBar()->maximum();
        widest = log->horizontalScrollBar()->maximum();
        lastLine = log->toPlainText().trimmed().section('\n', -1);
        ok->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    settleEvents();
    ASSERT_TRUE(ended) << "the progress dialog never showed the end of its run";
    EXPECT_GT(widest, 0) << "the log's lines all fit: nothing to scroll sideways";
    EXPECT_EQ(sideways, 0);
    EXPECT_EQ(down, bottom) << lastLine.toStdString();
}
