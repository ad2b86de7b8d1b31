// ToleranceDialog.cpp — the tolerance study's set-up and its run.
#include "ToleranceDialog.h"

#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisProject.h"
#include "AnalysisSelector.h"
#include "AnalysisValues.h"
#include "EditingTexts.h"
#include "FieldGuard.h"
#include "GeneratedObject.h"
#include "Horn.h"
#include "MirrorFactory.h"
#include "ProgressReport.h"
#include "ProjectSetup.h"
#include "RunFolders.h"
#include "TError.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"
#include "ZoralProxy.h"
#include "class/horn_section/tolerance_limits.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QUndoStack>

#include <utility>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;
using namespace zoral::editing;

namespace zoral::analysis {

namespace {

constexpr const char* kFirstToleranceName = "Tolerance_0001";
constexpr const char* kStatisticsFile = "tolerance_statistics.txt";

bool askOkOrCancel(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

// The limits of the study's tolerances for the horn as drawn: the analysis program's own rule,
// applied to the wall's outline (the study runs without the outside, which then bounds nothing).
ToleranceLimits toleranceLimits(const std::shared_ptr<geometry::Horn>& horn)
{
    HornExtent extent;
    if (horn)
        for (const QPointF& p : horn->outlinePoints())
            extent.add(p.x(), p.y());
    return tolerance_limits(extent);
}

// A field's tolerance above 0 and, when the horn gives one, below its bound.
void setToleranceLimits(TUnitLineEdit* field, const ToleranceBound& bound)
{
    if (bound.bounded())
        field->setLimits(0, bound.value, kavro::OpenEnds::Both);
    else
        field->setLimits(0, kavro::kRealMax, kavro::OpenEnds::Minimum);
}

QLabel* label(const char* name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

}  // namespace

ToleranceDialog::ToleranceDialog(AnalysisManager* tree, QWidget* mainWindow, QWidget* parent,
                                 std::shared_ptr<AnalysisProject> project, std::shared_ptr<ZoralProxy> proxy)
    : QDialog(parent),
      m_tree(tree),
      m_mainWindow(mainWindow),
      m_project(std::move(project)),
      m_proxy(std::move(proxy)),
      m_nameQuestion(askOkOrNo),
      m_saveQuestion(askOkOrCancel)
{
    setObjectName("ToleranceDialog");
    setWindowTitle(tr("ZORAL - Tolerance Analysis Setup"));
    resize(296, 233);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    m_name = new QLineEdit(this);
    m_name->setObjectName("lineEditName");
    m_longitudinal = new TUnitLineEdit(this);
    m_longitudinal->setObjectName("tUnitLineEditLongTol");
    m_radial = new TUnitLineEdit(this);
    m_radial->setObjectName("tUnitLineEditRadTol");
    m_samples = new TIntegerLineEdit(this);
    m_samples->setObjectName("tIntegerLineEditNoSamples");
    grid->addWidget(label("label_4", tr("Tolerance name"), m_name, this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(label("label", tr("Longitudinal tolerance"), m_longitudinal, this), 1, 0);
    grid->addWidget(m_longitudinal, 1, 1);
    grid->addWidget(label("label_2", tr("Radial tolerance"), m_radial, this), 2, 0);
    grid->addWidget(m_radial, 2, 1);
    grid->addWidget(label("label_3", tr("Number of samples"), m_samples, this), 3, 0);
    grid->addWidget(m_samples, 3, 1);
    auto* group = new QGroupBox(tr("Select Analysis"), this);
    group->setObjectName("groupBox");
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setObjectName("horizontalLayout");
    groupLayout->setContentsMargins(0, 0, 0, 0);
    m_selector = new AnalysisSelector(group);
    m_selector->setObjectName("widget");
    groupLayout->addWidget(m_selector);
    grid->addWidget(group, 4, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 246, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    m_refusal = new widgets::RefusalLine(this);
    grid->addWidget(m_refusal, 6, 0, 1, 2);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    grid->addWidget(m_buttons, 7, 1);
    setTabOrder(m_name, m_longitudinal);
    setTabOrder(m_longitudinal, m_radial);
    setTabOrder(m_radial, m_samples);
    setTabOrder(m_samples, m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ToleranceDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ToleranceDialog::reject);

    // The study is named after the project's first analysis; the analysis program makes the name
    // unique and deletes the object when the dialog goes.
    if (m_project) {
        if (const ClassBasePtr first = m_project->analysisList()->objectAt(0)) {
            m_tolerance = std::dynamic_pointer_cast<GeneratedObject>(createMirror(
                "horn_tolerance", toleranceObjectName(QString::fromStdString(first->name())).toStdString(), 0));
            for (const char* tolerance : {"longitudinal_tolerance", "radial_tolerance"})
                m_tolerance->setValueByPath(tolerance, QVariant::fromValue(kavro::Unit("mm", 0.1)));
        }
        m_selector->setProject(m_project);
    }
    // zoral-analysis takes tolerances above 0 and at least one sample, and refuses a study whose
    // tolerances the horn cannot take by the rule the limits come from here.
    const ToleranceLimits limits = toleranceLimits(m_project ? m_project->horn() : nullptr);
    setToleranceLimits(m_longitudinal, limits.longitudinal);
    setToleranceLimits(m_radial, limits.radial);
    m_samples->setLimits(1, kavro::kIntegerMax);
    if (m_tolerance) {
        m_longitudinal->setUnit(m_tolerance->valueByPath("longitudinal_tolerance").value<kavro::Unit>());
        m_radial->setUnit(m_tolerance->valueByPath("radial_tolerance").value<kavro::Unit>());
        m_samples->setInteger(m_tolerance->valueByPath("no_of_samples").value<kavro::Integer>());
    }
    m_used.clear();
    if (m_tree)
        m_name->setText(m_tree->setup()->makeUniqueName(kFirstToleranceName, &m_used));
    m_guards = {new FieldGuard(m_longitudinal, tr("Longitudinal tolerance")),
                new FieldGuard(m_radial, tr("Radial tolerance")), new FieldGuard(m_samples, tr("Number of samples"))};
    m_refusals.resize(m_guards.size());
    for (FieldGuard* guard : m_guards) {
        connect(guard, &FieldGuard::refused, this, [this, guard](const QString& text) { showRefusal(guard, text); });
        connect(guard, &FieldGuard::taken, this, [this, guard] { showRefusal(guard, {}); });
    }
    connect(m_longitudinal, &TUnitLineEdit::valueChanged, this, &ToleranceDialog::toleranceLongChanged);
    connect(m_radial, &TUnitLineEdit::valueChanged, this, &ToleranceDialog::toleranceRadChanged);
    connect(m_samples, &TIntegerLineEdit::valueChanged, this, &ToleranceDialog::noSamplesChanged);
    connect(m_name, &QLineEdit::editingFinished, this, &ToleranceDialog::toleranceNameEditingFinished);
}

ToleranceDialog::~ToleranceDialog() = default;

void ToleranceDialog::showRefusal(const FieldGuard* guard, const QString& text)
{
    // A refusal belongs to the field it names: another field's entry neither replaces nor clears it.
    for (std::size_t i = 0; i < m_guards.size(); ++i)
        if (m_guards[i] == guard)
            m_refusals[i] = text;
    QStringList shown;
    for (const QString& refusal : m_refusals)
        if (!refusal.isEmpty())
            shown << refusal;
    m_refusal->tell(shown.join("\n"));
}

void ToleranceDialog::toleranceLongChanged()
{
    if (m_tolerance)
        m_tolerance->setValueByPath("longitudinal_tolerance", QVariant::fromValue(m_longitudinal->unit()));
}

void ToleranceDialog::toleranceRadChanged()
{
    if (m_tolerance)
        m_tolerance->setValueByPath("radial_tolerance", QVariant::fromValue(m_radial->unit()));
}

void ToleranceDialog::noSamplesChanged()
{
    if (m_tolerance)
        m_tolerance->setValueByPath("no_of_samples", QVariant::fromValue(m_samples->integer()));
}

void ToleranceDialog::toleranceNameEditingFinished()
{
    checkRunNameField(m_name, m_buttons, m_tree, m_used, kFirstToleranceName, "tolerance", tr("Tolerance Settings"),
                      m_nameQuestion);
}

void ToleranceDialog::run(const QString& name, const ClassBasePtr& analysis, const QVariant& exterior,
                          const RunOutputNames& userNames)
{
    // A name the folder cannot have, or a folder that cannot be made, registers nothing.
    m_tree->setup()->addTolerance(name);
    m_tree->setup()->setToleranceStatistics(name, kStatisticsFile);
    const QDir runDir = m_tree->setup()->projectSubDir(name);
    const QString kmdFile = runDir.filePath("geometry.kmd");
    const auto discard = [&] {
        // The run leaves nothing behind, and the analysis program back in the data folder; the
        // project file never held the run, so nothing is saved. The folder goes first: a request
        // that fails on the way must not keep it.
        m_tree->setup()->discardRun(name);
        m_proxy->customizeDirectory(m_tree->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
    };
    try {
        m_proxy->customizeDirectory(runDir.absolutePath().toLocal8Bit().toStdString());
        m_proxy->deleteFunctions();
        m_proxy->createFunction(m_tolerance->name(), "get_influence", "");
        {
            // An object the analysis program refuses would leave the study to run with the values
            // it kept, and the project to be saved with an incomplete object: the run stops here.
            const ZoralProxy::FailedWritesThrown thrown(*m_proxy);
            m_project->updateAnalysisModule(*m_proxy);
            m_proxy->writeObjects({m_tolerance});
        }
        m_proxy->writeAllFiles(runDir.filePath("geometry.kob").toLocal8Bit().toStdString());
        m_proxy->writeKmdFile(kmdFile.toLocal8Bit().toStdString());
    } catch (const TError&) {
        try {
            discard();
            m_proxy->deleteFunctions();
        } catch (const TError&) {
            // the first error is the one the user is told
        }
        throw;
    }
    prependObjectFileLine(kmdFile);
    ProgressReport progress;
    const bool done = m_compute ? m_compute(progress) : progress.execute(false, m_proxy->channel());
    if (done) {
        // The project is saved with the run and with the analysis as it was: its exterior analysis
        // and the result files the user named.
        analysis->setValueByPath("exterior_analysis", exterior);
        userNames.restore({analysis});
        if (m_save)
            m_save();
    } else {
        try {
            discard();
        } catch (const TError&) {
            // the run's own failure has been told; the folder is gone
        }
    }
    m_proxy->deleteFunctions();
}

void ToleranceDialog::accept()
{
    const ClassBasePtr analysis = m_selector->selectedAnalysis();
    if (!analysis) {
        showUserMessage(MessageKind::Warning, "ZORAL",
                        tr("No analysis selected or the selected analysis is not working."));
        return;
    }
    // An entry typed but not finished is checked as a finished one, and one refused as Ok was
    // pressed is read before the study starts: the dialog stays, its label saying why.
    bool refused = false;
    for (FieldGuard* guard : m_guards)
        refused = !guard->confirm() || guard->takePendingRefusal() || refused;
    if (refused)
        return;
    if (!runNameRefusal(m_name->text()).isEmpty()) {
        toleranceNameEditingFinished();
        return;
    }
    const QVariant exterior = analysis->valueByPath("exterior_analysis");
    if (m_tolerance && m_proxy && m_tree && m_project) {
        // The study's object lives in zoral-analysis while the dialog is open, and a save writes
        // it into the project's object file: it is made whole before any save, so that the file
        // never holds it incomplete.
        setReferenceAt(m_tolerance, "source", analysis);
        setIntegerAt(m_tolerance, "random_seed", 0);
        setTextAt(m_tolerance, "statistics_file", kStatisticsFile);
        try {
            const ZoralProxy::FailedWritesThrown thrown(*m_proxy);
            m_proxy->writeObjects({m_tolerance});
        } catch (const TError& e) {
            showUserMessage(MessageKind::Warning, tr("Tolerance analysis failed"),
                            tr("An error occurred during the tolerance analysis!\n") + e.message);
            return;
        }
        // The run lives in the project's data folder: unsaved changes are saved first.
        if (m_project->undoStack() && !m_project->undoStack()->isClean()) {
            if (!m_saveQuestion(m_mainWindow, "ZORAL",
                                tr("The project must be saved before starting the tolerance analysis.\nSave project "
                                   "now?")))
                return;
            try {
                if (!m_save || !m_save())
                    return;
            } catch (...) {
                return;
            }
        }
        // The perturbed horns are analysed without the exterior; the study writes its own file.
        const RunOutputNames userNames({analysis});
        setItemAt(analysis, "exterior_analysis", offValueText());
        clearOutputFiles(analysis);
        const QString name = m_name->text();
        try {
            run(name, analysis, exterior, userNames);
        } catch (const TError& e) {
            showUserMessage(MessageKind::Warning, tr("Tolerance analysis failed"),
                            tr("An error occurred during the tolerance analysis!\n") + e.message);
        }
    }
    analysis->setValueByPath("exterior_analysis", exterior);
    QDialog::accept();
}

}  // namespace zoral::analysis
