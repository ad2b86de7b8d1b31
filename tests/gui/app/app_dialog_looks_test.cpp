// app_dialog_looks_test.cpp — how dialogs and windows of the main window lay out what they show,
// with the real zoral-analysis: the import's tree shows long names whole and a horn's sections from
// its throat; the Analysis Launcher keeps its four columns in view beside a long analysis name; the
// advanced optimisation settings show each field whole and neither grow nor move their fields when
// they refuse an entry; the tolerance study's results open whole inside the results area.
// Offscreen, and under Xvfb with pictures kept in screenshots/.
#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisStart.h"
#include "AnalysisViewer.h"
#include "EditingDialogs.h"
#include "FancyTabWidget.h"
#include "HornProject.h"
#include "OptimSettings.h"
#include "OptimStart.h"
#include "OptimisationSummary.h"
#include "ProgressReport.h"
#include "SummaryTextBrowser.h"
#include "TabStates.h"
#include "ToleranceDialog.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_limits_support.h"
#include "gui_test_support.h"
#include "results_tree_support.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::app;
using namespace app_test;

namespace {

struct DialogLooks : ExampleOpen {
    DialogLooks() { gui_test::userMessages().clear(); }

    // A picture of the widget, kept when the test runs on the X server.
    static void picture(QWidget& widget, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("ZORAL_SCREENSHOT_TEST"))
            return;
        QDir().mkpath(SCREENSHOT_DIR);
        EXPECT_TRUE(widget.grab().save(QString(SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    // The room a window may take on its screen.
    static QRect screenRoom(const QWidget& widget)
    {
        const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
        return screen->availableGeometry();
    }

    void openProject(ZoralGUI& gui, const QString& project)
    {
        user.files = {project};
        gui.form().action(ActionId::Load)->trigger();
        settle();
        ASSERT_EQ(gui.project()->fileName(), project);
        ASSERT_TRUE(user.questions.empty()) << user.asked();
    }
};

}  // namespace

// File > Import > Horn Geometry of a project whose converter and flare have names of 125
// characters alike in their first 120: the tree lists the horn's sections from its throat (feed,
// converter, flare), and each name is shown whole, the dialog as wide as they need and no wider than
// the screen.
TEST_F(DialogLooks, TheImportShowsNamesWholeAndTheSectionsFromTheThroat)
{
    const QString common = "s" + QString(119, QChar('x'));
    const QString converter = common + "_conv", flare = common + "_flar";
    const QString project = copyExampleProject(dir.path());
    replaceInObjectFile(project, "converter  single", converter + "  single");
    replaceInObjectFile(project, "ref(converter)", "ref(" + converter + ")");
    replaceInObjectFile(project, "flare  single", flare + "  single");
    replaceInObjectFile(project, "ref(flare)", "ref(" + flare + ")");
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    ASSERT_NO_FATAL_FAILURE(openProject(gui, project));
    QStringList shown, cut;
    bool fits = false;
    const DialogRunner previous = setEditingDialogRunner([&](QDialog& dialog) {
        dialog.show();
        settle();
        auto* tree = dialog.findChild<QTreeWidget*>("treeWidget");
        const int column = tree->header()->sectionSize(0);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            shown << (*it)->text(0);
            // The text's room in the column: the column less the item's indentation and margins.
            const QRect rect = tree->visualItemRect(*it);
            const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
            if (rect.right() - tree->header()->sectionViewportPosition(0) < needed || column < needed)
                cut << (*it)->text(0);
        }
        fits = dialog.frameGeometry().width() <= screenRoom(dialog).width();
        picture(dialog, "import_long_names");
        return int(QDialog::Rejected);
    });
    user.files = {project};
    gui.form().action(ActionId::Import_geometry)->trigger();
    settle();
    setEditingDialogRunner(previous);
    EXPECT_EQ(shown, (QStringList{"horn", "feed", converter, flare}));
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    EXPECT_TRUE(fits);
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}

// Analysis > Analyse Horn with an analysis named by 116 characters, the longest a name may be: the
// launcher shows its four columns whole inside its table, the name beside them (shortened in its
// middle where the screen leaves no room, whole in its tool tip), the dialog no wider than the
// screen.
TEST_F(DialogLooks, TheLauncherKeepsItsColumnsInViewBesideALongName)
{
    const QString name = "a" + QString(114, QChar('x')) + "z";
    const QString project = copyExampleProject(dir.path());
    replaceInObjectFile(project, "horn1  corrugated", name + "  corrugated");
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_TRUE(gui.isConnected());
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    ASSERT_NO_FATAL_FAILURE(openProject(gui, project));
    QStringList outside;
    QString tip;
    bool fits = false;
    ModalAnswers answers;
    answers.once<analysis::AnalysisStart>([&](analysis::AnalysisStart& launcher) {
        settle();
        QTableView* table = launcher.table();
        const int width = table->viewport()->width();
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            const int left = table->columnViewportPosition(c);
            if (left < 0 || left + table->columnWidth(c) > width)
                outside << table->model()->headerData(c, Qt::Horizontal).toString();
        }
        tip = table->model()->headerData(0, Qt::Vertical, Qt::ToolTipRole).toString();
        fits = launcher.frameGeometry().width() <= screenRoom(launcher).width();
        picture(launcher, "launcher_long_name");
        launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    gui.form().action(ActionId::Analyse_horn)->trigger();
    settle();
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
    EXPECT_EQ(tip, name);
    EXPECT_TRUE(fits);
}

// Optimise > More...: an accuracy typed that the field refuses shows the reason in the dialog, and
// the dialog keeps its size and every field its place, so that the next click lands where the user
// aims; the reason goes when an entry is taken, again without a move.
TEST_F(DialogLooks, TheAdvancedOptimisationSettingsNeitherGrowNorMoveOnARefusal)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    ASSERT_NO_FATAL_FAILURE(prepareOptimisation(gui));
    gui.mainWindow()->show();
    QStringList seen, expected;
    ModalAnswers answers;
    answers.once<optimisation::OptimStart>([&](optimisation::OptimStart& launcher) {
        launcher.algorithmBox()->setCurrentText("minmax");
        launcher.moreButton()->click();
        launcher.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    answers.once<optimisation::OptimSettings>([&](optimisation::OptimSettings& settings) {
        settle();
        const auto layout = [&] {
            QStringList places;
            places << QString("dialog %1x%2").arg(settings.width()).arg(settings.height());
            const std::vector<QWidget*> fields = {settings.measureBox(), settings.accuracyField(),
                                                  settings.derivativeAccuracyField(), settings.populationBox(),
                                                  settings.bitsBox()};
            for (QWidget* field : fields) {
                const QPoint at = field->mapTo(&settings, QPoint(0, 0));
                places << QString("%1 at %2,%3").arg(field->objectName()).arg(at.x()).arg(at.y());
            }
            return places.join("; ");
        };
        const QString before = layout();
        picture(settings, "optim_settings_before");
        // Each field shows its whole text in the font it is shown in (a larger one once squeezed
        // the derivative accuracy to "1.0E-0").
        for (widgets::TRealLineEdit* field :
             {settings.accuracyField(), settings.derivativeAccuracyField(), settings.mutationField()}) {
            const QLineEdit* edit = field->lineEdit();
            const QMargins margins = edit->textMargins();
            const int room = edit->width() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4 -
                             margins.left() - margins.right();
            seen << QString("%1 \"%2\" %3")
                        .arg(field->objectName(), edit->text(),
                             edit->fontMetrics().horizontalAdvance(edit->text()) <= room
                                 ? "shown whole"
                                 : QString("in %1 px of %2")
                                       .arg(room)
                                       .arg(edit->fontMetrics().horizontalAdvance(edit->text())));
            expected << QString("%1 \"%2\" shown whole").arg(field->objectName(), edit->text());
        }
        typeInto(settings.accuracyField()->lineEdit(), "0", Qt::Key_Tab);
        settle();
        const QString refused = shownRefusal(settings, "labelRefusal");
        seen << "refused: " + layout() + (refused.isEmpty() ? " (nothing said)" : "");
        expected << "refused: " + before;
        picture(settings, "optim_settings_refusal");
        typeInto(settings.accuracyField()->lineEdit(), "0.001", Qt::Key_Tab);
        settle();
        seen << "taken: " + layout() + (shownRefusal(settings, "labelRefusal").isEmpty() ? "" : " (still said)");
        expected << "taken: " + before;
        settings.reject();
    });
    gui.form().action(ActionId::Optimise)->trigger();
    settle();
    EXPECT_EQ(joined(seen), joined(expected));
}

// Results > Tolerance_0001 > Show tolerance analysis results after a study: the statistics open in a
// window wholly inside the results area and large enough for all their lines, whole.
TEST_F(DialogLooks, TheToleranceResultsOpenWholeInsideTheResultsArea)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    ASSERT_NO_FATAL_FAILURE(open(gui));
    gui.mainWindow()->resize(1200, 800);
    gui.mainWindow()->show();
    settle();
    {
        ModalAnswers answers;
        answers.once<analysis::ToleranceDialog>([&](analysis::ToleranceDialog& dialog) {
            typeInto(dialog.samplesEdit()->lineEdit(), "2", Qt::Key_Tab);
            dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        finishRuns(answers, nullptr, nullptr);
        gui.form().action(ActionId::Analyse_Tolerances)->trigger();
        settle();
    }
    gui.tabWidget()->setCurrentIndex(kTabResults);
    settle();
    analysis::AnalysisManager& results = *gui.results().resultsTree();
    QAction* show =
        clickedRowEntry(results, findRow(results.model(), {}, "Tolerance"), "Show tolerance analysis results");
    ASSERT_TRUE(show);
    show->trigger();
    settle();
    analysis::AnalysisViewer* area = results.analysisViewer();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* window = area->subWindowList().first();
    EXPECT_TRUE(area->viewport()->rect().contains(window->geometry()))
        << "window " << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "x"
        << window->height() << " in an area of " << area->viewport()->width() << "x" << area->viewport()->height();
    // Every line whole and every line shown: the view needs no scrolling.
    auto* summary = qobject_cast<analysis::OptimisationSummary*>(window->widget());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->view()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(summary->view()->verticalScrollBar()->maximum(), 0);
    picture(*gui.mainWindow(), "tolerance_results");
    EXPECT_TRUE(messageTexts().isEmpty()) << joined(messageTexts());
}
