// DomModel.h — the results tree's item model: the project set-up document shown as a one-column,
// read-only tree of runs, sub-analyses, result groups, results and frequencies.
#pragma once
#include <QAbstractItemModel>
#include <QDomDocument>
#include <QDomNode>
#include <QHash>

#include <memory>
#include <vector>

namespace zoral::analysis {

// One row that has been asked for: its node, its parent row and the child rows made so far.
class DomItem {
public:
    DomItem(QDomNode node, int row, DomItem* parent) : m_node(node), m_parent(parent), m_row(row) {}
    DomItem* child(int row);  // none when row is not a visible child
    DomItem* parent() const { return m_parent; }
    QDomNode node() const { return m_node; }
    int row() const { return m_row; }

private:
    QDomNode m_node;
    DomItem* m_parent;
    int m_row;
    QHash<int, std::shared_ptr<DomItem>> m_children;
};

// The children of node a tree shows: all but the saved result windows.
std::vector<QDomNode> visibleChildren(const QDomNode& node);

class DomModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DomModel(QDomDocument document, QObject* parent = nullptr);

    // Rebuilds the top-level rows after the document changed.
    void refresh();
    static QDomNode nodeFromIndex(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void buildTopLevel(const QStringList& names);
    QDomDocument m_document;
    std::vector<std::shared_ptr<DomItem>> m_top;
    // Items of earlier refreshes stay alive while the model lives: a view may still hold their
    // indexes.
    std::vector<std::shared_ptr<DomItem>> m_retired;
};

}  // namespace zoral::analysis
