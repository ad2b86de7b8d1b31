// RevertedDesign.cpp — what a revert to a run's design keeps of the project.
#include "RevertedDesign.h"

#include "ZoralProxy.h"

using namespace zoral::link;

namespace zoral::analysis {

namespace {
// The objects a project is built from (HornProject::loadFromAnalysisModule): what they reference is
// the design.
constexpr const char* kDesignRoots[] = {"corrugated_horn_mode_matching", "combined_horn_section",
                                        "optimisation_manager"};
}  // namespace

// Takes the snapshot that both later calls compare against: the analyses' names go into m_names,
// the names the proxy lists after a refresh into m_objects. It has to be built before the run's
// object file is read; built afterwards, the run's own objects would count as the project's and
// dropRunObjects would delete none of them.
RevertedDesign::RevertedDesign(const std::vector<ClassBasePtr>& analyses, ZoralProxy& proxy) : m_names(analyses)
{
    proxy.refreshObjects();
    for (const auto& [name, type] : proxy.listedObjects())
        m_objects.insert(name);
}

QStringList RevertedDesign::dropRunObjects(ZoralProxy& proxy) const
{
    proxy.refreshObjects();
    const std::map<std::string, std::string> listed = proxy.listedObjects();
    // The union over all root objects: an object shared by two analyses stays as long as one of
    // them reaches it.
    QSet<QString> needed;
    for (const auto& [name, type] : listed)
        for (const char* root : kDesignRoots)
            if (type == root)
                needed.unite(proxy.referencesFromRecursive(QString::fromStdString(name)));
    QStringList dropped;
    for (const auto& [name, type] : listed)
        if (!m_objects.count(name) && !needed.contains(QString::fromStdString(name)))
            dropped << QString::fromStdString(name);
    for (const QString& name : dropped)
        proxy.deleteObject(name.toStdString());
    return dropped;
}

QStringList RevertedDesign::restoreOutputFiles(const std::vector<ClassBasePtr>& analyses, ZoralProxy& proxy) const
{
    // Starts with what restore gives back and gains the analyses the project did not hold, so one
    // writeObjects carries both groups.
    std::vector<ClassBasePtr> changed = m_names.restore(analyses);
    QStringList without;
    for (const ClassBasePtr& a : analyses) {
        if (!a || m_names.holds(a->name()))
            continue;
        clearOutputFiles(a);
        changed.push_back(a);
        without << QString::fromStdString(a->name());
    }
    if (!changed.empty())
        proxy.writeObjects(changed);
    return without;
}

}  // namespace zoral::analysis
