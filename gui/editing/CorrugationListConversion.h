// CorrugationListConversion.h — a section of the horn replaced by the corrugation list that the
// analysis program's mesh of it gives: one row per mesh module, undoable as one step.
#pragma once
#include "HornModule.h"

#include <QUndoCommand>

#include <array>
#include <memory>
#include <vector>

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::editing {

class EditingProject;

// One module of the analysis program's interior mesh: a1, a1s, a2, d, del1, del2 (in the unit the
// request named), eps1..eps3, and the wall conductivity in S/m.
using MeshModule = std::array<double, 10>;

// The modules of a "get_horn_section_mesh" reply (8 bytes count, then 80 bytes per module, native
// doubles). A count below 1 gives no modules. False, with the reason in *error, when the reply is
// shorter than its count says.
bool parseMeshReply(const std::vector<char>& reply, std::vector<MeshModule>& modules, QString* error);

// A new corrugation_list mirror object with its twin, named after name (made unique), with the
// default wall conductivity; null for an empty name.
zoral::link::ClassBasePtr createCorrugationListObject(const QString& name);

namespace CorrugationRowVector {
// Appends one row of nine unlimited zeros to a list's "corrugations".
void appendDefault(const zoral::link::ClassBasePtr& list);
}  // namespace CorrugationRowVector

class CommandConvertToMesh : public QUndoCommand {
public:
    // The undo step that puts a corrugation list in place of section, or null when the section is
    // not in the project's horn or the mesh could not be had (the user was told why).
    static QUndoCommand* create(zoral::editing::EditingProject& project, const zoral::geometry::HornModulePtr& section,
                                zoral::link::ZoralProxy& proxy);

    CommandConvertToMesh(zoral::editing::EditingProject& project, zoral::geometry::HornModulePtr oldModule,
                         QUndoCommand* parent);
    void redo() override;
    void undo() override;
    zoral::geometry::HornModulePtr newModule() const { return m_newModule; }

private:
    void swap(const zoral::geometry::HornModulePtr& out, const zoral::geometry::HornModulePtr& in);
    zoral::editing::EditingProject* m_project;
    zoral::geometry::HornModulePtr m_oldModule, m_newModule;
};

}  // namespace zoral::editing
