// app_name_dialog_test.cpp — the name dialog of the Analysis page's Add button in the main window,
// with the example project and the real zoral-analysis, typed into as a person types: a name that
// is no identifier turns the field reddish, names the fault in the tool-tips and blocks Ok (a click
// on it does nothing); a valid name in either case clears all three, and Ok adds the analysis under
// that name with the excitation chosen.
#include "AnalysisSetupController.h"
#include "AnalysisTab.h"
#include "FancyTabWidget.h"
#include "FilterInputDialog.h"
#include "HornProject.h"
#include "TabStates.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zoral;
using namespace zoral::app;
using namespace zoral::widgets;
using namespace app_test;

namespace {

struct NameDialog : ExampleOpen {
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }
};

const char* kPlain = "QComboBox { background-color: rgb(255,255,255); }";
const char* kReddish = "QComboBox { background-color: rgb(200,150,150); }";

}  // namespace

TEST_F(NameDialog, AddAnalysisTakesOnlyIdentifiersAndSaysWhyItRefusesOthers)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    gui.mainWindow()->resize(1200, 800);
    gui.mainWindow()->show();
    gui.tabWidget()->setCurrentIndex(kTabAnalysis);
    settle();
    analysis::AnalysisTab* tab = gui.analysisSetup().analysisTab();
    ASSERT_TRUE(tab && tab->isVisible());
    QTableView* table = tab->findChild<QTableView*>("tableViewAnalysis");
    ASSERT_TRUE(table);
    const int before = table->model()->rowCount();

    struct Seen {
        std::string name;
        bool okEnabled;
        QString okTip, fieldTip, style;
    };
    std::vector<Seen> seen;
    bool stayedOpen = false;
    ModalAnswers answers;
    answers.once<FilterInputDialog>([&](FilterInputDialog& dialog) {
        QLineEdit* line = dialog.comboBox()->lineEdit();
        ASSERT_TRUE(line);
        for (const char* name : {"1abc", "a-b", "a b", "", "My_Analysis_2"}) {
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, name);
            seen.push_back({name, dialog.okButton()->isEnabled(), dialog.okButton()->toolTip(),
                            dialog.comboBox()->toolTip(), dialog.comboBox()->styleSheet()});
            if (std::string(name) == "1abc") {
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);  // disabled: nothing happens
                stayedOpen = dialog.isVisible();
            }
        }
        dialog.findChildren<QRadioButton*>().value(1)->click();  // Tracking Mode
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(tab->findChild<QPushButton*>("pushButtonAddAnalysis"), Qt::LeftButton);
    settle();

    const QString error = "Illegal character used in name.";
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(seen[i].name);
        EXPECT_FALSE(seen[i].okEnabled);
        EXPECT_EQ(seen[i].okTip, error);
        EXPECT_EQ(seen[i].fieldTip, error);
        EXPECT_EQ(seen[i].style, kReddish);
    }
    EXPECT_TRUE(seen[4].okEnabled);  // letters of either case
    EXPECT_EQ(seen[4].okTip, "");
    EXPECT_EQ(seen[4].fieldTip, "");
    EXPECT_EQ(seen[4].style, kPlain);
    EXPECT_TRUE(stayedOpen);

    ASSERT_EQ(table->model()->rowCount(), before + 1);
    const std::shared_ptr<HornProject> project = gui.project();
    ASSERT_GE(project->analysisCount(), 1);
    const link::ClassBasePtr added = project->analysisAt(project->analysisCount() - 1);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name(), "My_Analysis_2");
    EXPECT_EQ(added->valueText(link::parseAttributePath("excitation")), "tracking_mode");
    EXPECT_TRUE(gui_test::userMessages().empty());
}
