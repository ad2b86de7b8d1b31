// AdjustRadiusCommand.h — "match radius": a radius mismatch removed by moving the joint of one of the
// two sections beside it to the other's radius (direction 1 moves the input of the section after,
// direction 2 the output of the section before).
#pragma once
#include "EditingProject.h"

#include <QUndoCommand>

#include <memory>

namespace zoral::views {
class CommandMove2;
}  // namespace zoral::views

namespace zoral::editing {

class CommandAdjustRadius : public QUndoCommand {
public:
    static CommandAdjustRadius* create(const EditingProjectPtr& project, const geometry::HornModulePtr& mismatch,
                                       int direction);
    ~CommandAdjustRadius() override;
    void redo() override;
    void undo() override;
    int position() const { return m_position; }
    kavro::UnnnnPoint oldPoint() const { return m_oldPoint; }
    kavro::UnnnnPoint newPoint() const { return m_newPoint; }

private:
    CommandAdjustRadius();
    geometry::HornModulePtr m_mismatch;
    EditingProjectWeak m_project;
    int m_position = -1, m_direction = 1;
    std::unique_ptr<views::CommandMove2> m_move;
    kavro::UnnnnPoint m_oldPoint, m_newPoint;
    geometry::HornModulePtr m_before, m_after;
};

}  // namespace zoral::editing
