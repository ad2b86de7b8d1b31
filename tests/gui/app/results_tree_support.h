// results_tree_support.h — the results tree as a person uses it in the tests of the main window:
// a row found by what it shows, and an entry of the context menu a right click on it offers.
#pragma once
#include "AnalysisManager.h"
#include "DomModel.h"
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace app_test {

// The first row below parent (at any depth) whose element has the tag; with childTag, that row's
// first child of childTag. Invalid when there is none.
inline QModelIndex findRow(const QAbstractItemModel* model, const QModelIndex& parent, const QString& tag,
                           const QString& childTag = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex row = model->index(r, 0, parent);
        if (zoral::analysis::DomModel::nodeFromIndex(row).toElement().tagName() == tag) {
            if (childTag.isEmpty())
                return row;
            const QModelIndex child = findRow(model, row, childTag);
            if (child.isValid() && child.parent() == row)
                return child;
        }
        const QModelIndex below = findRow(model, row, tag, childTag);
        if (below.isValid())
            return below;
    }
    return {};
}

// The enabled entry of the menu a right click on the row offers (the row alone selected); null
// when it offers none of that text. offered, when given, gets every entry's text.
inline QAction* rowMenuEntry(zoral::analysis::AnalysisManager& tree, const QModelIndex& row, const QString& entry,
                             QStringList* offered = nullptr)
{
    tree.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    tree.selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    tree.analyseSelection(tree.selectionModel()->selectedIndexes());
    tree.buildContextMenu();
    for (QAction* a : tree.contextMenu().actions()) {
        if (offered)
            *offered << a->text();
        if (a->text() == entry && a->isEnabled())
            return a;
    }
    return nullptr;
}

// A right click on the first row of tag (with childTag, its first child of that tag) and the
// context menu's entry picked, as the user picks them; a test failure when either is not there.
inline void pickFromTree(zoral::analysis::AnalysisManager& tree, const QString& tag, const QString& childTag,
                         const QString& entry)
{
    tree.expandAll();
    const QModelIndex row = findRow(tree.model(), {}, tag, childTag);
    ASSERT_TRUE(row.isValid()) << "no row " << tag.toStdString() << "/" << childTag.toStdString();
    QStringList offered;
    QAction* action = rowMenuEntry(tree, row, entry, &offered);
    ASSERT_TRUE(action) << "the menu of " << tag.toStdString() << " offers no " << entry.toStdString() << ":\n"
                        << offered.join("\n").toStdString();
    action->trigger();
    settle();
}

// A left click on the row (selecting it alone and making it the clicked row), a right-button
// release on it (the tree's menu), then the menu's entry, as the user picks them; null when the
// menu offers no such entry.
inline QAction* clickedRowEntry(zoral::analysis::AnalysisManager& tree, const QModelIndex& row, const QString& entry)
{
    tree.expandAll();
    settle();
    tree.scrollTo(row);
    const QPoint p = tree.visualRect(row).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, p);
    QMouseEvent release(QEvent::MouseButtonRelease, p, tree.viewport()->mapToGlobal(p), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &release);
    QAction* found = nullptr;
    for (QAction* a : tree.contextMenu().actions())
        if (a->text() == entry && a->isEnabled())
            found = a;
    tree.contextMenu().hide();
    return found;
}

}  // namespace app_test
