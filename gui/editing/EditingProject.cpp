// EditingProject.cpp — the project's objects sent to the analysis program after an edit.
#include "EditingProject.h"

#include "ZoralProxy.h"

void zoral::editing::sendProjectToAnalysis(EditingProject& project)
{
    if (ZoralProxy::exists())
        project.updateAnalysisModule(*ZoralProxy::instance());
}

void zoral::editing::dropTwins(const ClassBasePtr& object)
{
    if (object && ZoralProxy::exists())
        object->deleteInBackground();
}

void zoral::editing::bringBackTwins(const ClassBasePtr& object)
{
    if (!object || !ZoralProxy::exists())
        return;
    object->recreateInBackground();
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    proxy->registerObject(object->name(), object);
    for (const ClassBasePtr& o : object->allReferences())
        proxy->registerObject(o->name(), o);
}
