// CorrugationListConversion.cpp — the mesh request, the list built from it and the swap of modules.
#include "CorrugationListConversion.h"

#include "ChannelCom.h"
#include "EditingProject.h"
#include "GeometryFactory.h"
#include "Horn.h"
#include "MirrorAccess.h"
#include "TError.h"
#include "UserMessage.h"
#include "VariableGuard.h"
#include "ZoralProxy.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>
#include <cstring>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

using zoral::editing::EditingProject;

namespace zoral::editing {

// Replaces a horn section by a corrugation list made from the analysis program's mesh of it.
// create does the preparation: it guards the section's variables, brings the analysis program up
// to date, requests the mesh, parses the reply and fills a new list object, leaving the horn's
// modules in place. The exchange itself happens in swap, which redo and undo call with the two
// modules in opposite roles. The command holds both modules, so the one out of the horn stays
// available for the next swap.
static_assert(sizeof(double) == 8, "the mesh reply holds 8-byte doubles");

bool parseMeshReply(const std::vector<char>& reply, std::vector<MeshModule>& modules, QString* error)
{
    modules.clear();
    // The channel hands replies over with a zero byte appended.
    const std::size_t bytes = reply.empty() ? 0 : reply.size() - 1;
    if (bytes < 8) {
        if (error)
            *error = QString("The mesh reply holds %1 bytes, too few for its module count.").arg(bytes);
        return false;
    }
    double count = 0;
    std::memcpy(&count, reply.data(), 8);
    const std::size_t room = (bytes - 8) / 80;
    // Written as a negation because comparisons with NaN are false; 0, 0.5 and negative counts
    // also leave here with an empty list and success.
    if (!(count >= 1))  // also a count that is no number
        return true;
    // Checked before the cast below, since converting a double too large for size_t is undefined.
    // With room for 1 module a count of 2 is refused, while 1.5 passes and is cut to 1. Bytes
    // beyond the announced modules are ignored.
    if (count >= static_cast<double>(room) + 1) {
        if (error)
            *error = QString("The mesh reply announces %1 modules but holds %2 bytes, room for %3.")
                         .arg(count, 0, 'g', 17)
                         .arg(bytes)
                         .arg(room);
        return false;
    }
    const auto n = static_cast<std::size_t>(count);
    modules.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(modules[i].data(), reply.data() + 8 + 80 * i, 80);
    return true;
}

zoral::link::ClassBasePtr createCorrugationListObject(const QString& name)
{
    const zoral::link::ClassBasePtr list = GeometryFactory::createAnalysisObject("corrugation_list", name);
    if (list)
        zoral::geometry::members::unitOf(list, "conductivity") = kavro::Unit("S/m", 33000000.0);
    return list;
}

void CorrugationRowVector::appendDefault(const zoral::link::ClassBasePtr& list)
{
    zoral::geometry::members::rows9Of(list, "corrugations").push_back({});
}

namespace {
QString translated(const char* text) { return QCoreApplication::translate("CommandConvertToMesh", text); }
}  // namespace

QUndoCommand* CommandConvertToMesh::create(EditingProject& project, const HornModulePtr& section,
                                           zoral::link::ZoralProxy& proxy)
{
    const std::shared_ptr<Horn> horn = project.horn();
    if (!horn || !section || !section->object() || horn->indexOf(section) < 0)
        return nullptr;
    // Owns the whole step until the release at the end, so an early return or a caught error also
    // deletes the command hung under it.
    std::unique_ptr<QUndoCommand> composite(
        zoral::editing::newCompositeCommand(translated("Convert section to corrugation list")));
    // The variables on the section and its profile go in the same step, when the user agrees.
    if (!zoral::editing::guardObject(&project, composite.get(), section->object()))
        return nullptr;
    // Made after guardObject, so it follows whatever that call added to the composite;
    // QUndoCommand by default redoes children in order and undoes them in reverse.
    auto* command = new CommandConvertToMesh(project, section, composite.get());
    command->setText("Convert section to corrugation list.");

    const QString unit = QSettings().value("Model/defaultlengthunit", "mm").toString();
    const QString name = QString::fromStdString(section->object()->name());
    const std::string request =
        "command object " + name.toStdString() + " get_horn_section_mesh ( unit:" + unit.toStdString() + " )";
    std::vector<MeshModule> modules;
    try {
        // Both calls come before the request so that the mesh is taken from the section as it now
        // stands in the project.
        project.updateAnalysisModule(proxy);
        proxy.refreshObjects();
        // Without a channel the reply is empty, which parseMeshReply refuses, so this case reaches
        // the user through the same warning.
        const std::vector<char> reply = proxy.channel() ? proxy.channel()->request(request) : std::vector<char>();
        QString error;
        if (!parseMeshReply(reply, modules, &error))
            throw TError(error);
        const zoral::link::ClassBasePtr list = createCorrugationListObject(name + "mesh");
        if (!list)
            return nullptr;
        // Must be the unit named in the request, as the lengths in the rows are bare numbers in
        // that unit.
        zoral::geometry::members::member(list, "length_unit").item.setCurrent(unit);
        for (const MeshModule& m : modules) {
            CorrugationRowVector::appendDefault(list);
            auto& row = zoral::geometry::members::rows9Of(list, "corrugations").back();
            for (std::size_t k = 0; k < 9; ++k)
                row[k].assign(m[k]);
            // The list has one conductivity but the mesh gives one per module: each pass
            // overwrites it and the last module's value stays. With no modules the default
            // remains.
            zoral::geometry::members::unitOf(list, "conductivity") = kavro::Unit("S/m", m[9]);
        }
        command->m_newModule = GeometryFactory::createModuleForObject(horn, list);
        if (!command->m_newModule)
            throw TError("No corrugation-list section could be made of the mesh.");
    } catch (const TError& e) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
        return nullptr;
    }
    return composite.release();
}

// The project is kept as a plain pointer and must outlive the command.
CommandConvertToMesh::CommandConvertToMesh(EditingProject& project, HornModulePtr oldModule, QUndoCommand* parent)
    : QUndoCommand(parent), m_project(&project), m_oldModule(std::move(oldModule))
{
}

void CommandConvertToMesh::swap(const HornModulePtr& out, const HornModulePtr& in)
{
    const std::shared_ptr<Horn> horn = m_project->horn();
    if (!horn || !out || !in)
        return;
    // The index is taken before the removal: with out at 2, the later modules move down by one and
    // the insertion at 2 moves them up again.
    const int index = horn->indexOf(out);
    if (index < 0)
        return;
    horn->removeModule(out, true);
    horn->insertModule(in, index, true);
    horn->layoutModules();
    horn->notifyParent();
    // The incoming objects exist and the horn names them before the outgoing twins go, so the
    // analysis program never holds a horn with an undefined section.
    zoral::editing::bringBackTwins(in->object());
    zoral::editing::sendProjectToAnalysis(*m_project);
    zoral::editing::dropTwins(out->object());
}

void CommandConvertToMesh::redo() { swap(m_oldModule, m_newModule); }

void CommandConvertToMesh::undo() { swap(m_newModule, m_oldModule); }

}  // namespace zoral::editing
