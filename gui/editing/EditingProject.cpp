// EditingProject.cpp — the live projects, so that a module can find the project of its horn; the
// project's objects sent to the analysis program after an edit; the checked steps of the horn's
// build.
#include "EditingProject.h"

#include "Horn.h"
#include "MeshCheck.h"
#include "ZoralProxy.h"

#include <QUndoStack>

#include <algorithm>

using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

namespace {
std::vector<EditingProject*>& liveProjects()
{
    static std::vector<EditingProject*> projects;
    return projects;
}
}  // namespace

EditingProject::EditingProject()
{
    liveProjects().push_back(this);
    // The outline checks of a horn take the runs its project's analyses make of it.
    geometry::setRunMeshSource([](const Horn& horn) {
        const EditingProject* project = EditingProject::of(horn);
        return project ? geometry::runMeshes(project->analysisObjects(), horn.object())
                       : std::vector<geometry::RunMesh>{};
    });
}

EditingProject::~EditingProject()
{
    auto& all = liveProjects();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

EditingProject* EditingProject::of(const TObject& node)
{
    const TObjectPtr root = node.root();
    const TObject* top = root ? root.get() : &node;
    for (EditingProject* p : liveProjects())
        if (const std::shared_ptr<Horn> h = p->horn(); h && h.get() == top)
            return p;
    return nullptr;
}

ClassBasePtr EditingProject::hornObject() const
{
    const std::shared_ptr<Horn> h = horn();
    return h ? h->object() : nullptr;
}

void EditingProject::updateAnalysisModule(ZoralProxy& proxy)
{
    std::vector<ClassBasePtr> objects = analysisObjects();
    if (const ClassBasePtr h = hornObject())
        objects.insert(objects.begin(), h);
    proxy.writeObjects(std::move(objects));
}

bool EditingProject::pushGeometryCommand(QUndoCommand* command, views::OutlineFault fault)
{
    if (!command)
        return true;
    GeometryStep step(*this, fault);
    undoStack()->push(command);
    return step.finish();
}

GeometryStep::GeometryStep(EditingProject& project, views::OutlineFault fault) : m_stack(project.undoStack())
{
    // The horn after the step is the project's, whichever it holds then.
    m_check.emplace(m_stack, views::HornNow([&project] { return project.horn(); }), fault);
}

GeometryStep::~GeometryStep()
{
    if (m_finished)
        return;
    if (std::uncaught_exceptions() > m_exceptions) {
        closeMacro();  // the failure is reported where it is caught; the history stays usable
        return;
    }
    finish();
}

void GeometryStep::open(const QString& text)
{
    if (m_open || m_finished)
        return;
    m_stack->beginMacro(text);
    m_open = true;
}

void GeometryStep::closeMacro()
{
    if (m_open)
        m_stack->endMacro();
    m_open = false;
}

bool GeometryStep::finish()
{
    if (m_finished)
        return true;
    m_finished = true;
    closeMacro();
    return m_check->finish();
}

void sendProjectToAnalysis(EditingProject& project)
{
    if (ZoralProxy::exists())
        project.updateAnalysisModule(*ZoralProxy::instance());
}

void dropTwins(const ClassBasePtr& object)
{
    if (object && ZoralProxy::exists())
        object->deleteInBackground();
}

void bringBackTwins(const ClassBasePtr& object)
{
    if (!object || !ZoralProxy::exists())
        return;
    object->recreateInBackground();
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    proxy->registerObject(object->name(), object);
    for (const ClassBasePtr& o : object->allReferences())
        proxy->registerObject(o->name(), o);
}

}  // namespace zoral::editing
