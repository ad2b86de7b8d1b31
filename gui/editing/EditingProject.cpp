// EditingProject.cpp — the live projects, so that a module can find the project of its horn; the
// project's objects sent to the analysis program after an edit.
#include "EditingProject.h"

#include "Horn.h"
#include "ZoralProxy.h"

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

EditingProject::EditingProject() { liveProjects().push_back(this); }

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
