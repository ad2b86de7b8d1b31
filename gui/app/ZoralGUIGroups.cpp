// ZoralGUIGroups.cpp — opening and closing groups of the 2D view from the main window.
#include "HornWidgetGL.h"
#include "ZoralGUI.h"

#include <QAction>

namespace zoral::app {

void ZoralGUI::connectGroupActions()
{
    connect(m_form.action("actionOpen"), &QAction::triggered, this, &ZoralGUI::groupOpen);
    connect(m_form.action("actionClose"), &QAction::triggered, this, &ZoralGUI::groupClose);
    connect(m_hornView, &HornWidgetGL::selectionChanged, this, &ZoralGUI::updateGroupActions);
    // The connection above acts only on later selection changes, so the starting states are set
    // here.
    updateGroupActions();
}

void ZoralGUI::groupOpen()
{
    m_hornView->onOpen();
    m_hornView->update();
    // The states are recomputed here without relying on onOpen to emit selectionChanged.
    updateGroupActions();
}

void ZoralGUI::groupClose()
{
    m_hornView->onClose();
    m_hornView->update();
    updateGroupActions();
}

void ZoralGUI::updateGroupActions()
{
    // With no view or no target both actions are disabled; a target that can open but not close
    // enables only actionOpen.
    const TObjectPtr target = m_hornView ? m_hornView->groupTarget() : nullptr;
    m_form.action("actionOpen")->setEnabled(target && target->canOpen());
    m_form.action("actionClose")->setEnabled(target && target->canClose());
}

}  // namespace zoral::app
