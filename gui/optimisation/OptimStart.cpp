// OptimStart.cpp — the optimisation launcher's form, its settings and its name check.
#include "OptimStart.h"

#include "AnalysisManager.h"
#include "AnalysisProject.h"
#include "AnalysisStartModel.h"
#include "FieldGuard.h"
#include "KavroValues.h"
#include "OptimAnalysisModel.h"
#include "OptimSettings.h"
#include "RunFolders.h"
#include "UserMessage.h"
#include "WholeEntrySpinBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QUndoCommand>
#include <QVBoxLayout>

using namespace zoral::values;

namespace zoral::optimisation {

namespace {

// Serves as the first text of the name field, as the base for the first free name, and as the
// replacement offered when an entered name cannot be a folder name.
constexpr const char* kFirstRunName = "Optimise_0001";
const QString kNameTitle = QObject::tr("Optimisation Settings");

}  // namespace

// Both tree and project may be absent: without a tree the default name stays, and without a live
// project the algorithm list is empty and the iterations keep their 50. The project is held
// weakly, so each later use has to lock it again.
OptimStart::OptimStart(QWidget* parent, analysis::AnalysisManager* tree,
                       std::weak_ptr<analysis::AnalysisProject> project)
    : QDialog(parent), m_tree(tree), m_project(std::move(project))
{
    setObjectName("OptimStartDialog");
    setWindowTitle(tr("ZORAL - Optimisation Launcher"));
    resize(659, 526);
    auto* layout = new QVBoxLayout(this);
    m_name = new QLineEdit(kFirstRunName, this);
    m_name->setObjectName("lineEditName");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    auto* upper = new QWidget(splitter);
    auto* upperLayout = new QHBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    auto* analyses = new QGroupBox(tr("Analyses"), upper);
    analyses->setObjectName("groupBox_3");
    auto* analysesLayout = new QHBoxLayout(analyses);
    m_table = new QTableView(analyses);
    m_table->setObjectName("tableViewAnalyses_2");
    analysesLayout->addWidget(m_table);
    auto* settings = new QGroupBox(tr("Optimisation Settings"), upper);
    settings->setObjectName("groupBox");
    auto* grid = new QGridLayout(settings);
    m_algorithm = new QComboBox(settings);
    m_algorithm->setObjectName("comboBox_Algorithm");
    m_algorithm->setToolTip(richToolTip(tr("The optimisation algorithm used")));
    auto* algorithmLabel = new QLabel(tr("Optimisation algorithm"), settings);
    algorithmLabel->setObjectName("label_3");
    algorithmLabel->setBuddy(m_algorithm);
    m_more = new QPushButton(tr("More..."), settings);
    m_more->setObjectName("pushButton");
    m_iterations = new zoral::widgets::WholeEntrySpinBox(settings);
    m_iterations->setObjectName("spinBox_Iterations");
    // Set ahead of any value, since a spin box starts with 0 to 99 and would cut a stored 5000 to
    // 99.
    m_iterations->setRange(1, 200000);  // zoral-analysis runs at least one iteration
    m_iterations->setValue(50);
    m_iterations->setToolTip(richToolTip(tr("Maximum number of iterations that the optimiser is allowed to run")));
    auto* iterationsLabel = new QLabel(tr("Max iterations"), settings);
    iterationsLabel->setObjectName("label_5");
    iterationsLabel->setBuddy(m_iterations);
    grid->addWidget(algorithmLabel, 0, 0);
    grid->addWidget(m_algorithm, 0, 1);
    grid->addWidget(m_more, 0, 2);
    grid->addWidget(iterationsLabel, 1, 0);
    grid->addWidget(m_iterations, 1, 1);
    grid->setRowStretch(2, 1);
    upperLayout->addWidget(analyses, 1);
    upperLayout->addWidget(settings);
    auto* comment = new QGroupBox(tr("Comment"), splitter);
    comment->setObjectName("groupBox_4");
    auto* commentLayout = new QHBoxLayout(comment);
    m_comment = new QPlainTextEdit(comment);
    m_comment->setObjectName("plainTextEditComment");
    commentLayout->addWidget(m_comment);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBoxExit");
    m_refusal = new widgets::RefusalLine(this);
    layout->addWidget(m_name);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_refusal);
    layout->addWidget(m_buttons);
    // Each call places its second widget right after its first, so the calls have to run along the
    // chain. Max iterations comes before the "More..." button although it was created after it.
    setTabOrder(m_name, m_table);
    setTabOrder(m_table, m_algorithm);
    setTabOrder(m_algorithm, m_iterations);
    setTabOrder(m_iterations, m_more);
    setTabOrder(m_more, m_comment);
    setTabOrder(m_comment, m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &OptimStart::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_more, &QPushButton::clicked, this, &OptimStart::on_pushButton_clicked);

    // The strong reference lasts until the constructor ends, so the project cannot disappear while
    // the form is being filled from it.
    const std::shared_ptr<analysis::AnalysisProject> locked = m_project.lock();
    m_manager = locked ? locked->optimisationManager() : nullptr;
    if (m_manager) {
        const kavro::Item algorithm = m_manager->valueByPath("optimisation_algorithm").value<kavro::Item>();
        m_algorithm->addItems(algorithm.choices());
        // A stored algorithm that is not among the choices gives index -1 and an empty selection.
        m_algorithm->setCurrentIndex(m_algorithm->findText(algorithm.currentQString(), Qt::MatchExactly));
        m_iterations->setValue(m_manager->valueByPath("max_iterations").value<kavro::Integer>().value());
    }
    // Neither model gets a parent and the view does not take them over, so the destructor has to
    // delete both.
    m_model = new analysis::AnalysisStartModel(locked);
    m_filter = new OptimAnalysisModel;
    m_filter->setSourceModel(m_model);
    m_table->setModel(m_filter);
    // A view does not own its delegate either; here the table as parent sees to its deletion.
    m_table->setItemDelegate(new analysis::FrequencyStepsDelegate(m_table));
    m_table->resizeColumnsToContents();
    // Setting the text before textChanged is connected keeps m_nameEdited from being raised, so
    // leaving the proposed name untouched starts no check.
    if (m_tree)
        m_name->setText(m_tree->setup()->uniqueName(kFirstRunName));

    // Filled before these connections: filling made no command.
    connect(m_algorithm, &QComboBox::currentTextChanged, this, &OptimStart::algorithmChanged);
    connect(m_name, &QLineEdit::textChanged, this, &OptimStart::optimisationNameChanged);
    connect(m_name, &QLineEdit::editingFinished, this, &OptimStart::nameEditingFinished);
    // editingFinished and not valueChanged: typing 120 makes one command, not one each for 1, 12
    // and 120.
    connect(m_iterations, &QSpinBox::editingFinished, this, &OptimStart::maxIterationsChanged);
    m_iterationsGuard = new widgets::FieldGuard(m_iterations, tr("Max iterations"));
    m_iterationsGuard->tellIn(m_refusal);
    // The algorithm was selected before its signal was connected, so the first state has to be set
    // by hand.
    updateIterationsEnabled();
}

// The table is a child widget and lives until the base class destructor, after this body, so it is
// detached first. The filter goes before the model it reads from.
OptimStart::~OptimStart()
{
    m_table->setModel(nullptr);
    delete m_filter;
    delete m_model;
}

// The question goes to m_question when that is set, with the same arguments, and otherwise to a
// real message box. Either way the parent is the launcher's own parent window, or the launcher if
// it has none.
QMessageBox::StandardButton OptimStart::ask(const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    QWidget* parent = parentWidget() ? parentWidget() : this;
    if (m_question)
        return m_question(parent, title, text, buttons, defaultButton);
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

// The genetic algorithm is the exception because its length is set by the generations in the
// advanced settings, which are enabled for this same name.
void OptimStart::updateIterationsEnabled()
{
    m_iterations->setEnabled(m_algorithm->currentText() != "genetic_algorithm");
}

void OptimStart::algorithmChanged(QString text)
{
    if (!m_manager)
        return;
    // The command is built before the project is locked, and it belongs to nobody until it is
    // pushed; with the project gone it has to be deleted here.
    QUndoCommand* command = algorithmCommand(m_manager, text);
    if (const std::shared_ptr<analysis::AnalysisProject> project = m_project.lock())
        project->pushCommand(command);
    else
        delete command;
    updateIterationsEnabled();
}

void OptimStart::maxIterationsChanged()
{
    const std::shared_ptr<analysis::AnalysisProject> project = m_project.lock();
    if (!m_manager || !project)
        return;
    // The box's value is clamped once more, to the limits of the manager's own integer, which need
    // not equal the range of the box.
    project->pushCommand(settingCommand("max_iterations", "max iterations", m_manager,
                                        integerWithValue(m_manager, "max_iterations", m_iterations->value())));
}

void OptimStart::optimisationNameChanged(QString text)
{
    // Blank text does not raise the flag, but it does not lower it either; only
    // nameEditingFinished() does that.
    if (!text.trimmed().isEmpty())
        m_nameEdited = true;
}

// On true the field holds the name to use, possibly rewritten here. On false the user has been
// told why or has declined the proposal, and the focus is back in the field.
bool OptimStart::checkName()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        showUserMessage(MessageKind::Information, kNameTitle, tr("The selected optimisation name must not be empty!"));
        m_name->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The run name becomes the run's folder and ends the analysis program's working directory.
    const QString refusal = analysis::runNameRefusal(name);
    const bool fit = refusal.isEmpty();
    // A fit name that is still free comes back unchanged, and that equality is the test for
    // uniqueness below. A refused name is not used as a base; the default is.
    const QString proposal = m_tree ? m_tree->setup()->uniqueName(fit ? name : QString(kFirstRunName)) : name;
    if (fit && proposal == name) {
        // Surrounding blanks are dropped in the field as well: " Run1 " becomes "Run1", the text
        // that was checked.
        if (m_name->text() != name)
            m_name->setText(name);
        return true;
    }
    // The refusal is set in the middle of a sentence after "it", so runNameRefusal() has to return
    // a phrase that starts with a verb. Both texts go into one arg() call, so a percent sequence
    // inside the refusal is not mistaken for the second place marker.
    const QString text =
        fit ? tr("The selected optimisation name is not unique.\nSelect 'Ok' to use '%1', or 'No' to edit some more...")
                  .arg(proposal)
            : tr("The selected optimisation name cannot be a folder name: it %1.\nSelect 'Ok' to use '%2', or 'No' to "
                 "edit some more...")
                  .arg(refusal, proposal);
    // Only Ok takes the proposal over; every other answer counts as the wish to go on editing.
    if (ask(kNameTitle, text, QMessageBox::Ok | QMessageBox::No, QMessageBox::Ok) == QMessageBox::Ok) {
        m_name->setText(proposal);
        return true;
    }
    m_name->setFocus(Qt::OtherFocusReason);
    return false;
}

void OptimStart::nameEditingFinished()
{
    if (!m_nameEdited)
        return;
    // While the name is not acceptable the Ok button stays disabled, until a later edit passes the
    // check.
    const bool acceptable = checkName();
    if (QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok))
        ok->setEnabled(acceptable);
    // Lowered last, because checkName() may set the text itself and so raise the flag again
    // through textChanged. Lowered earlier, a name just corrected would be checked a second time.
    m_nameEdited = false;
}

void OptimStart::on_pushButton_clicked()
{
    const std::shared_ptr<analysis::AnalysisProject> project = m_project.lock();
    // The dialog gets the algorithm shown at this moment and a strong reference to the project for
    // as long as it is open. The result of exec() is not needed, since the dialog pushes its
    // changes itself.
    OptimSettings settings(this, m_algorithm->currentText(), m_manager, project);
    settings.exec();
}

}  // namespace zoral::optimisation
