// GoalWizard.h — the dialog that adds one optimisation goal to the project (kind of goal, the
// analysis it judges, its values) or edits the values of an existing one. It works on live
// objects: its goal commands are applied while it is open, and Finish pushes them again as one
// undo step; Cancel undoes them.
//
// Tests and scripts drive it through its pages' widgets, found by object name: on the type page
// the ten radio buttons "goalType1" ... "goalType10" (in the order of kGoalTypes); on the values
// page "goalEdit", "weightEdit", "extraEditA", "extraEditB" (TRealLineEdit), "choiceCombo" and the
// radio buttons "maximiseButton", "targetButton", "minimiseButton". next() moves on as the Next
// button does, accept() is Finish and reject() Cancel.
#pragma once
#include "GoalCommands.h"

#include <QWizard>
#include <QWizardPage>

#include <map>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QRadioButton;
class QUndoStack;
namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
class TRealLineEdit;
}  // namespace zoral::widgets

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {
class AnalysisProject;
class AnalysisSelector;
}  // namespace zoral::analysis

namespace zoral::optimisation {

class GoalWizard;

// One kind of goal the wizard can add: its button text, whether it is judged on the fundamental
// mode (else the tracking mode), its group class and the goal list it goes into.
struct GoalType {
    const char* text;
    bool fundamental;
    const char* groupClass;
    const char* list;
};
extern const GoalType kGoalTypes[10];

class GoalTypePage : public QWizardPage {
    Q_OBJECT
public:
    explicit GoalTypePage(GoalWizard* wizard);
    void initializePage() override;
    int nextId() const override;
    // The checked kind of goal; null when none is checked.
    const GoalType* checkedType() const;
    QString groupClassName() const;  // "undefined" when none is checked
    bool isFundamentalType() const;
    QRadioButton* button(int number) const;  // 1 ... 10
    QLabel* fundamentalLabel() const { return m_fundamentalLabel; }
    QLabel* trackingLabel() const { return m_trackingLabel; }

private:
    void notImplemented() const;
    GoalWizard* m_wizard;
    QButtonGroup* m_buttons;
    QLabel *m_fundamentalLabel, *m_trackingLabel;
};

class AnalysisSelectionPage : public QWizardPage {
    Q_OBJECT
public:
    explicit AnalysisSelectionPage(GoalWizard* wizard);
    void initializePage() override;
    link::ClassBasePtr selectedAnalysis() const;
    analysis::AnalysisSelector* selector() const { return m_selector; }

private:
    GoalWizard* m_wizard;
    analysis::AnalysisSelector* m_selector;
};

class GoalSpecificationPage : public QWizardPage {
    Q_OBJECT
public:
    explicit GoalSpecificationPage(GoalWizard* wizard);
    void initializePage() override;
    int nextId() const override { return -1; }
    // Attribute name -> the value the page's widgets hold now; "frequency_index" is always -1
    // (all frequencies of the analysis).
    QMap<QString, QVariant> values() const;
    // The label of an attribute name: "theta_min" -> "Theta min".
    static QString labelText(const QString& name);
    // Finish, unless an entry of a shown field was refused as it was pressed (the page then says
    // why).
    bool validatePage() override;
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }

private:
    void showRow(QWidget* field, bool shown);
    void useExtraRow(QWidget* field, const QString& name);
    // The field takes what the goal's column takes (the limits zoral-analysis holds the goal class's
    // column to, GoalRef::takes); set before the value, which a field's limits clamp.
    static void limitField(widgets::TRealLineEdit* field, const kavro::Real& limits);
    // A polar range's ends keep theta_min below theta_max: the end that did not move takes only
    // what leaves it on its side of the other's value (in degrees).
    void tieRange(widgets::TRealLineEdit* moved, double value);
    widgets::TRealLineEdit* extraField(const QString& name) const;
    GoalWizard* m_wizard;
    std::map<QWidget*, std::pair<QString, QVariant>> m_widgetValues;
    std::map<QWidget*, kavro::Real> m_fieldLimits;  // what each extra field's column takes
    bool m_newGoal = true;
    QFormLayout* m_form;
    widgets::TRealLineEdit* m_goalEdit;
    QRadioButton *m_maximiseButton, *m_targetButton, *m_minimiseButton;
    widgets::TRealLineEdit *m_weightEdit, *m_extraEditA, *m_extraEditB;
    QComboBox* m_choiceCombo;
    widgets::RefusalLine* m_refusal;
    std::vector<widgets::FieldGuard*> m_guards;  // goal, weight and the two extra fields
};

class GoalWizard : public QWizard {
    Q_OBJECT
public:
    enum PageId { TypePage, AnalysisPage, SpecificationPage };
    explicit GoalWizard(QWidget* parent = nullptr);
    ~GoalWizard() override;

    // Adding a goal (group: a group to add to, null to find or make one) or editing one.
    void addGoal(link::ClassBasePtr group);
    void editGoal(const GoalRef& goal);

    void setProject(const std::weak_ptr<analysis::AnalysisProject>& project);
    void setProxy(std::shared_ptr<link::ZoralProxy> proxy) { m_proxy = std::move(proxy); }
    void setUndoStack(QUndoStack* stack) { m_undoStack = stack; }
    std::shared_ptr<analysis::AnalysisProject> project() const { return m_project.lock(); }

    // The group the new goal goes into: an existing group of the kind on the chosen analysis,
    // else a new one (made and added to the manager by the wizard's own commands).
    link::ClassBasePtr currentGroup();
    // The goal the values page edits: the edited goal, or a new one added to currentGroup().
    GoalRef currentGoal();
    link::ClassBasePtr findGroup(const link::ClassBasePtr& analysis, const QString& groupClass) const;
    bool hasAnalysisWithExcitation(const QString& excitation) const;
    // "Add on-axis directivity goal"; unit: the goal value's unit text.
    QString pageTitle(const GoalRef& goal, QString* unit = nullptr) const;
    bool editMode() const { return m_editMode; }

    GoalTypePage* typePage() const { return m_typePage; }
    AnalysisSelectionPage* analysisPage() const { return m_analysisPage; }
    GoalSpecificationPage* specificationPage() const { return m_specificationPage; }

public slots:
    void show();  // refuses (with an information box) without a horn or an optimisation manager
    void accept() override;
    void reject() override;

private:
    void undoAll();
    void dropWizardGroup();

    std::weak_ptr<analysis::AnalysisProject> m_project;
    QUndoStack* m_undoStack = nullptr;
    QString m_macroText;
    link::ClassBasePtr m_manager;
    std::shared_ptr<link::ZoralProxy> m_proxy;
    link::ClassBasePtr m_group;
    GoalRef m_goal;
    GoalTypePage* m_typePage;
    AnalysisSelectionPage* m_analysisPage;
    GoalSpecificationPage* m_specificationPage;
    std::unique_ptr<GoalCreateGroup> m_createGroupCommand;
    std::unique_ptr<GoalAddGroup> m_addGroupCommand;
    std::unique_ptr<GoalAddGoal> m_addGoalCommand;
    std::unique_ptr<GoalSetProperties> m_setPropertiesCommand;
    bool m_editMode = false;
    int m_widthMargin = -1, m_heightMargin = -1;
};

}  // namespace zoral::optimisation
