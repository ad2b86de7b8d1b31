// ExteriorCommands.h — attaching an outer wall to the horn and taking it away, as one undo step that
// also switches the exterior analysis of the project's mode-matching analyses.
#pragma once
#include "EditingProject.h"
#include "GeometryNode.h"

#include <QString>
#include <QUndoCommand>

namespace zoral::geometry {
class HornExteriorLinear;
}  // namespace zoral::geometry

namespace zoral::editing {

// A new piecewise-linear exterior object with its twin, snapped to the aperture; null for an empty
// name. The name is made unique by the analysis link.
link::ClassBasePtr createExteriorObject(const QString& name);

class CommandCreateRemoveExterior : public QUndoCommand {
public:
    // "Delete horn exterior": a step whose last child takes the horn's exterior away ("Remove
    // exterior"). Null when the user refused to lose the optimisation variables on the exterior.
    static QUndoCommand* createRemove(const EditingProjectPtr& project, const geometry::TObjectPtr& horn);
    // "Create exterior": a straight wall at 1.5 times the interior's largest radius from the
    // aperture plane back over the interior's length, in the default length unit.
    static CommandCreateRemoveExterior* createAdd(const EditingProjectPtr& project, const geometry::TObjectPtr& horn);
    // "Create exterior" for the project's horn: an exterior without nodes, its first point at the
    // aperture, for the user to draw.
    static CommandCreateRemoveExterior* createForProject(const EditingProjectPtr& project);
    // Attaches an exterior made by the caller (an imported one); no text.
    static CommandCreateRemoveExterior* createForObject(const std::shared_ptr<geometry::HornExteriorLinear>& exterior,
                                                        const EditingProjectPtr& project,
                                                        const geometry::TObjectPtr& horn);

    void redo() override;
    void undo() override;

    // The exterior the command attaches or took away; null before a removal's first redo.
    std::shared_ptr<geometry::HornExteriorLinear> exterior() const { return m_exterior; }

private:
    CommandCreateRemoveExterior(geometry::TObjectPtr horn, const EditingProjectPtr& project, bool create,
                                QUndoCommand* parent = nullptr);
    void buildDefaultExterior();
    void buildDrawnExterior();
    link::ClassBasePtr newExteriorObject() const;  // "<horn object>_exterior" in the default length unit
    void attach();
    void detach();
    // Exterior analysis on (attach: only for a fundamental-mode excitation, which is also what an
    // analysis without an excitation runs) or off, in every
    // mode-matching analysis of the horn; the settings it found are kept for undo.
    void switchExteriorAnalysis(bool attached);
    void restoreExteriorAnalysis();
    void refresh() const;

    geometry::TObjectPtr m_horn;
    std::shared_ptr<geometry::HornExteriorLinear> m_exterior;
    std::weak_ptr<EditingProject> m_project;
    bool m_create;
    std::vector<std::pair<link::ClassBasePtr, QString>> m_savedAnalysis;  // each analysis's setting before redo
};

}  // namespace zoral::editing
