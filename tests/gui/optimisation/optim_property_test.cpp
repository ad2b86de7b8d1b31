// optim_property_test.cpp — the optimisation property table over a small property list: its
// columns, the flags of each kind of row, the binding texts of explicit variables and dependent
// parameters (with the locale's decimal point), the refusals that never reach the variable table,
// and the "..." editor of a corrugation list's table.
#include "CorrugationListTables.h"
#include "HornModuleCorrugationList.h"
#include "KavroValues.h"
#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "OptimPropertyModel.h"
#include "PropertyEditor.h"
#include "VariableModel.h"
#include "gui_test_support.h"

#include <QLineEdit>
#include <QLocale>
#include <QStyleOptionViewItem>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zoral::values;

using namespace zoral::optimisation;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::editing;
using namespace zoral::views;
using namespace zoral::geometry;

namespace {

// Rows of each kind: a section title, a length (unit), a ratio (real), a count (integer), a text,
// and a corrugation list's table. The numeric rows belong to a profile object; the text to none.
class Rows : public zoral::link::PropertyObject {
public:
    explicit Rows(zoral::link::ClassBasePtr owner) : m_owner(std::move(owner))
    {
        zoral::link::PropertyDescriptor title("rows", 0, "", "Title", "");
        title.firstLock = true;
        addPropertyItem(title);
        for (const char* name : {"input_radius", "ratio", "count", "note", "data"})
            addPropertyItem(zoral::link::PropertyDescriptor("rows", propertyItems().size(), name, name, ""));
        values["input_radius"] = QVariant::fromValue(kavro::Unit("mm", 12.5));
        values["ratio"] = QVariant::fromValue(kavro::Real(0.8));
        values["count"] = QVariant::fromValue(kavro::Integer(4, 0, 100));
        values["note"] = QString("free text");
        values["data"] = QVariant::fromValue(CorrugationListTableData());
    }
    QVariant itemValue(const zoral::link::PropertyDescriptor& item) const override { return values.value(item.name); }
    QString itemValueText(const zoral::link::PropertyDescriptor& item) const override
    {
        return item.name == "input_radius" ? "12.5 mm" : values.value(item.name).toString();
    }
    void setItemValue(const zoral::link::PropertyDescriptor& item, const QVariant& value) override
    {
        values[item.name] = value;
    }
    std::shared_ptr<zoral::link::PropertyObject> ownerOf(const zoral::link::PropertyDescriptor& item) const override
    {
        return item.name == "note" ? nullptr : m_owner;
    }
    QMap<QString, QVariant> values;

private:
    zoral::link::ClassBasePtr m_owner;
};

// Counts what the delegate writes back.
class CountingTable : public OptimPropertyModel {
public:
    using OptimPropertyModel::OptimPropertyModel;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        ++writes;
        return OptimPropertyModel::setData(index, value, role);
    }
    int writes = 0;
};

enum Row { kTitle = 0, kRadius, kRatio, kCount, kNote, kTable };

struct PropertyTable : ::testing::Test {
    PropertyTable()
    {
        kavro::registerMetaTypes();
        gui_test::userMessages().clear();
        profile = zoral::mirrors::createMirror("linear_profile", "flare_profile", 2);
        rows = std::make_shared<Rows>(profile);
        properties.setObject(rows);
        optimiser = zoral::mirrors::createMirror("optimisation_manager", "optimiser", 2);
        members::referenceOf(optimiser, "variables") =
            zoral::mirrors::createMirror("optimisation_variables", "optimiser", 2);
        variables.setVariables(optimiser);
    }
    ~PropertyTable() override { QLocale::setDefault(QLocale::c()); }

    void bindExplicit(const QString& id, const QString& path)
    {
        auto e = std::make_shared<VariableEntry>(VariableKind::Explicit);
        e->setId(id);
        e->setTarget(profile);
        e->setParameter(path);
        variables.addEntry(e);
    }
    void bindDependent(const QString& transform, const QString& path)
    {
        auto d = std::make_shared<VariableEntry>(VariableKind::Dependent);
        d->setTransform(transform);
        d->setTarget(profile);
        d->setParameter(path);
        variables.addEntry(d);
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return table.data(table.index(row, column), role);
    }

    zoral::link::ClassBasePtr profile, optimiser;
    std::shared_ptr<Rows> rows;
    DataModel properties;
    VariableModel variables;
    OptimPropertyModel table{&variables, &properties};
};

}  // namespace

TEST_F(PropertyTable, ColumnsAndTheFlagsOfEachKindOfRow)
{
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.rowCount(), 6);
    const QStringList titles = {"Property", "Value", "Optim Variable", "Initial Value"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(table.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        EXPECT_FALSE(table.headerData(c, Qt::Vertical, Qt::DisplayRole).isValid());
        EXPECT_FALSE(table.headerData(c, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
    // Per row: the flags of columns 0..3.
    const std::pair<Row, std::array<int, 4>> expected[] = {
        {kTitle, {0x20, 0x20, 0x20, 0x20}},
        {kRadius, {0x20, 0x20, 0x23, 0x20}},
        {kRatio, {0x20, 0x20, 0x23, 0x20}},
        {kCount, {0, 0, 0, 0}},
        {kNote, {0, 0, 0, 0}},
        {kTable, {0x20, 0x20, 0x23, 0x20}},
    };
    for (const auto& [row, flags] : expected)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << c);
            EXPECT_EQ(static_cast<int>(table.flags(table.index(row, c))), flags[c]);
        }
}

TEST_F(PropertyTable, CellsOfUnboundRowsAndOfTheCorrugationTable)
{
    EXPECT_EQ(cell(kRadius, 0).toString(), "input_radius");
    EXPECT_EQ(cell(kRadius, 1).toString(), "12.5 mm");
    EXPECT_EQ(cell(kRadius, 2).userType(), QMetaType::QString);
    EXPECT_EQ(cell(kRadius, 2).toString(), "");
    EXPECT_FALSE(cell(kRadius, 3).isValid());
    EXPECT_FALSE(cell(kCount, 2).isValid());
    EXPECT_FALSE(cell(kNote, 3).isValid());
    EXPECT_FALSE(cell(kRadius, 0, Qt::EditRole).isValid());

    // The table: no value, "...", and an empty table value in the last column.
    EXPECT_FALSE(cell(kTable, 1).isValid());
    EXPECT_EQ(cell(kTable, 2).toString(), "...");
    ASSERT_EQ(cell(kTable, 3).userType(), corrugationListVariablesTableDataType());
    const auto empty = cell(kTable, 3).value<CorrugationListVariablesTableData>();
    EXPECT_EQ(empty.variables, nullptr);
    EXPECT_EQ(empty.table, nullptr);
    // Its edit value carries the variable table for the variables editor.
    ASSERT_EQ(cell(kTable, 2, Qt::EditRole).userType(), corrugationListVariablesTableDataType());
    EXPECT_NE(cell(kTable, 2, Qt::EditRole).value<CorrugationListVariablesTableData>().variables, nullptr);
}

// Explicit names show in lower case (the edit value as stored); a transform's numbers take the
// locale's decimal point; the initial value column stays empty for an explicit variable.
TEST_F(PropertyTable, BindingTextsFollowTheLocale)
{
    bindExplicit("Radius", "input_radius");
    bindDependent("0.5*radius", "ratio");
    EXPECT_EQ(cell(kRadius, 2).toString(), "radius");
    EXPECT_EQ(cell(kRadius, 2, Qt::EditRole).toString(), "Radius");
    EXPECT_FALSE(cell(kRadius, 3).isValid());
    EXPECT_EQ(cell(kRatio, 2).toString(), "0.5*radius");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(cell(kRatio, 2).toString(), "0,5*radius");
    EXPECT_EQ(cell(kRatio, 2, Qt::EditRole).toString(), "0,5*radius");
    // The same binding typed with the locale's comma is no change.
    EXPECT_FALSE(table.setData(table.index(kRatio, 2), "0,5*radius", Qt::EditRole));
    EXPECT_TRUE(gui_test::userMessages().empty());
}

// Refusals that never reach the variable table: a row of no object, texts that are no transform or
// name no variable, and the present binding typed again.
TEST_F(PropertyTable, RefusedEntriesChangeNothing)
{
    bindExplicit("r", "input_radius");
    const int rowsBefore = variables.rowCount();
    struct Case {
        Row row;
        const char* text;
        const char* warning;
    };
    const Case cases[] = {
        {kNote, "x", "Failed to create variable. Internal error in ZORAL"},
        {kRatio, "5", "The entered expression is not valid!"},
        {kRatio, "r+", "The entered expression is not valid!"},
        {kRatio, "2 x", "The entered expression is not valid!"},
        {kRadius, "  r ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gui_test::userMessages().clear();
        EXPECT_FALSE(table.setData(table.index(c.row, 2), QString(c.text), Qt::EditRole));
        if (c.warning) {
            ASSERT_EQ(gui_test::userMessages().size(), 1u);
            EXPECT_EQ(gui_test::userMessages()[0].title, "ZORAL");
            EXPECT_EQ(gui_test::userMessages()[0].text, c.warning);
            EXPECT_EQ(gui_test::userMessages()[0].kind, zoral::values::MessageKind::Warning);
        } else {
            EXPECT_TRUE(gui_test::userMessages().empty());
        }
        EXPECT_EQ(variables.rowCount(), rowsBefore);
        EXPECT_EQ(cell(kRadius, 2).toString(), "r");
        EXPECT_EQ(cell(kRatio, 2).toString(), "");
    }
}

TEST_F(PropertyTable, DelegateOpensTheTableButtonOnlyForTheCorrugationList)
{
    OptimPropertyDelegate delegate;
    CountingTable counting(&variables, &properties);
    QWidget parent;
    const QStyleOptionViewItem option;
    QWidget* button = delegate.createEditor(&parent, option, table.index(kTable, 2));
    auto* starter = qobject_cast<CorrugationListVariablesTableEditorStarter*>(button);
    ASSERT_TRUE(starter);
    EXPECT_EQ(starter->text(), "...");
    EXPECT_EQ(starter->toolTip(), "Click to edit table data");
    EXPECT_EQ(starter->parentWidget(), &parent);
    // Leaving the button writes nothing back: the variables editor makes its own changes.
    delegate.setEditorData(starter, table.index(kTable, 2));
    delegate.setModelData(starter, &counting, counting.index(kTable, 2));
    EXPECT_EQ(counting.writes, 0);

    QWidget* line = delegate.createEditor(&parent, option, table.index(kRadius, 2));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(line));
    EXPECT_FALSE(qobject_cast<CorrugationListVariablesTableEditorStarter*>(line));
    // A line edit's text goes to the table as usual.
    qobject_cast<QLineEdit*>(line)->setText("5");
    delegate.setModelData(line, &counting, counting.index(kRadius, 2));
    EXPECT_EQ(counting.writes, 1);
}
