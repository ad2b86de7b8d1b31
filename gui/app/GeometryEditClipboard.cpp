// GeometryEditClipboard.cpp — Copy, Paste and Delete of the Edit menu. In the geometry they copy the
// 2D view's selection to the system clipboard as XML, paste it back as new objects and remove it by
// undo commands. Their keys belong to the 2D view alone, so that a plot window of the results area
// keeps Ctrl+C, Ctrl+V and Delete for its curves; the menu entries reach that window too while it
// holds the keyboard focus.
#include "BoundedXml.h"
#include "ExteriorCommands.h"
#include "GeometryEditController.h"
#include "GeometryPageController.h"
#include "Horn.h"
#include "HornDesigner.h"
#include "HornExteriorLinear.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "MirrorAccess.h"
#include "MoveCommands.h"
#include "ObjectFactory.h"
#include "SectionCommands.h"
#include "SubreflectorCommands.h"
#include "Subreflectors.h"
#include "TError.h"
#include "UndoMenu.h"
#include "UserDialogs.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QDomNodeList>
#include <QMimeData>
#include <QUndoStack>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {

namespace {

const QString kClipboardFormat = QStringLiteral("KAVRO/zoral_serialized");
const QString kDocumentName = QStringLiteral("serialized_zoral");

// The plot window that holds the keyboard focus (the focus widget or one of its parents), if any.
QWidget* focusedPlotWindow() { return plotWindowAround(QApplication::focusWidget()); }

// Hands an Edit entry to the focused plot window's own action; false when no plot window has the
// focus.
bool forwardToPlotWindow(const char* slot)
{
    QWidget* window = focusedPlotWindow();
    return window && QMetaObject::invokeMethod(window, slot);
}

bool isExteriorObject(const ClassBasePtr& object) { return object && object->type() == "piecewise_linear_exterior"; }

// Whether a copy brings more than an outer wall, read from its text alone (no object is made).
bool holdsSections(const QDomDocument& document)
{
    const QDomNodeList elements = document.documentElement().elementsByTagName("object");
    for (int e = 0; e < elements.size(); ++e)
        if (elements.at(e).toElement().attribute("type") != "piecewise_linear_exterior")
            return true;
    return false;
}

// What a paste made: the sections for the horn and the wall for its outside.
struct PastedObjects {
    QList<ClassBasePtr> sections;
    ClassBasePtr exterior;
};

// Makes the copied objects (in the GUI and in zoral-analysis). An outer wall is no section: it takes
// the place of the horn's wall. A whole horn (the closed horn was copied) brings its sections and its
// wall.
PastedObjects pasteObjects(ZoralProxy& proxy, const QDomDocument& document)
{
    PastedObjects out;
    for (const ClassBasePtr& object : proxy.objectsFromXml(document.documentElement())) {
        if (isExteriorObject(object)) {
            out.exterior = object;
        } else if (object->type() == "combined_horn_section") {
            for (const ClassBasePtr& section : *geometry::members::member(object, "horn_sections").references)
                if (section)
                    out.sections.append(section);
            if (const ClassBasePtr wall = geometry::members::referenceOf(object, "horn_exterior"))
                out.exterior = wall;
        } else {
            out.sections.append(object);
        }
    }
    return out;
}

// The pasted sections in one combined section, as they go into the horn.
ClassBasePtr pastedSections(const PastedObjects& pasted)
{
    const ClassBasePtr combined = createAnalysisObjectAs("combined_horn_section", "pasted_sections");
    if (combined)
        for (const ClassBasePtr& section : pasted.sections)
            geometry::members::member(combined, "horn_sections").references->push_back(section);
    return combined;
}

}  // namespace

void GeometryEditController::connectClipboardActions()
{
    const std::pair<ActionId, void (GeometryEditController::*)()> entries[] = {
        {ActionId::Copy, &GeometryEditController::editCopy},
        {ActionId::Paste, &GeometryEditController::editPaste},
        {ActionId::Delete, &GeometryEditController::editDelete},
    };
    for (const auto& [id, slot] : entries) {
        QAction* action = m_shell.form().action(id);
        m_shell.form().connectAction(id, this, slot);
        // As window shortcuts these keys would be taken from every widget of the main window, the
        // plot windows and the text fields among them; they fire in the 2D view and its rulers only.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_page.designer()->addAction(action);
    }
}

void GeometryEditController::editCopy()
{
    if (forwardToPlotWindow("action_curves_Copy") || !m_shell.proxy())
        return;
    QList<ClassBasePtr> objects;
    for (const TObjectPtr& node : m_page.hornView()->selection())
        if (const ClassBasePtr object = node ? node->object() : nullptr)
            objects.append(object);
    if (objects.isEmpty())
        return;
    QDomDocument document(kDocumentName);
    QDomElement root = document.createElement(kDocumentName);
    document.appendChild(root);
    m_shell.proxy()->objectsToXml(root, objects);
    auto* data = new QMimeData;
    data->setData(kClipboardFormat, document.toByteArray(1));
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void GeometryEditController::editPaste()
{
    if (forwardToPlotWindow("action_curves_Paste") || !m_project || !m_shell.proxy())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasFormat(kClipboardFormat))
        return;
    QDomDocument document;
    if (const BoundedRead read = readBoundedXml(document, data->data(kClipboardFormat), kClipboardXmlMaxBytes); !read) {
        ask(m_shell.mainWindow(),
            {QMessageBox::Warning, "ZORAL",
             QObject::tr("Nothing was pasted: the clipboard's geometry (%1) is %2.").arg(kClipboardFormat, read.reason),
             QMessageBox::Ok, QMessageBox::Ok});
        return;
    }
    // Sections for a horn that has some wait for the user's click, and so do their objects: until
    // then the paste is only the copied text, which a cancelled paste drops.
    const std::shared_ptr<Horn> horn = m_project->horn();
    if (horn && horn->moduleCount() > 0 && holdsSections(document)) {
        startPlacement(
            [this, document](const HornPtr& target, int index) { return placePaste(document, target, index); });
        return;
    }
    pasteNow(document);
}

void GeometryEditController::pasteNow(const QDomDocument& document)
{
    try {
        const PastedObjects pasted = pasteObjects(*m_shell.proxy(), document);
        // A whole horn with its wall is one step for the user, checked as one.
        editing::GeometryStep step(*m_project, OutlineFault::Told);
        if (!pasted.sections.isEmpty() && pasted.exterior)
            step.open(tr("Create horn"));
        // The sections first: into a project without a horn they bring the horn the wall needs.
        if (!pasted.sections.isEmpty())
            insertGeometry(pastedSections(pasted), false);
        if (pasted.exterior)
            addExteriorObject(pasted.exterior);
    } catch (const TError& e) {
        ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", e.message, QMessageBox::Ok, QMessageBox::Ok});
    }
}

QUndoCommand* GeometryEditController::placePaste(const QDomDocument& document, const HornPtr& horn, int index)
{
    if (!m_project || !m_shell.proxy() || m_project->horn() != horn)
        return nullptr;
    try {
        const PastedObjects pasted = pasteObjects(*m_shell.proxy(), document);
        QUndoCommand* insert = nullptr;
        if (!pasted.sections.isEmpty()) {
            const ClassBasePtr combined = pastedSections(pasted);
            insert = combined ? editing::CommandInsertRemoveSection::createInsert(index, false, m_project, combined)
                              : nullptr;
            if (!insert)  // refused: the objects go with their mirrors, and their twins with them
                return nullptr;
        }
        // The copied wall replaces the horn's in the same step as the sections, after them.
        if (pasted.exterior)
            if (QUndoCommand* wall = exteriorReplacement(pasted.exterior)) {
                m_placedExterior = pasted.exterior;
                if (!insert)
                    return wall;
                CommandGroup* group = newCommandGroup(insert->text());
                group->addCommand(insert);
                group->addCommand(wall);
                return group;
            }
        return insert;
    } catch (const TError& e) {
        ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", e.message, QMessageBox::Ok, QMessageBox::Ok});
        return nullptr;
    }
}

QUndoCommand* GeometryEditController::exteriorReplacement(const ClassBasePtr& exterior)
{
    const std::shared_ptr<Horn> horn = m_project ? m_project->horn() : nullptr;
    if (!horn || !isExteriorObject(exterior))
        return nullptr;
    QUndoCommand* add = editing::CommandCreateRemoveExterior::createForObject(
        HornExteriorLinear::create(horn, exterior), m_project, horn);
    if (!horn->exterior()) {
        add->setText(tr("Import exterior"));
        return add;
    }
    QUndoCommand* remove = editing::CommandCreateRemoveExterior::createRemove(m_project, horn);
    if (!remove) {  // the user keeps the wall that optimisation variables work on
        delete add;
        return nullptr;
    }
    CommandGroup* group = newCommandGroup(tr("Import exterior"));
    group->addCommand(remove);
    group->addCommand(add);
    return group;
}

void GeometryEditController::addExteriorObject(const ClassBasePtr& exterior)
{
    QUndoCommand* step = exteriorReplacement(exterior);
    if (!step)
        return;
    m_project->pushGeometryCommand(step, OutlineFault::Told);
    if (m_shell.proxy())
        m_project->updateAnalysisModule(*m_shell.proxy());
    m_shell.hornChanged();
    m_page.geometryChanged();
}

void GeometryEditController::editDelete()
{
    if (forwardToPlotWindow("action_curves_Delete"))
        return;
    const std::shared_ptr<Horn> horn = m_project ? m_project->horn() : nullptr;
    const TObjectList selection = m_page.hornView()->selection();
    if (!horn || selection.empty()) {
        m_page.selectionChanged(TObjectPtr());
        return;
    }
    const auto removal = [&](const TObjectPtr& object) -> QUndoCommand* {
        if (object == horn->exterior())
            return editing::CommandCreateRemoveExterior::createRemove(m_project, horn);
        if (horn->subreflector() && object == horn->subreflector())
            return editing::CommandInsertRemoveSubreflector::createRemove(m_project);
        return editing::CommandInsertRemoveSection::createRemove(m_project, object);
    };
    m_page.hornView()->selectNone();
    try {
        // Parts taken out are kept, and a horn no run could take then is told, for the user to mend.
        if (selection.size() == 1) {
            m_project->pushGeometryCommand(removal(selection.front()), OutlineFault::Told);
        } else {
            // One step for the user. Each removal is built against the horn the removals before it
            // left (its neighbours, the mismatches at its joints), so it is built and done in turn;
            // one the user declines (optimisation variables) leaves that object in place.
            editing::GeometryStep step(*m_project, OutlineFault::Told);  // no step when the user keeps all
            for (const TObjectPtr& object : selection)
                if (QUndoCommand* command = removal(object)) {
                    step.open(tr("remove sections"));
                    m_project->pushCommand(command);
                }
        }
        if (m_shell.proxy())
            m_project->updateAnalysisModule(*m_shell.proxy());
    } catch (const TError& e) {
        ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", e.message, QMessageBox::Ok, QMessageBox::Ok});
    }
    m_shell.hornChanged();
    m_page.geometryChanged();
    m_page.selectionChanged(TObjectPtr());
}

}  // namespace zoral::app
