// EditingProject.cpp — every live project is listed, so that a module can find the project of its horn.
#include "EditingProject.h"

#include <algorithm>
#include <vector>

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

}  // namespace zoral::editing
