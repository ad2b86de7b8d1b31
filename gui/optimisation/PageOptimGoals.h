// PageOptimGoals.h — the content of the main window's "Goals" tab: the table of the project's
// optimisation goals, with buttons, a context menu and keys to add, edit and remove goals (through
// the goal wizard and the goal commands); a goal's weight is edited in place.
#pragma once
#include "GoalWizard.h"

#include <QMenu>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <memory>

class QAction;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QTableView;
class QToolButton;
class QUndoStack;
class QVBoxLayout;

namespace zoral::optimisation {

class GoalTableModel;

// The page's form, built into a host widget (context "PageOptimGoalsClass" for its texts).
struct PageOptimGoalsForm {
    QGridLayout* gridLayout;
    QGroupBox* groupBox_Goals;
    QHBoxLayout* horizontalLayout;
    QVBoxLayout* verticalLayout;
    QTableView* goalTableView;
    QVBoxLayout* vboxLayout;
    QToolButton* toolButton_AddGoal;
    QToolButton* toolButton_EditGoal;
    QFrame* line_3;
    QToolButton* toolButton_Remove;
    void setupUi(QWidget* host);
    void retranslateUi(QWidget* host);
};

class PageOptimGoals : public QWidget {
    Q_OBJECT
public:
    explicit PageOptimGoals(QWidget* parent = nullptr);
    ~PageOptimGoals() override;

    // Builds the form into host; the page then works with the widgets there.
    void setupInterface(QWidget* host);
    void setProxy(std::shared_ptr<link::ZoralProxy> proxy);
    // Binds the page to a project and its goal table model (null: the project has none).
    void setProject(const std::shared_ptr<analysis::AnalysisProject>& project, GoalTableModel* model);

    const PageOptimGoalsForm& form() const { return m_form; }
    GoalWizard& wizard() { return m_wizard; }
    QMenu& menu() { return m_menu; }
    QSortFilterProxyModel& sortModel() { return m_sortModel; }

signals:
    void changed();

public slots:
    void catchClick(QModelIndex index);
    void catchDoubleClick(QModelIndex index);
    void catchContextMenuRequested(QPoint point);
    void performHeaderClicked();
    void performSelectedDefault();
    void actionAddGoal();
    void actionEditGoal();
    void actionRemoveGoal();
    void wizardAccepted();
    void wizardRejected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QModelIndex currentSourceIndex() const;
    bool currentIsValid() const;
    void updateButtons();
    void buildMenu(const QModelIndex& index);
    void sendProject(link::ZoralProxy& proxy);

    PageOptimGoalsForm m_form{};
    QWidget* m_host = nullptr;
    std::shared_ptr<link::ZoralProxy> m_proxy;
    std::shared_ptr<analysis::AnalysisProject> m_project;
    GoalWizard m_wizard;
    GoalTableModel* m_model = nullptr;
    QSortFilterProxyModel m_sortModel;
    QUndoStack* m_undoStack = nullptr;
    bool m_rightPressed = false;
    bool m_doubleClicked = false;
    QMenu m_menu;
    QAction *m_addAction, *m_editAction, *m_removeAction;
};

}  // namespace zoral::optimisation
