// app_value_cells_test.cpp — a value with a unit edited in the property editor of the main window,
// with the example project and the real zoral-analysis, as a person edits it: the cell's editor
// opened by a click, its unit chooser and its number changed, the editor closed by a click on the
// name beside it. Only a changed quantity is written (one undo step each); a new unit alone or text
// that is not a number changes nothing, and a number typed before the unit is chosen is taken in
// that unit.
#include "Horn.h"
#include "HornProject.h"
#include "PropertyEditor.h"
#include "ValueLineEdits.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_test_support.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace zoral;
using namespace zoral::values;
using namespace zoral::app;
using namespace zoral::views;
using namespace zoral::widgets;
using namespace app_test;

namespace {

struct ValueCells : ExampleOpen {
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }
    static int rowOf(DataModel* model, const QString& title, const QString& name)
    {
        return app_test::propertyRowOf(model, title, name);
    }
    // Clicks the value cell of the row and returns the unit editor it opened (null when none).
    static TUnitLineEdit* openEditor(PropertyEditor* editor, int row)
    {
        QTableView* table = editor->table();
        table->setFocus();
        clickPropertyCell(editor, row, 0);
        clickPropertyCell(editor, row, 1);
        table->edit(editor->model()->index(row, 1));  // the editing key, where a click alone does not open it
        settle();
        for (TUnitLineEdit* e : table->viewport()->findChildren<TUnitLineEdit*>())
            if (e->isVisibleTo(table))
                return e;
        return nullptr;
    }
    // Picks the unit in the editor's chooser as a person picks it from the list.
    static void chooseUnit(TUnitLineEdit* field, const QString& unit)
    {
        auto* chooser = field->findChild<QComboBox*>("comboBox");
        ASSERT_TRUE(chooser);
        const int index = chooser->findText(unit);
        ASSERT_GE(index, 0) << unit.toStdString();
        chooser->setFocus();
        chooser->setCurrentIndex(index);
        settle();
    }
    static void typeNumber(TUnitLineEdit* field, const QString& text)
    {
        auto* line = field->findChild<QLineEdit*>("lineEdit");
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        settle();
    }
    // A click on the row's name closes the editor, which writes what it holds.
    static void closeEditor(PropertyEditor* editor, int row) { clickPropertyCell(editor, row, 0); }
};

}  // namespace

TEST_F(ValueCells, OnlyAChangedQuantityIsWrittenAndATypedNumberTakesTheUnitChosenAfterIt)
{
    ZoralGUI gui(ZORAL_BIN_DIR);
    open(gui);
    gui.mainWindow()->resize(1200, 800);
    gui.mainWindow()->show();
    settle();
    PropertyEditor* editor = gui.geometry().propertyEditor();
    editor->setObject(gui.project()->horn());
    settle();
    DataModel* model = editor->model();
    const int row = rowOf(model, "Input Wave Guide", "radius");
    ASSERT_GE(row, 0);
    QUndoStack* stack = gui.project()->undoStack();
    const int steps = stack->count();
    const auto radius = [&] { return model->data(model->index(row, 1), Qt::EditRole).value<kavro::Unit>(); };
    ASSERT_DOUBLE_EQ(radius().value(), 0.0095);

    // Only the unit chosen: the same quantity, so nothing is written and nothing is undoable.
    TUnitLineEdit* field = openEditor(editor, row);
    ASSERT_TRUE(field);
    chooseUnit(field, "cm");
    closeEditor(editor, row);
    EXPECT_DOUBLE_EQ(radius().value(), 0.0095);
    EXPECT_EQ(stack->count(), steps);

    // Text that is not a number: the old value stays, nothing is written, and the user is told.
    field = openEditor(editor, row);
    ASSERT_TRUE(field);
    typeNumber(field, "abc");
    closeEditor(editor, row);
    EXPECT_DOUBLE_EQ(radius().value(), 0.0095);
    EXPECT_EQ(stack->count(), steps);
    ASSERT_EQ(gui_test::userMessages().size(), 1u);
    EXPECT_EQ(gui_test::userMessages()[0].text,
              "\"abc\" is not a number: radius takes a number from 0.0105 mm to 10.5 mm.");
    gui_test::userMessages().clear();

    // A number typed, then the unit chosen before the editor closes: 1 cm, one undo step.
    field = openEditor(editor, row);
    ASSERT_TRUE(field);
    typeNumber(field, "1");
    chooseUnit(field, "cm");
    closeEditor(editor, row);
    EXPECT_DOUBLE_EQ(radius().value(), 0.01);
    EXPECT_EQ(stack->count(), steps + 1);
    stack->undo();
    settle();
    EXPECT_DOUBLE_EQ(radius().value(), 0.0095);
    EXPECT_TRUE(gui_test::userMessages().empty());
}
