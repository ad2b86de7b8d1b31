// HornProject.cpp — the project document and its exchange with the analysis program.
#include "HornProject.h"

#include "AnalysisListModel.h"
#include "AppSettings.h"
#include "GeneratedObject.h"
#include "Horn.h"
#include "ObjectFactory.h"
#include "OptimPropertyModel.h"
#include "ProjectFile.h"
#include "PropertyEditor.h"
#include "SimpleModules.h"
#include "TError.h"
#include "TabStates.h"
#include "UserDialogs.h"
#include "ZoralProxy.h"

#include <QFileInfo>
#include <QUndoCommand>
#include <QWidget>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {

HornProject::HornProject(QObject* parent)
    : QObject(parent),
      m_parentWidget(qobject_cast<QWidget*>(parent)),
      m_analysisList(std::make_unique<analysis::AnalysisListModel>())
{
    m_setup = new analysis::ProjectSetup(this);
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, &HornProject::cleanChanged);
    connect(&m_undoStack, &QUndoStack::indexChanged, this, &HornProject::undoStackModified);
    // ---- optimisation variables (v36)
    m_variableModel = new optimisation::VariableModel(this);
    m_opatabModel = new optimisation::OpatabModel(this);
    m_opatabModel->setSourceModel(m_variableModel);
    m_variables = m_variableModel;
    // ---- end optimisation variables (v36)
    m_goalProxy.setSourceModel(&m_goalTable);
    attachGoalModels();
    // ---- optimisation property table (p36)
    m_optimPropertyData = std::make_unique<DataModel>();
    m_optimPropertyModel =
        std::make_unique<optimisation::OptimPropertyModel>(m_variableModel, m_optimPropertyData.get());
    // ---- end optimisation property table (p36)
}

HornProject::~HornProject()
{
    blockSignals(true);
    // Commands may hold objects of the project: they go before the objects they refer to.
    m_undoStack.clear();
}

std::shared_ptr<HornProject> HornProject::create(QObject* parent)
{
    std::shared_ptr<HornProject> project(new HornProject(parent));
    project->setDesignFrequency(storedDesignFrequency());
    project->m_variableModel->setProject(project);
    return project;
}

void HornProject::setFileName(const QString& name) { m_fileName = absoluteProjectPath(name); }

QDir HornProject::dataDirectory() const
{
    if (m_fileName != "Untitled")
        return QFileInfo(m_fileName).absoluteDir();
    return QDir(QDir::homePath());
}

void HornProject::setDesignFrequency(const kavro::Unit& frequency)
{
    const bool differs = frequency.value() != m_designFrequency.value();
    m_designFrequency = frequency;
    if (differs)
        emit designFrequencyChanged(m_designFrequency);
}

namespace {

// One change of the design frequency; undo and redo both put back what was there.
class CommandSetDesignFrequency : public QUndoCommand {
public:
    CommandSetDesignFrequency(HornProject& project, const kavro::Unit& frequency)
        : QUndoCommand(QObject::tr("change design frequency")), m_project(project), m_frequency(frequency)
    {
    }
    void redo() override { swap(); }
    void undo() override { swap(); }

private:
    void swap()
    {
        const kavro::Unit was = m_project.designFrequency();
        m_project.setDesignFrequency(m_frequency);
        m_frequency = was;
    }
    HornProject& m_project;  // owns the stack that holds this command
    kavro::Unit m_frequency;
};

}  // namespace

void HornProject::editDesignFrequency(const kavro::Unit& frequency)
{
    if (frequency.value() != m_designFrequency.value())
        pushCommand(new CommandSetDesignFrequency(*this, frequency));
}

void HornProject::pushCommand(QUndoCommand* command)
{
    if (command)
        m_undoStack.push(command);
}

void HornProject::clear()
{
    m_undoStack.clear();
    m_undoStack.setClean();
    emit modified(false);
    m_hornObject.reset();
    m_horn.reset();
    m_analysisList->setAnalyses({});
    m_optimiser.reset();
    attachOptimisationModels();
}

void HornProject::buildHorn() { m_horn = m_hornObject ? Horn::create(nullptr, m_hornObject) : nullptr; }

void HornProject::setHornObject(ClassBasePtr horn)
{
    m_hornObject = std::move(horn);
    buildHorn();
    emit changed();
    emit updateAll();
}

void HornProject::setHorn(const std::shared_ptr<Horn>& horn)
{
    m_horn = horn;
    m_hornObject = horn ? horn->object() : nullptr;
    emit changed();
    emit updateAll();
}

int HornProject::analysisCount() const { return m_analysisList->rowCount(); }

ClassBasePtr HornProject::analysisAt(int i) const { return m_analysisList->objectAt(i); }

std::vector<ClassBasePtr> HornProject::analysisObjects() const { return m_analysisList->analyses(); }

bool HornProject::hasValidGeometry() const
{
    if (!m_horn || m_horn->moduleCount() == 0)
        return false;
    for (int i = 0; i < m_horn->moduleCount(); ++i)
        if (std::dynamic_pointer_cast<HornModuleMismatch>(m_horn->moduleAt(i)))
            return false;
    return true;
}

int HornProject::stage() const
{
    if (!hasValidHorn())
        return kStageNoHorn;
    if (analysisCount() == 0)
        return kStageHorn;
    const bool goals = m_goals && m_goals->rowCount() > 0, variables = m_variables && m_variables->rowCount() > 0;
    return goals && variables ? kStageOptimise : kStageAnalysis;
}

void HornProject::setOptimisationModels(QAbstractItemModel* goals, QAbstractItemModel* variables)
{
    m_goals = goals;
    m_variables = variables;
}

void HornProject::updateAnalysisModule(ZoralProxy& proxy)
{
    std::vector<ClassBasePtr> objects;
    if (m_hornObject)
        objects.push_back(m_hornObject);
    if (m_optimiser)
        objects.push_back(m_optimiser);
    for (const ClassBasePtr& a : m_analysisList->analyses())
        objects.push_back(a);
    proxy.writeObjects(std::move(objects));
}

void HornProject::writeObjectFile(const QString& path, ZoralProxy& proxy)
{
    {
        // An object the analysis program refuses would be saved with the values it kept: the save
        // fails with the reason instead, before anything is written, and the undo stack stays as it
        // was, so the user can step back to values that save.
        const ZoralProxy::FailedWritesThrown thrown(proxy);
        updateAnalysisModule(proxy);
    }
    // The object file is written into a save's staged copy: a failure leaves the project's own
    // files, and so the state of the history they hold, as they were.
    proxy.writeAllFiles(path.toLocal8Bit().toStdString());
    setFileName(path);
}

void HornProject::markSaved()
{
    m_undoStack.clear();
    m_undoStack.setClean();
}

void HornProject::loadFromAnalysisModule(ZoralProxy& proxy)
{
    std::vector<ClassBasePtr> analyses;
    m_hornObject.reset();
    m_optimiser.reset();
    for (const std::string& name : proxy.objectsOfType("corrugated_horn_mode_matching"))
        if (ClassBasePtr analysis = proxy.findObject(name, 1))
            analyses.push_back(analysis);
    m_analysisList->setAnalyses(analyses);
    // The horn is the geometry the analyses work on; without an analysis, the file's first horn.
    for (const ClassBasePtr& analysis : analyses) {
        for (const ClassBasePtr& r : analysis->references())
            if (r && r->type() == "combined_horn_section") {
                m_hornObject = r;
                break;
            }
        if (m_hornObject)
            break;
    }
    if (!m_hornObject) {
        const std::set<std::string> horns = proxy.objectsOfType("combined_horn_section");
        if (!horns.empty())
            m_hornObject = proxy.findObject(*horns.begin(), 1);
    }
    const std::set<std::string> managers = proxy.objectsOfType("optimisation_manager");
    if (!managers.empty())
        m_optimiser = proxy.findObject(*managers.begin(), 1);
    buildHorn();
    attachOptimisationModels();
    if (!m_hornObject)
        ask(m_parentWidget,
            {QMessageBox::Warning, "ZORAL", tr("The project seems to be corrupted!\nNo geometry found!\n"),
             QMessageBox::Ok, QMessageBox::Ok});
    emit changed();
    emit updateAll();
}

// ---- optimisation goals
void HornProject::attachGoalModels()
{
    m_goalTable.setGoals(m_optimiser);
    setOptimisationModels(&m_goalTable, m_variables.data());
}
// ---- end optimisation goals

// ---- optimisation variables (v36) ---------------------------------------------------------------------

void HornProject::ensureOptimiser()
{
    // Twins in the analysis program when it is connected; detached objects before that.
    const bool connected = ZoralProxy::exists();
    const auto make = [connected](const char* type) {
        ClassBasePtr object = createAnalysisObject(connected ? 0 : 2, type, "optimiser");
        // Known to the link by name, so that replies naming it find this object.
        if (object && connected)
            ZoralProxy::instance()->registerObject(object->name(), object);
        return object;
    };
    if (!m_optimiser)
        m_optimiser = make("optimisation_manager");
    auto* manager = dynamic_cast<GeneratedObject*>(m_optimiser.get());
    MemberValue* variables = manager ? manager->member("variables") : nullptr;
    if (variables && !variables->reference)
        variables->reference = make("optimisation_variables");
    if (connected)
        updateAnalysisModule(*ZoralProxy::instance());
    emit changed();
    attachOptimisationModels();
}

void HornProject::attachOptimisationModels()
{
    m_variableModel->setVariables(m_optimiser);
    m_opatabModel->setSourceModel(m_variableModel);
    attachGoalModels();
}

editing::OptimisationVariables* HornProject::optimisationVariables() const
{
    return m_variableModel->variables() ? m_variableModel : nullptr;
}

// ---- end optimisation variables (v36) -----------------------------------------------------------------

void HornProject::cleanChanged(bool clean) { emit modified(!clean); }

void HornProject::undoStackModified() { emit changed(); }

}  // namespace zoral::app
