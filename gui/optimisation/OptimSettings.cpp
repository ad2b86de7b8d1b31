// OptimSettings.cpp — the setting commands and the advanced settings dialog.
#include "OptimSettings.h"

#include "AnalysisProject.h"
#include "FieldGuard.h"
#include "PropertyEditor.h"
#include "ValueLineEdits.h"
#include "WholeEntrySpinBoxes.h"
#include "optim/setting_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUndoCommand>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::widgets;
using namespace zoral::views;

namespace zoral::optimisation {

namespace {

// The manager is used without a null check here and in the other helpers that take it, so callers
// must pass a valid one; the dialog tests m_manager before it calls them.
kavro::Real realAt(const ClassBasePtr& manager, const QString& path)
{
    return manager->valueByPath(path).value<kavro::Real>();
}

// A copy of the manager's real at path holding value, clamped to that real's own limits (the
// mutation probability to 0 to 1).
QVariant realWithValue(const ClassBasePtr& manager, const QString& path, const kavro::Real& value)
{
    // Only the number is taken from the passed value. The limits stay those of the manager's own
    // real, so the limits of an entry field never reach the setting.
    kavro::Real real = realAt(manager, path);
    real.setValue(value.value());
    return QVariant::fromValue(real);
}

}  // namespace

// The sentence is inserted as it stands, so a less-than sign or an ampersand meant literally has
// to be escaped by the caller.
QString richToolTip(const QString& sentence) { return "<html><head/><body><p>" + sentence + "</p></body></html>"; }

// Both algorithmCommand() and updateEnabled() rely on this test: an algorithm that sets the
// measure by itself is also one whose measure box is locked. A name added here therefore has to be
// a choice of objective_measure too.
bool measureFollowsAlgorithm(const QString& algorithm) { return algorithm == "minmax" || algorithm == "least_squares"; }

QVariant itemWithChoice(const ClassBasePtr& manager, const QString& path, const QString& text)
{
    // The change is made on a copy; the manager keeps its present choice until a command carrying
    // the result is run.
    kavro::Item item = manager->valueByPath(path).value<kavro::Item>();
    item.setCurrent(text);
    return QVariant::fromValue(item);
}

QVariant integerWithValue(const ClassBasePtr& manager, const QString& path, int value)
{
    kavro::Integer integer = manager->valueByPath(path).value<kavro::Integer>();
    integer.setValue(value);
    return QVariant::fromValue(integer);
}

// With a parent the command becomes one of its child steps and is owned by it. Without one the
// caller has to push the command or delete it.
QUndoCommand* settingCommand(const QString& path, const QString& label, const ClassBasePtr& manager,
                             const QVariant& value, QUndoCommand* parent)
{
    return new CommandPropertyPath(path, label, parent, manager, value);
}

QUndoCommand* algorithmCommand(const ClassBasePtr& manager, const QString& algorithm)
{
    // The parent changes nothing itself: its text names the undo step and its children do the
    // work, redone in the order they are added and undone in reverse.
    auto* parent = new QUndoCommand(QObject::tr("select optimisation algorithm"));
    settingCommand("optimisation_algorithm", "optimisation algorithm", manager,
                   itemWithChoice(manager, "optimisation_algorithm", algorithm), parent);
    // Choosing "minmax" gives two children, which set optimisation_algorithm and objective_measure
    // to "minmax". Choosing "nm_simplex" gives one, and the measure stays as it was.
    if (measureFollowsAlgorithm(algorithm))
        settingCommand("objective_measure", "optimisation algorithm", manager,
                       itemWithChoice(manager, "objective_measure", algorithm), parent);
    return parent;
}

// Each accepted change is pushed while the dialog is open, so closing it takes nothing back; that
// is left to the undo stack. Manager and project may be null: the widgets then keep their built-in
// values and push() drops what is entered. The algorithm is read once, for updateEnabled(), and
// not followed afterwards.
OptimSettings::OptimSettings(QWidget* parent, const QString& algorithm, ClassBasePtr manager,
                             std::shared_ptr<analysis::AnalysisProject> project)
    : QDialog(parent), m_manager(std::move(manager)), m_project(std::move(project)), m_algorithm(algorithm)
{
    setObjectName("OptimSettings");
    setWindowTitle(tr("ZORAL - Advanced Optimisation Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* settings = new QGroupBox(tr("Optimisation Settings"), this);
    settings->setObjectName("groupBox_Settings");
    auto* grid = new QGridLayout(settings);
    m_measure = new QComboBox(settings);
    m_measure->setObjectName("comboBox_Measure");
    m_autoScaling = new QCheckBox(tr("Auto scaling"), settings);
    m_autoScaling->setObjectName("checkBox_AutoScaling");
    m_accuracy = new TRealLineEdit(settings);
    m_accuracy->setObjectName("doubleSpinBox_Accuracy");
    m_derivative = new TRealLineEdit(settings);
    m_derivative->setObjectName("doubleSpinBox_DerativeAccuracy");
    // The parameter named parent hides the dialog's own, so each label belongs to the group box
    // passed in.
    auto label = [](const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(tr("Objective measure"), "label_4", m_measure, settings), 0, 0);
    grid->addWidget(m_measure, 0, 1);
    grid->addWidget(m_autoScaling, 0, 2);
    grid->addWidget(label(tr("Accuracy"), "label", m_accuracy, settings), 1, 0);
    grid->addWidget(m_accuracy, 1, 1);
    grid->addWidget(label(tr("Derivative accuracy"), "label_2", m_derivative, settings), 1, 2);
    grid->addWidget(m_derivative, 1, 3);
    // Both columns of fields share the width, so that a larger font squeezes neither to less than
    // its text.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // The genetic algorithm's fields are children of this box, which lets updateEnabled() switch
    // them all by enabling or disabling the box alone.
    m_ga = new QGroupBox(tr("GA"), this);
    m_ga->setObjectName("groupBoxGa");
    auto* gaGrid = new QGridLayout(m_ga);
    // The ranges are those zoral-analysis takes: at least one individual and one generation, and
    // the bits of its one rule.
    auto spin = [this](const char* name, int minimum, int maximum, int value, const QString& tip) {
        auto* box = new widgets::WholeEntrySpinBox(m_ga);
        box->setObjectName(name);
        // The range has to come before the value: a spin box starts with 0 to 99, and a larger
        // value set first would be cut to 99.
        box->setRange(minimum, maximum);
        box->setValue(value);
        box->setToolTip(richToolTip(tip));
        return box;
    };
    // The 50, 10 and 24 given to the three boxes last only when there is no manager; otherwise its
    // stored values replace them below.
    m_population = spin("spinBox_Population", 1, 10000, 50, tr("Number of individuals in each generation"));
    m_generations = spin("spinBox_Generations", 1, 10000, 10, tr("Number of generations to run the simulation"));
    // The limits of the bits come from the shared constants, so a change there moves the box's
    // range with it.
    constexpr optimiser_limits::ClosedCount bits = optimiser_limits::kGaNumberBits;
    m_bits = spin("spinBoxGABits", bits.minimum, bits.maximum, 24, tr("Number of bits used to represend a double"));
    m_mutation = new TRealLineEdit(m_ga);
    m_mutation->setObjectName("doubleSpinBoxGAMutation");
    gaGrid->addWidget(label(tr("Population size"), "label_7", m_population, m_ga), 0, 0);
    gaGrid->addWidget(m_population, 0, 1);
    gaGrid->addWidget(label(tr("Generations"), "label_8", m_generations, m_ga), 0, 2);
    gaGrid->addWidget(m_generations, 0, 3);
    gaGrid->addWidget(label(tr("Bits"), "label_6", m_bits, m_ga), 1, 0);
    gaGrid->addWidget(m_bits, 1, 1);
    gaGrid->addWidget(label(tr("Mutation probability"), "label_9", m_mutation, m_ga), 1, 2);
    gaGrid->addWidget(m_mutation, 1, 3);
    gaGrid->setColumnStretch(1, 1);
    gaGrid->setColumnStretch(3, 1);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    m_refusal = new RefusalLine(this);
    layout->addWidget(settings);
    layout->addWidget(m_ga);
    layout->addWidget(m_refusal);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // What zoral-analysis takes of the manager: accuracies above 0, a mutation probability in [0, 1[,
    // and the derivative accuracy of the analysis program's own rule.
    m_accuracy->setLimits(0, kavro::kRealMax, kavro::OpenEnds::Minimum);
    constexpr optimiser_limits::OpenRange delta = optimiser_limits::kDerivApproxDelta;
    m_derivative->setLimits(delta.minimum, delta.maximum, kavro::OpenEnds::Both);
    m_mutation->setLimits(0, 1, kavro::OpenEnds::Maximum);
    if (m_manager) {
        // Filling makes no command: each widget's signals are blocked while it takes its value.
        {
            const QSignalBlocker block(m_measure);
            const kavro::Item measure = m_manager->valueByPath("objective_measure").value<kavro::Item>();
            // The choices go in before the current one is looked up. A stored text that is not
            // among them gives index -1, which leaves the box without a selection.
            m_measure->addItems(measure.choices());
            m_measure->setCurrentIndex(m_measure->findText(measure.currentQString(), Qt::MatchExactly));
        }
        {
            const QSignalBlocker block(m_autoScaling);
            // The setting is a choice item and not a boolean: only the text "on" ticks the box,
            // and any other choice shows it unticked.
            m_autoScaling->setChecked(m_manager->valueByPath("autoscaling").value<kavro::Item>().currentQString() ==
                                      "on");
        }
        // The pairs must all have one type for the braced list to compile. They do, as the box
        // pointers share a type and each path decays to a plain character pointer.
        for (auto [box, path] : {std::pair{m_population, "ga_population_size"},
                                 std::pair{m_generations, "ga_generations"}, std::pair{m_bits, "ga_number_bits"}}) {
            const QSignalBlocker block(box);
            box->setValue(m_manager->valueByPath(path).value<kavro::Integer>().value());
        }
        // Reals are handed over whole and not as bare numbers, unlike the integers above.
        for (auto [field, path] : {std::pair{m_mutation, "ga_mutation_probability"}, std::pair{m_accuracy, "accuracy"},
                                   std::pair{m_derivative, "deriv_approx_delta"}}) {
            const QSignalBlocker block(field);
            field->setReal(realAt(m_manager, path));
        }
    }
    // One guard for each field that takes typed text; the measure box and the check box offer
    // fixed choices and need none. accept() visits the guards in this order.
    m_guards = {new FieldGuard(m_accuracy, tr("Accuracy")),
                new FieldGuard(m_derivative, tr("Derivative accuracy")),
                new FieldGuard(m_mutation, tr("Mutation probability")),
                new FieldGuard(m_population, tr("Population size")),
                new FieldGuard(m_generations, tr("Generations")),
                new FieldGuard(m_bits, tr("Bits"))};
    // All guards report in the same line, so the dialog shows its refusals in one place, and
    // push() clears that line for all of them.
    for (FieldGuard* guard : m_guards)
        guard->tellIn(m_refusal);
    // These connections are what runs the slots. The slot names also fit Qt's naming scheme for
    // automatic connection, so a call of connectSlotsByName() would make several of them run twice
    // and push two commands for one change.
    connect(m_measure, &QComboBox::currentTextChanged, this, &OptimSettings::on_comboBox_Measure_currentIndexChanged);
    connect(m_autoScaling, &QCheckBox::stateChanged, this, &OptimSettings::on_checkBox_AutoScaling_stateChanged);
    connect(m_accuracy, &TRealLineEdit::valueChanged, this, &OptimSettings::on_doubleSpinBox_Accuracy_valueChanged);
    connect(m_derivative, &TRealLineEdit::valueChanged, this,
            &OptimSettings::on_doubleSpinBox_DerativeAccuracy_valueChanged);
    // qOverload picks the signal with the number, for Qt releases where valueChanged also has a
    // variant with text.
    connect(m_population, qOverload<int>(&QSpinBox::valueChanged), this,
            &OptimSettings::on_spinBox_Population_valueChanged);
    connect(m_generations, qOverload<int>(&QSpinBox::valueChanged), this,
            &OptimSettings::on_spinBox_Generations_valueChanged);
    connect(m_bits, qOverload<int>(&QSpinBox::valueChanged), this, &OptimSettings::on_spinBoxGABits_valueChanged);
    connect(m_mutation, &TRealLineEdit::valueChanged, this, &OptimSettings::on_doubleSpinBoxGAMutation_valueChanged);
    // No signal triggers this, as the algorithm cannot change while the dialog is open.
    updateEnabled(m_algorithm);
    // Wide enough for every field's text in the font it is shown in.
    resize(sizeHint().expandedTo(QSize(604, 213)));
}

void OptimSettings::accept()
{
    bool refused = false;
    // The earlier result stands last in the expression on purpose: placed first, it would
    // short-circuit the rest, and the guards after the first refusal would not be asked to confirm
    // their entries.
    for (FieldGuard* guard : m_guards)
        refused = !guard->confirm() || guard->takePendingRefusal() || refused;
    // One refusal among the six is enough to keep the dialog open; the entries that were accepted
    // stay in force.
    if (!refused)
        QDialog::accept();
}

void OptimSettings::updateEnabled(const QString& algorithm)
{
    // "genetic_algorithm" enables the GA box and the measure and disables both accuracies.
    // "nm_simplex" leaves accuracy and measure enabled but not the derivative accuracy. "minmax"
    // enables both accuracies and locks the measure.
    const bool ga = algorithm == "genetic_algorithm";
    m_accuracy->setEnabled(!ga);
    m_derivative->setEnabled(!ga && algorithm != "nm_simplex");
    m_ga->setEnabled(ga);
    // The measure of these two algorithms follows the algorithm's name.
    m_measure->setEnabled(!measureFollowsAlgorithm(algorithm));
}

// The one way from the widgets to the undo stack, shared by all the slots below. The value must
// already be a full copy of the setting, with its choices or limits, and not a bare number or
// text.
void OptimSettings::push(const QString& path, const QString& label, const QVariant& value)
{
    if (!m_manager || !m_project)
        return;
    // An entry that gets this far was taken, so the message about an earlier refused one no longer
    // applies.
    m_refusal->tell({});
    m_project->pushCommand(settingCommand(path, label, m_manager, value));
}

void OptimSettings::pushInteger(const QString& path, const QString& label, int value)
{
    // The check is needed here although push() repeats it, because the arguments are evaluated
    // first and integerWithValue() reads the manager. The same holds for the slots that build
    // their value in the call.
    if (m_manager)
        push(path, label, integerWithValue(m_manager, path, value));
}

void OptimSettings::on_comboBox_Measure_currentIndexChanged(QString text)
{
    if (m_manager)
        push("objective_measure", "objective measure", itemWithChoice(m_manager, "objective_measure", text));
}

void OptimSettings::on_checkBox_AutoScaling_stateChanged(int state)
{
    // The check box has two states, so whatever is not checked is stored as "off", the counterpart
    // of the "on" test in the constructor.
    if (m_manager)
        push("autoscaling", "auto scaling",
             itemWithChoice(m_manager, "autoscaling", state == Qt::Checked ? "on" : "off"));
}

void OptimSettings::on_doubleSpinBox_Accuracy_valueChanged(kavro::Real value)
{
    // The field's real is not stored directly; its number goes into a copy of the manager's, which
    // keeps that setting's limits.
    if (m_manager)
        push("accuracy", "accuracy", realWithValue(m_manager, "accuracy", value));
}

void OptimSettings::on_doubleSpinBox_DerativeAccuracy_valueChanged(kavro::Real value)
{
    if (m_manager)
        push("deriv_approx_delta", "derived approx delta", realWithValue(m_manager, "deriv_approx_delta", value));
}

void OptimSettings::on_spinBox_Population_valueChanged(int value)
{
    pushInteger("ga_population_size", "ga population size", value);
}

void OptimSettings::on_spinBox_Generations_valueChanged(int value)
{
    pushInteger("ga_generations", "ga generations", value);
}

void OptimSettings::on_spinBoxGABits_valueChanged(int value)
{
    // The path names the setting, while the label is only the wording of the undo step and may
    // differ from it, as it does here.
    pushInteger("ga_number_bits", "bits per double", value);
}

void OptimSettings::on_doubleSpinBoxGAMutation_valueChanged(kavro::Real value)
{
    // The field excludes 1 itself, so the largest entry it takes lies just below the upper end of
    // the setting's own range.
    if (m_manager)
        push("ga_mutation_probability", "ga mutation probability",
             realWithValue(m_manager, "ga_mutation_probability", value));
}

}  // namespace zoral::optimisation
