// GeometryEditImport.cpp — the Geometry page's import of a horn or section from a project or object
// file, the import of a legacy horn input file, and the context action that converts a corrugated
// section to a corrugation list.
#include "AppInfo.h"
#include "CorrugationListConversion.h"
#include "ExportFileName.h"
#include "GeometryEditController.h"
#include "GeometryImporter.h"
#include "GeometryPageController.h"
#include "Horn.h"
#include "HornModuleCorrugationList.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "MirrorAccess.h"
#include "NumberText.h"
#include "SectionCommands.h"
#include "TError.h"
#include "UserDialogs.h"
#include "UserMessage.h"
#include "ZoralGUI.h"
#include "ZoralProxy.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::editing;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {

namespace {

// The end radii of the corrugation lists among a combined section's sections, row by row, in the
// list's length unit: what radius matching may change.
struct ListRadii {
    ClassBasePtr list;
    std::vector<std::array<double, 3>> rows;  // a1, a1s, a2
};

std::vector<ListRadii> listRadii(const ClassBasePtr& sections)
{
    std::vector<ListRadii> out;
    if (!sections)
        return out;
    for (const ClassBasePtr& section : *geometry::members::member(sections, "horn_sections").references) {
        if (!section || section->type() != "corrugation_list")
            continue;
        ListRadii radii{section, {}};
        for (const auto& row : geometry::members::rows9Of(section, "corrugations"))
            radii.rows.push_back({row[HornModuleCorrugationList::A1].value(),
                                  row[HornModuleCorrugationList::A1S].value(),
                                  row[HornModuleCorrugationList::A2].value()});
        out.push_back(std::move(radii));
    }
    return out;
}

// What radius matching changed in the imported file's rows, one line per radius ("row 2, a2: from
// 26 mm to 25 mm"); empty when it changed nothing.
QString matchingNote(const QString& file, const std::vector<ListRadii>& before)
{
    static const char* const kColumns[] = {"a1", "a1s", "a2"};
    QStringList lines;
    for (const ListRadii& radii : before) {
        const QString unit = geometry::members::itemText(radii.list, "length_unit");
        const auto& rows = geometry::members::rows9Of(radii.list, "corrugations");
        for (std::size_t r = 0; r < radii.rows.size() && r < rows.size(); ++r) {
            const double now[] = {rows[r][HornModuleCorrugationList::A1].value(),
                                  rows[r][HornModuleCorrugationList::A1S].value(),
                                  rows[r][HornModuleCorrugationList::A2].value()};
            for (std::size_t c = 0; c < 3; ++c)
                if (now[c] != radii.rows[r][c])
                    lines << QObject::tr("row %1, %2: from %3 %5 to %4 %5")
                                 .arg(r + 1)
                                 .arg(kColumns[c])
                                 .arg(kavro::shortestNumberText(radii.rows[r][c]), kavro::shortestNumberText(now[c]),
                                      unit);
        }
    }
    if (lines.isEmpty())
        return {};
    return QObject::tr(
               "The sections of %1 were fitted to the radii of their neighbours in the horn. These radii "
               "of the file changed:\n")
               .arg(QDir::toNativeSeparators(file)) +
           lines.join("\n");
}

// The section kinds whose interior the analysis program can mesh into a list.
bool convertibleToCorrugationList(const TObjectPtr& node)
{
    const auto module = std::dynamic_pointer_cast<HornModule>(node);
    if (!module || !module->object() || !std::dynamic_pointer_cast<Horn>(module->parent()))
        return false;
    static const QStringList types = {"single_depth_corrugated_section", "dual_depth_corrugated_section",
                                      "single_depth_mode_converter", "simple_axial_corrugated_section"};
    return types.contains(QString::fromStdString(module->object()->type()));
}
}  // namespace

void GeometryEditController::importGeometry()
{
    if (!m_project || !m_shell.proxy())
        return;
    const QString file = chooseFile(FileDialogKind::Open, tr("Choose a file"), importFolder(),
                                    tr("ZORAL Project (*.zoral);;ZORAL Geometry (*.kob)"));
    if (file.isEmpty())
        return;
    try {
        m_project->updateAnalysisModule(*m_shell.proxy());
        ZoralGeometryImporter importer(
            file, [this](const ClassBasePtr& horn, bool insertFlag) { insertGeometry(horn, insertFlag); },
            m_shell.proxy(), m_shell.mainWindow());
    } catch (const TError& e) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
    }
}

void GeometryEditController::importZoral()
{
    if (!m_project)
        return;
    const QString file = chooseFile(FileDialogKind::Open, tr("Choose a file"), importFolder(), tr("Input (*.inp)"));
    if (file.isEmpty())
        return;
    insertLegacyGeometry(file);
    m_importFolder = QFileInfo(file).absolutePath();
    QSettings().setValue(key::currentPath, m_importFolder);
}

QString GeometryEditController::importFolder() const
{
    // The folder a File > Open last looked at is no guide to what this project imports: an import
    // first looks beside the project.
    return firstExistingFolder({m_importFolder, projectFolderOf(m_project ? m_project->fileName() : QString()),
                                QSettings().value(key::currentPath).toString()});
}

void GeometryEditController::insertLegacyGeometry(const QString& file)
{
    if (!m_project)
        return;
    try {
        // Every row is checked before anything changes: a file zoral-analysis would refuse leaves the
        // horn, the analysis program and the object file as they were.
        HornModuleCorrugationList::checkHornFile(file);
        const std::shared_ptr<Horn> horn = m_project->horn();
        if (horn && horn->moduleCount() > 0) {
            startPlacement(
                [this, file](const HornPtr& target, int index) { return placeLegacyGeometry(file, target, index); });
            return;
        }
        const ClassBasePtr sections = HornModuleCorrugationList::importHornFile(file);
        const std::vector<ListRadii> radii = listRadii(sections);
        insertGeometry(sections, true);
        showPlacedNote(matchingNote(file, radii));
    } catch (const TParseError& e) {
        reportLegacyImport(file, e, true);
    } catch (const TError& e) {
        reportLegacyImport(file, e, false);
    }
}

QUndoCommand* GeometryEditController::placeLegacyGeometry(const QString& file, const HornPtr& horn, int index)
{
    if (!m_project || m_project->horn() != horn)
        return nullptr;
    try {
        // Read again: the file may have changed since it was chosen, and is checked again.
        const ClassBasePtr sections = HornModuleCorrugationList::importHornFile(file);
        const std::vector<ListRadii> radii = listRadii(sections);
        QUndoCommand* insert = CommandInsertRemoveSection::createInsert(index, true, m_project, sections);
        // The user is told once the sections are in.
        if (insert)
            m_placedNote = matchingNote(file, radii);
        return insert;
    } catch (const TParseError& e) {
        reportLegacyImport(file, e, true);
    } catch (const TError& e) {
        reportLegacyImport(file, e, false);
    }
    return nullptr;
}

void GeometryEditController::showPlacedNote(const QString& note)
{
    if (!note.isEmpty())
        ask(m_shell.mainWindow(), {QMessageBox::Information, "ZORAL designer", note, QMessageBox::Ok, QMessageBox::Ok});
}

void GeometryEditController::reportLegacyImport(const QString& file, const TError& error, bool parseError)
{
    if (parseError)
        ask(m_shell.mainWindow(),
            {QMessageBox::Warning, "ZORAL designer",
             tr("Failed to read file: ") + file + tr("\nThe file appears to be corrupted\n") + error.message,
             QMessageBox::Ok, QMessageBox::Ok});
    else  // a file that is gone or unreadable, or a failure of the analysis program
        ask(m_shell.mainWindow(), {QMessageBox::Warning, "ZORAL", error.message, QMessageBox::Ok, QMessageBox::Ok});
}

void GeometryEditController::addCorrugationListActions(const TObjectPtr& node, QActionGroup* group)
{
    if (!convertibleToCorrugationList(node))
        return;
    // The section's own entries (this one and its profile's) stand apart after a separator.
    auto* separator = new QAction(group);
    separator->setSeparator(true);
    group->addAction(separator);
    QAction* action = group->addAction(tr("Convert to corrugation list"));
    action->setObjectName("convertToCorrugationList");
    // The view pushes the command it returns on the project's history.
    const ActionCallback convert = [this](const TObjectPtr& picked, const kavro::UnnnnPoint&) -> QUndoCommand* {
        const auto section = std::dynamic_pointer_cast<HornModule>(picked);
        if (!m_project || !m_shell.proxy() || !section)
            return nullptr;
        return CommandConvertToMesh::create(*m_project, section, *m_shell.proxy());
    };
    action->setData(QVariant::fromValue(convert));
}

}  // namespace zoral::app
