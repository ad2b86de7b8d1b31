// GoalWizard.cpp — the goal wizard's three pages and its live goal commands.
#include "GoalWizard.h"

#include "AnalysisListModel.h"
#include "AnalysisProject.h"
#include "AnalysisSelector.h"
#include "FieldGuard.h"
#include "TError.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;

namespace zoral::optimisation {

// The goal kinds the wizard offers: button text, whether it is for the fundamental mode, the class
// of the goal group, and the list inside that group. Position matters: entry i belongs to button i
// + 1, numbers 1 to 8 are the fundamental-mode kinds and 9 and 10 the tracking ones, and
// initializePage() relies on these ranges. The two entries with the same text differ in their
// group class. The texts are only marked for translation here and translated when the buttons are
// made.
const GoalType kGoalTypes[10] = {
    {QT_TRANSLATE_NOOP("GoalTypePage", "Return loss"), true, "goals_source_return_loss", "goal_spec"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Aperture efficiency"), true, "optimisation_goals_radiation_pattern",
     "goals_aperture_efficiency"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Directivity in specific directions"), true,
     "optimisation_goals_radiation_pattern", "goals_directivity"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "On axis directivity"), true, "optimisation_goals_radiation_pattern",
     "goals_on_axis_directivity"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Maximum cx-polar levels"), true, "optimisation_goals_radiation_pattern",
     "goals_cross_polar"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Minimum XPD-levels"), true, "optimisation_goals_radiation_pattern",
     "goals_xpd"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Directivity variation with azimuthal angle"), true,
     "optimisation_goals_radiation_pattern", "goals_ripple"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Phase center location"), true, "optimisation_goals_radiation_pattern",
     "goals_phase_centre"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Direction of lobe maximum"), false, "optimisation_goals_tracking_pattern",
     "lobe_direction"},
    {QT_TRANSLATE_NOOP("GoalTypePage", "Phase center location"), false, "optimisation_goals_tracking_pattern",
     "goals_phase_centre"},
};

namespace {

// The layout order of the fundamental-mode buttons (numbers of kGoalTypes, from 1).
constexpr int kFundamentalOrder[8] = {1, 2, 5, 6, 7, 3, 4, 8};

// No analysis gives an empty text, which matches neither excitation the type page asks about.
QString excitationOf(const ClassBasePtr& analysis)
{
    return analysis ? analysis->valueByPath("excitation").value<kavro::Item>().currentQString() : QString();
}

}  // namespace

// ---- type page ------------------------------------------------------------------------------------

GoalTypePage::GoalTypePage(GoalWizard* wizard) : QWizardPage(wizard), m_wizard(wizard)
{
    setTitle(tr("Select goal type"));
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    std::vector<QRadioButton*> buttons;
    // The button ids start at 1, matching the numbers used for kGoalTypes, because a button group
    // reports -1 when nothing is checked. The vector, by contrast, is indexed from 0.
    for (int i = 0; i < 10; ++i) {
        auto* b = new QRadioButton(tr(kGoalTypes[i].text), this);
        b->setObjectName(QString("goalType%1").arg(i + 1));
        m_buttons->addButton(b, i + 1);
        buttons.push_back(b);
    }
    m_fundamentalLabel = new QLabel(this);
    m_trackingLabel = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_fundamentalLabel);
    // The shown order differs from the numbering: the third button on the page is number 5,
    // "Maximum cx-polar levels", taken from buttons[4]. Ids and table entries are not affected by
    // it.
    for (int number : kFundamentalOrder)
        layout->addWidget(buttons[number - 1]);
    layout->addSpacing(12);
    layout->addWidget(m_trackingLabel);
    layout->addWidget(buttons[8]);
    layout->addWidget(buttons[9]);
    // With one button checked in an exclusive group, checkedType() has an answer from the start.
    buttons[0]->setChecked(true);
}

// Takes the number from 1 to 10; any other number gives null.
QRadioButton* GoalTypePage::button(int number) const { return qobject_cast<QRadioButton*>(m_buttons->button(number)); }

const GoalType* GoalTypePage::checkedType() const
{
    // The range test also catches the -1 of a group with nothing checked, which would otherwise
    // index before the table.
    const int id = m_buttons->checkedId();
    return id >= 1 && id <= 10 ? &kGoalTypes[id - 1] : nullptr;
}

QString GoalTypePage::groupClassName() const
{
    const GoalType* type = checkedType();
    // The fallback text is a class name that no entry of kGoalTypes has.
    return type ? QString(type->groupClass) : QString("undefined");
}

void GoalTypePage::notImplemented() const
{
    showUserMessage(MessageKind::Information, tr("Goal configuration tool"),
                    tr("The selected goal class is not implemented."));
}

// Also tells the user when no type is checked, so calling it can open a message; checkedType()
// asks the same question silently.
bool GoalTypePage::isFundamentalType() const
{
    const GoalType* type = checkedType();
    if (!type)
        notImplemented();
    return type && type->fundamental;
}

// Runs on each start of the wizard at this page, so the choices follow the analyses the project
// has by then. A goal kind can be picked only if some analysis has the matching excitation.
void GoalTypePage::initializePage()
{
    const struct {
        const char* excitation;
        QString name;
        QLabel* label;
        int first, last;
    } sections[] = {{"fundamental_mode", tr("Fundamental mode"), m_fundamentalLabel, 1, 8},
                    {"tracking_mode", tr("Tracking mode"), m_trackingLabel, 9, 10}};
    for (const auto& s : sections) {
        const bool available = m_wizard->hasAnalysisWithExcitation(s.excitation);
        s.label->setText(available ? tr("<b>%1:</b>").arg(s.name)
                                   : tr("<b>%1 (no analysis available to be referenced):</b>").arg(s.name));
        if (s.label == m_fundamentalLabel)
            s.label->setEnabled(available);
        for (int n = s.first; n <= s.last; ++n)
            button(n)->setEnabled(available);
    }
    // The checked kind may just have been disabled. With tracking analyses alone, number 1 is
    // checked but disabled, and the search ends at number 9. If no button is enabled, the check
    // stays where it was.
    if (QAbstractButton* checked = m_buttons->checkedButton(); checked && !checked->isEnabled())
        for (int n = 1; n <= 10; ++n)
            if (button(n)->isEnabled()) {
                button(n)->click();
                break;
            }
}

int GoalTypePage::nextId() const { return checkedType() ? GoalWizard::AnalysisPage : GoalWizard::TypePage; }

// ---- analysis page --------------------------------------------------------------------------------

AnalysisSelectionPage::AnalysisSelectionPage(GoalWizard* wizard) : QWizardPage(wizard), m_wizard(wizard)
{
    setTitle(tr("Select analysis"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_selector = new analysis::AnalysisSelector(this);
    layout->addWidget(m_selector);
}

// Reads the type page's choice when the page is entered, so going back and picking the other kind
// of mode changes which mode the selector gets: 1 for a fundamental-mode type, 2 otherwise.
void AnalysisSelectionPage::initializePage()
{
    if (const auto project = m_wizard->project()) {
        m_selector->setProject(project);
        m_selector->setMode(m_wizard->typePage()->isFundamentalType() ? 1 : 2);
    }
}

ClassBasePtr AnalysisSelectionPage::selectedAnalysis() const { return m_selector->selectedAnalysis(); }

// ---- values page ----------------------------------------------------------------------------------

GoalSpecificationPage::GoalSpecificationPage(GoalWizard* wizard) : QWizardPage(wizard), m_wizard(wizard)
{
    // One form serves every goal kind. The goal, action and weight rows are fixed; two number rows
    // and one choice row are spare, and initializePage() gives them to whatever further members
    // the goal has.
    setTitle(tr("Specify goal"));
    m_form = new QFormLayout(this);
    m_form->setSizeConstraint(QLayout::SetFixedSize);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(10);
    // Sets the object name and hands the widget back with its own type, so that it can be assigned
    // to its member directly.
    auto named = [this](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };
    m_goalEdit = named(new TRealLineEdit(this), "goalEdit");
    m_maximiseButton = named(new QRadioButton(tr("Aim above the goal (maximise)"), this), "maximiseButton");
    m_targetButton = named(new QRadioButton(tr("Target the goal"), this), "targetButton");
    m_minimiseButton = named(new QRadioButton(tr("Aim below the goal (minimise)"), this), "minimiseButton");
    m_weightEdit = named(new TRealLineEdit(this), "weightEdit");
    m_extraEditA = named(new TRealLineEdit(this), "extraEditA");
    m_extraEditB = named(new TRealLineEdit(this), "extraEditB");
    m_choiceCombo = named(new QComboBox(this), "choiceCombo");
    m_form->addRow(tr("Goal value: "), m_goalEdit);
    m_form->addRow(tr("The optimiser should try to:"), m_maximiseButton);
    // The empty label gives this button a label cell like the other rows, so showRow() treats them
    // alike.
    m_form->addRow(new QLabel(this), m_targetButton);
    m_form->addRow(new QLabel(this), m_minimiseButton);
    m_form->addRow(tr("Weight used for this optimisation goal:"), m_weightEdit);
    // The texts of the three spare rows are placeholders; useExtraRow() replaces them before a row
    // is shown.
    m_form->addRow("%%A%%:", m_extraEditA);
    m_form->addRow("%%B%%:", m_extraEditB);
    m_form->addRow("%%S%%:", m_choiceCombo);
    for (QWidget* w : {static_cast<QWidget*>(m_extraEditA), static_cast<QWidget*>(m_extraEditB),
                       static_cast<QWidget*>(m_choiceCombo)})
        showRow(w, false);
    m_refusal = new RefusalLine(this);
    m_form->addRow(m_refusal);
    // The extra fields are named after the column they show (useExtraRow). Each edits a cell of a
    // goal table, and keeps the digits zoral-analysis keeps of one.
    for (auto [field, name] : {std::pair{m_goalEdit, tr("Goal value")}, std::pair{m_weightEdit, tr("Weight")},
                               std::pair{m_extraEditA, QString()}, std::pair{m_extraEditB, QString()}}) {
        // The same digits as in the goal table's cells, so a value reads alike in both places.
        field->setKeptDigits(kTableRealDigits);
        auto* guard = new FieldGuard(field, name);
        guard->tellIn(m_refusal);
        // Kept for validatePage(), which asks all the guards together.
        m_guards.push_back(guard);
    }
    // Either spare row may come to hold one end of a theta range, so both are connected.
    // tieRange() returns early while the goal shown has no such range.
    for (TRealLineEdit* extra : {m_extraEditA, m_extraEditB})
        connect(extra, &TRealLineEdit::valueChanged, this,
                [this, extra](const kavro::Real& value) { tieRange(extra, value.value()); });
}

// Reached through validateCurrentPage(), which accept() calls before it changes anything. A false
// result keeps the wizard on this page.
bool GoalSpecificationPage::validatePage() { return FieldGuard::confirmAll(m_guards); }

void GoalSpecificationPage::limitField(TRealLineEdit* field, const kavro::Real& value)
{
    // Translates the two "excluded" flags of a Real into the single value the field takes: a
    // minimum that is excluded with a maximum that is not gives OpenEnds::Minimum, and both
    // excluded give Both.
    const kavro::OpenEnds open = value.minimumExcluded()
                                     ? (value.maximumExcluded() ? kavro::OpenEnds::Both : kavro::OpenEnds::Minimum)
                                     : (value.maximumExcluded() ? kavro::OpenEnds::Maximum : kavro::OpenEnds::None);
    field->setLimits(value.minimum(), value.maximum(), open);
}

// Finds which spare row currently shows a member, by the name recorded in m_widgetValues; null
// when this goal does not have the member or its row is not filled yet.
TRealLineEdit* GoalSpecificationPage::extraField(const QString& name) const
{
    for (TRealLineEdit* extra : {m_extraEditA, m_extraEditB}) {
        const auto it = m_widgetValues.find(extra);
        if (it != m_widgetValues.end() && it->second.first == name)
            return extra;
    }
    return nullptr;
}

// Keeps theta_min below theta_max: when one end changes, the other's limits move with it. If
// theta_max takes 0 to 180 by itself and theta_min becomes 30, theta_max takes values above 30 up
// to 180. The moved end is excluded, so the two cannot be equal.
void GoalSpecificationPage::tieRange(TRealLineEdit* moved, double value)
{
    TRealLineEdit* low = extraField("theta_min");
    TRealLineEdit* high = extraField("theta_max");
    if (!low || !high || (moved != low && moved != high))
        return;
    // The other end keeps its column's own limits, narrowed to its side of the moved end.
    TRealLineEdit* other = moved == low ? high : low;
    // Starts from the member's own limits, not from those the field has now. Otherwise the range
    // could only shrink: after theta_min went to 30 and back to 10, theta_max would still be held
    // above 30. The entry exists, because initializePage() stores the limits before it records the
    // field.
    kavro::Real takes = m_fieldLimits.at(other);
    if (moved == low)
        takes.setLimits(std::max(takes.minimum(), value), takes.maximum(), kavro::OpenEnds::Minimum);
    else
        takes.setLimits(takes.minimum(), std::min(takes.maximum(), value), kavro::OpenEnds::Maximum);
    limitField(other, takes);
}

void GoalSpecificationPage::showRow(QWidget* field, bool shown)
{
    // The form layout's label is a separate widget, so it has to be shown or hidden along with its
    // field.
    field->setVisible(shown);
    if (QWidget* label = m_form->labelForField(field))
        label->setVisible(shown);
}

// Turns a member name into a label: "theta_min" becomes "Theta min". The emptiness tests matter
// because splitting an empty name still gives one part, an empty one, with no first letter to
// raise.
QString GoalSpecificationPage::labelText(const QString& name)
{
    QStringList parts = name.split('_');
    if (!parts.isEmpty() && !parts[0].isEmpty())
        parts[0][0] = parts[0][0].toUpper();
    return parts.join(' ').trimmed();
}

void GoalSpecificationPage::useExtraRow(QWidget* field, const QString& name)
{
    // A number field also gets the label's text as its field name, so what its guard says matches
    // the label beside it. The choice box has no such name and skips that step.
    if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(field)))
        label->setText(labelText(name) + ":");
    if (auto* number = qobject_cast<TRealLineEdit*>(field))
        number->setFieldName(labelText(name));
    showRow(field, true);
}

// Fills the page for the wizard's current goal. For a new goal this is the moment when the group
// and the goal are really put into the project, through currentGoal(); the values typed here
// follow in accept(). Each member shown is recorded in m_widgetValues with its name and value, and
// values() reads the page back from that record.
void GoalSpecificationPage::initializePage()
{
    for (QWidget* w : {static_cast<QWidget*>(m_goalEdit), static_cast<QWidget*>(m_maximiseButton),
                       static_cast<QWidget*>(m_targetButton), static_cast<QWidget*>(m_minimiseButton),
                       static_cast<QWidget*>(m_weightEdit)})
        showRow(w, true);
    // Besides clearing the page, this marks the spare rows as free: the loop below takes a visible
    // spare row to be in use.
    for (QWidget* w : {static_cast<QWidget*>(m_extraEditA), static_cast<QWidget*>(m_extraEditB),
                       static_cast<QWidget*>(m_choiceCombo)})
        showRow(w, false);
    // The records go before the goal is asked for, so if that fails, values() finds nothing left
    // of the goal shown earlier.
    m_widgetValues.clear();
    m_fieldLimits.clear();
    // What was said of another goal's entry does not hold for this one.
    m_refusal->tell({});

    GoalRef goal;
    try {
        // For a new goal this may create objects, and an error leaves goal at its default, which
        // the validity test below catches.
        goal = m_wizard->currentGoal();
    } catch (const TError& e) {
        // Naming the new group asks the analysis program, from inside the page change.
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
    }
    // reject() then undoes whatever part of the group or goal had been made.
    if (!goal.valid()) {
        // Nothing to specify: leave the wizard once the page change is over.
        QTimer::singleShot(0, m_wizard, &GoalWizard::reject);
        return;
    }
    // editGoal() starts the wizard at this page and addGoal() at the type page, so the start page
    // tells the two apart.
    m_newGoal = m_wizard->startId() != GoalWizard::SpecificationPage;
    QString unit;
    setTitle(m_wizard->pageTitle(goal, &unit));
    // The words offered for a text member. Only the goals_directivity list has any.
    const QStringList choices = goal.list == "goals_directivity" ? QStringList{"co", "cx"} : QStringList{};

    for (const PropertyDescriptor& d : goal.properties()) {
        const QString& name = d.name;
        QVariant value = goal.value(name);
        // Not shown on the page; values() sets it for every goal.
        if (name == "frequency_index")
            continue;
        if (name == "goal") {
            // The limits go in before the value, so this goal's number is not put into a field
            // that still has the limits of the goal shown before.
            limitField(m_goalEdit, goal.takes(name));
            m_goalEdit->setReal(value.value<kavro::Real>());
            if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_goalEdit)))
                label->setText(tr("Goal value [%1]:").arg(unit));
            m_widgetValues[m_goalEdit] = {name, value};
        } else if (name == "action") {
            const QString current = value.value<kavro::Item>().currentQString();
            // A current choice that is none of the three words leaves this null, and then the
            // buttons and their label are disabled instead of one being checked.
            QRadioButton* checked = current == "maximise"   ? m_maximiseButton
                                    : current == "target"   ? m_targetButton
                                    : current == "minimise" ? m_minimiseButton
                                                            : nullptr;
            for (QRadioButton* b : {m_maximiseButton, m_targetButton, m_minimiseButton})
                b->setEnabled(checked != nullptr);
            if (QWidget* label = m_form->labelForField(m_maximiseButton))
                label->setEnabled(checked != nullptr);
            if (checked)
                checked->setChecked(true);
            // One entry stands for all three buttons; values() recognises it by the maximise
            // button and then looks at which one is checked.
            m_widgetValues[m_maximiseButton] = {name, value};
        } else if (name == "weight") {
            // A new goal starts with weight 1 instead of 0. An existing goal that is being edited
            // keeps its 0.
            if (m_newGoal && value.value<kavro::Real>().value() == 0) {
                kavro::Real one = value.value<kavro::Real>();
                one = kavro::Real(1.0);
                value = QVariant::fromValue(one);
            }
            // zoral-analysis refuses a negative weight of a goal.
            limitField(m_weightEdit, goal.takes(name));
            m_weightEdit->setReal(value.value<kavro::Real>());
            m_widgetValues[m_weightEdit] = {name, value};
        } else if (value.userType() == qMetaTypeId<kavro::Real>()) {
            // Takes the first spare row that is still hidden: the first further Real goes to A,
            // the second to B, and a third is skipped, so values() does not touch it.
            // isVisibleTo() is used because the page itself may not be on screen yet, when
            // isVisible() would be false for every field.
            TRealLineEdit* edit = m_extraEditA->isVisibleTo(this)
                                      ? (m_extraEditB->isVisibleTo(this) ? nullptr : m_extraEditB)
                                      : m_extraEditA;
            if (!edit)
                continue;
            useExtraRow(edit, name);
            m_fieldLimits[edit] = goal.takes(name);
            limitField(edit, m_fieldLimits[edit]);
            edit->setReal(value.value<kavro::Real>());
            // Recorded after the value is set, so a change signal sent by setReal() finds this
            // field still unrecorded and tieRange() does nothing with a half-filled range. The
            // loop at the end ties the ends once both are in.
            m_widgetValues[edit] = {name, value};
        } else if (value.userType() == qMetaTypeId<String>()) {
            // There is a single choice row, so a second text member is skipped.
            if (m_choiceCombo->isVisibleTo(this))
                continue;
            useExtraRow(m_choiceCombo, name);
            m_choiceCombo->clear();
            m_choiceCombo->addItems(choices);
            // A stored word that is not among the choices gives -1, which is raised to 0, the
            // first choice.
            m_choiceCombo->setCurrentIndex(std::max(0, choices.indexOf(value.value<String>().textQString())));
            m_widgetValues[m_choiceCombo] = {name, value};
        } else {
            showUserMessage(MessageKind::Information, tr("Goal specification"), tr("Could not display: ") + name);
        }
    }
    // Both ends are recorded by now, so each can narrow the other, starting from the values just
    // loaded.
    for (TRealLineEdit* extra : {m_extraEditA, m_extraEditB})
        if (m_widgetValues.count(extra))
            tieRange(extra, extra->real().value());
}

// Collects what the page shows, keyed by member name; accept() turns the names into attribute
// paths. Members without a record are left out and so keep the value they have in the goal.
QMap<QString, QVariant> GoalSpecificationPage::values() const
{
    QMap<QString, QVariant> out;
    for (const auto& [widget, entry] : m_widgetValues) {
        const auto& [name, recorded] = entry;
        if (widget == m_maximiseButton) {
            // The recorded item is copied and only its current choice changed. With neither
            // maximise nor target checked the result is "minimise".
            kavro::Item action = recorded.value<kavro::Item>();
            action.setCurrent(QString(m_maximiseButton->isChecked() ? "maximise"
                                      : m_targetButton->isChecked() ? "target"
                                                                    : "minimise"));
            out[name] = QVariant::fromValue(action);
        } else if (widget == m_choiceCombo) {
            out[name] = QVariant::fromValue(String(m_choiceCombo->currentText()));
        } else if (auto* edit = qobject_cast<TRealLineEdit*>(widget)) {
            kavro::Real value = recorded.value<kavro::Real>();
            value = edit->real();
            out[name] = QVariant::fromValue(value);
        }
    }
    // Set to -1 for new and edited goals alike, replacing whatever the goal had.
    out["frequency_index"] = QVariant::fromValue(kavro::Real(-1.0));
    return out;
}

// ---- the wizard -----------------------------------------------------------------------------------

GoalWizard::GoalWizard(QWidget* parent) : QWizard(parent)
{
    setWindowTitle(tr("Optimisation goal configuration"));
    setWindowIcon(QIcon(":/icons/Resources/start-designwizard.png"));
    m_typePage = new GoalTypePage(this);
    m_analysisPage = new AnalysisSelectionPage(this);
    m_specificationPage = new GoalSpecificationPage(this);
    setPage(TypePage, m_typePage);
    setPage(AnalysisPage, m_analysisPage);
    setPage(SpecificationPage, m_specificationPage);
}

GoalWizard::~GoalWizard() = default;

void GoalWizard::setProject(const std::weak_ptr<analysis::AnalysisProject>& project)
{
    // The project is held weakly: the wizard does not keep it alive, and each use locks the
    // pointer and has to cope with null. The manager is read again in show().
    m_project = project;
    if (const auto p = m_project.lock())
        m_manager = p->optimisationManager();
}

// Starts the wizard for a new goal. The group may be null; if one is given, currentGroup() uses it
// when its class is the one the chosen type needs, and otherwise looks for or makes another.
void GoalWizard::addGoal(ClassBasePtr group)
{
    m_editMode = false;
    m_group = std::move(group);
    m_goal = {};
    m_macroText = tr("add optimisation goal");
    m_createGroupCommand.reset();
    m_addGroupCommand.reset();
    m_addGoalCommand.reset();
    m_setPropertiesCommand.reset();
    // The start page has to be set before restart(), which goes to it and forgets the visited
    // pages. currentGroup() and currentGoal() ask whether the type page was visited to tell adding
    // from editing.
    setStartId(TypePage);
    show();
    restart();
    // The window keeps the size a later page left it at (or one too small at the first showing):
    // the type page lists every goal kind whole, the tracking mode's last.
    if (isVisible())
        resize(size().expandedTo(sizeHint()));
}

// Opens the values page alone for an existing goal. The type page is not visited in this run, so
// currentGoal() hands back m_goal and no group or goal is created.
void GoalWizard::editGoal(const GoalRef& goal)
{
    m_editMode = true;
    // Set before restart(), because restarting fills the values page, and that asks for the
    // current goal.
    m_goal = goal;
    m_group = goal.group;
    m_macroText = tr("edit existing optimisation goal");
    m_createGroupCommand.reset();
    m_addGroupCommand.reset();
    m_addGoalCommand.reset();
    m_setPropertiesCommand.reset();
    setStartId(SpecificationPage);
    show();
    restart();
    // The first run records how much larger the window is than its page; later runs size the
    // window from the page with that margin. A window 500 wide around a page of 460 gives 40, so a
    // page of 520 later gets a window of 560.
    if (m_widthMargin == -1 && currentPage()) {
        m_widthMargin = width() - currentPage()->width();
        m_heightMargin = height() - currentPage()->height();
    } else if (currentPage()) {
        resize(currentPage()->width() + m_widthMargin, currentPage()->height() + m_heightMargin);
    }
}

// Opens the window only if goals can be defined, which takes a horn, a proxy and an optimisation
// manager. Otherwise it tells the user what is missing and returns without showing it.
void GoalWizard::show()
{
    const auto project = m_project.lock();
    if (!project || !project->horn()) {
        showUserMessage(MessageKind::Information, windowTitle(),
                        tr("No valid geometry was found.\n\nGoals are not definable."));
        return;
    }
    // The manager may have been made since the project was bound.
    m_manager = project->optimisationManager();
    if (!m_proxy || !m_manager) {
        showUserMessage(MessageKind::Information, windowTitle(),
                        tr("No optimisation manager or variables were found.\n\nGoals are not definable."));
        return;
    }
    QWizard::show();
}

// The type page asks this for each kind of mode. With no project or no analysis list the answer is
// false, which disables the buttons of that kind.
bool GoalWizard::hasAnalysisWithExcitation(const QString& excitation) const
{
    const auto project = m_project.lock();
    analysis::AnalysisListModel* list = project ? project->analysisList() : nullptr;
    if (!list)
        return false;
    for (int row = 0; row < list->rowCount(); ++row)
        if (excitationOf(list->objectAt(row)) == excitation)
            return true;
    return false;
}

// Looks for a group of the project that already judges this analysis, so that a new goal joins it
// instead of getting a second group. The class is compared without regard to case, the source by
// identity of the object, and the first match in the list wins.
ClassBasePtr GoalWizard::findGroup(const ClassBasePtr& analysis, const QString& groupClass) const
{
    auto* manager = dynamic_cast<GeneratedObject*>(m_manager.get());
    const MemberValue* goals = manager ? manager->member("goals") : nullptr;
    if (!goals || !goals->references)
        return nullptr;
    for (const ClassBasePtr& entry : *goals->references) {
        auto* group = dynamic_cast<GeneratedObject*>(entry.get());
        if (!group || QString::fromStdString(group->type()).compare(groupClass, Qt::CaseInsensitive) != 0 ||
            !isGoalGroupType(group->type()))
            continue;
        if (const MemberValue* source = group->member("source"); source && source->reference == analysis)
            return entry;
    }
    return nullptr;
}

// The wizard's own group (and the goal in it) leaves the project, so that the next choice starts
// from the project as it was.
void GoalWizard::dropWizardGroup()
{
    // The steps are undone in the reverse of the order they were made: the goal leaves its group,
    // the group leaves the goals list, then its twin goes. Commands that were not made are null
    // and skipped.
    if (m_addGoalCommand)
        m_addGoalCommand->undo();
    m_addGoalCommand.reset();
    if (m_addGroupCommand)
        m_addGroupCommand->undo();
    m_addGroupCommand.reset();
    if (m_createGroupCommand)
        m_createGroupCommand->undo();
    m_createGroupCommand.reset();
    m_goal = {};
}

// Decides which group the goal belongs to, in this order: the one being edited, the caller's if
// its class fits, one already in the project for this analysis, and last a new one. A new group is
// put into the project at once, and its two commands are kept so that accept() or reject() can
// take it back.
ClassBasePtr GoalWizard::currentGroup()
{
    if (m_group && !hasVisitedPage(TypePage))
        return m_group;  // editing
    // A group the wizard made on an earlier pass is given up before looking again, so that a
    // second pass finds an existing group of the project rather than its own leftover.
    if (m_createGroupCommand)
        dropWizardGroup();
    const ClassBasePtr analysis = hasVisitedPage(AnalysisPage) ? m_analysisPage->selectedAnalysis() : nullptr;
    const QString groupClass = m_typePage->groupClassName();
    if (m_group && m_group->type() == groupClass.toStdString())
        return m_group;  // given by the caller
    if (ClassBasePtr existing = findGroup(analysis, groupClass))
        return existing;
    m_createGroupCommand = std::make_unique<GoalCreateGroup>(groupClass, nullptr, analysis);
    m_createGroupCommand->redo();
    // If no group came out of the creation, nothing is added to the goals list, and currentGoal()
    // returns an invalid goal.
    if (!m_createGroupCommand->group())
        return nullptr;
    m_addGroupCommand = std::make_unique<GoalAddGroup>(m_manager, m_createGroupCommand->group());
    m_addGroupCommand->redo();
    return m_createGroupCommand->group();
}

// Returns the goal being edited, or adds a new one of the checked type to the current group. Each
// call for a new goal replaces the one before, so it is meant to be called once for each filling
// of the values page.
GoalRef GoalWizard::currentGoal()
{
    if (m_goal.valid() && !hasVisitedPage(TypePage))
        return m_goal;  // editing
    // Going back and forward again must not leave two goals behind. This comes before
    // currentGroup(), which removes the wizard's own goal only together with a group the wizard
    // made; in an existing group the earlier goal would stay.
    if (m_addGoalCommand) {
        m_addGoalCommand->undo();
        m_addGoalCommand.reset();
    }
    const ClassBasePtr group = currentGroup();
    const GoalType* type = m_typePage->checkedType();
    if (!group || !type || !hasVisitedPage(TypePage))
        return {};
    m_addGoalCommand = std::make_unique<GoalAddGoal>(nullptr, group, type->list);
    m_addGoalCommand->redo();
    m_goal = m_addGoalCommand->goal();
    return m_goal;
}

QString GoalWizard::pageTitle(const GoalRef& goal, QString* unit) const
{
    // The title is lowered first, so the searches below need only lower-case words, and the
    // heading reads as a sentence.
    const QString title = goal.title().toLower();
    const QString verb = startId() != TypePage && m_editMode ? tr("Edit") : tr("Add");
    // "dB" stands unless a word in the title calls for degrees, metres or percent. The tests run
    // one after another, so a later match would replace an earlier one.
    if (unit) {
        *unit = "dB";
        if (title.contains("direction of"))
            *unit = QString::fromUtf8("\u00b0");
        if (title.contains("location"))
            *unit = "m";
        if (title.contains("efficiency"))
            *unit = "%";
    }
    // A goal whose own title already ends in the word ("Return Loss Goal") does not get it twice.
    const bool namesGoal = title == "goal" || title.endsWith(" goal");
    // "On-Axis Directivity" gives "Add on-axis directivity goal", and "Return Loss Goal" gives
    // "Add return loss goal".
    return verb + " " + title + (namesGoal ? QString() : tr(" goal"));
}

// Takes the wizard's live changes back, newest first, since each command's undo() expects the
// project as its own redo() left it. The commands themselves are kept: accept() pushes them
// afterwards, reject() deletes them.
void GoalWizard::undoAll()
{
    if (m_setPropertiesCommand)
        m_setPropertiesCommand->undo();
    if (m_addGoalCommand)
        m_addGoalCommand->undo();
    if (m_addGroupCommand)
        m_addGroupCommand->undo();
    if (m_createGroupCommand)
        m_createGroupCommand->undo();
}

// Turns the live changes into one undo step: the entered values are applied, everything is undone,
// and the commands are then pushed in order so that the undo stack carries them out itself.
void GoalWizard::accept()
{
    // A page that refuses an entry keeps the wizard open with nothing pushed: its commands stay the
    // wizard's own, so that Cancel still undoes them.
    if (!validateCurrentPage())
        return;
    if (m_goal.valid()) {
        QMap<QString, QVariant> values;
        const QMap<QString, QVariant> byName = m_specificationPage->values();
        // The page knows members by name; the command needs full paths such as
        // "goal_spec(1):weight", which name the goal's list and position too.
        for (auto it = byName.constBegin(); it != byName.constEnd(); ++it)
            values[m_goal.path(it.key())] = it.value();
        m_setPropertiesCommand = std::make_unique<GoalSetProperties>(m_goal.group, values);
        // Run once so that undoAll() has something to undo: this command's undo() restores the
        // values its latest redo() found.
        m_setPropertiesCommand->redo();
    }
    // push() calls redo() on each command, so the project has to be back in its earlier state
    // first, or the group and the goal would go in twice.
    undoAll();
    if (m_undoStack) {
        m_undoStack->beginMacro(m_macroText);
        // The braces fix the order: create the group, list it, add the goal, set its values.
        // release() gives each command to the stack, which owns it from then on. For an existing
        // group the first two are null, and for an edited goal only the last one is left.
        for (QUndoCommand* c :
             std::initializer_list<QUndoCommand*>{m_createGroupCommand.release(), m_addGroupCommand.release(),
                                                  m_addGoalCommand.release(), m_setPropertiesCommand.release()})
            if (c)
                m_undoStack->push(c);
        m_undoStack->endMacro();
    }
    // After a push these are already null. Without an undo stack the commands are deleted here,
    // and the project stays as undoAll() left it, without the new goal or values.
    m_createGroupCommand.reset();
    m_addGroupCommand.reset();
    m_addGoalCommand.reset();
    m_setPropertiesCommand.reset();
    QDialog::accept();  // the page was validated above
}

// Cancelling removes the group and goal that were put into the project while the pages were shown.
// It is also the way out when the values page found no valid goal.
void GoalWizard::reject()
{
    undoAll();
    // Forgotten once undone, so that a later undoAll() or dropWizardGroup() does not undo them a
    // second time.
    m_createGroupCommand.reset();
    m_addGroupCommand.reset();
    m_addGoalCommand.reset();
    m_setPropertiesCommand.reset();
    m_goal = {};
    QWizard::reject();
}

}  // namespace zoral::optimisation
