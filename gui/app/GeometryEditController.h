// GeometryEditController.h — the edits of the Geometry page: new sections (the five section
// dialogs, a step and a waveguide sized from the design frequency, the horn wizard's horn), the
// 2D view's insert mode and context actions, the exterior wall and the subreflector, Copy, Paste
// and Delete, and the geometry, legacy horn and corrugation-list imports.
#pragma once
#include "GeometryNode.h"

#include "InsertCommands.h"

#include <QObject>

#include <memory>

namespace zoral::geometry {
class Horn;
}  // namespace zoral::geometry
namespace zoral::values {
class TError;
}  // namespace zoral::values
class QAction;
class QActionGroup;
class QDomDocument;

namespace zoral::app {

class GeometryPageController;
class HornProject;
class ZoralGUI;

// Lengths of a new step or waveguide in metres for a design frequency: a = the wavelength,
// b = 3a/(2 pi) the step's input radius, c = 2a tan(10 degrees) + b its output radius and the
// waveguide's radius.
struct StepSizes {
    double a, b, c;
};
StepSizes stepSizes(const kavro::Unit& designFrequency);
// A new section_step or circular_waveguide_section of that name (none for an empty name), its walls
// of 3.3e7 S/m.
link::ClassBasePtr newSectionStep(const QString& name);
link::ClassBasePtr newCircularWaveguideSection(const QString& name);

class GeometryEditController : public QObject {
    Q_OBJECT
public:
    // Connects the wizard, section and import actions and the 2D view's insert mode and context
    // actions of sections and of sections that can become corrugation lists.
    GeometryEditController(ZoralGUI& shell, GeometryPageController& page);

    // The project the edits go to (none: they do nothing).
    void setProject(const std::shared_ptr<HornProject>& project);
    // The exterior, subreflector, clipboard and legacy horn import actions, connected once the
    // analysis program is there.
    void connectActions();

public slots:
    // Runs the horn wizard; its horn becomes the project's horn, or goes where the user clicks.
    void startWizard();
    // Sections (a combined horn section) go into the 2D view's insert mode, whose click says where
    // they go, when the horn has sections; otherwise they go into a first horn (the one the first
    // analysis works on, else the project's horn object, else a new one) in one undo step. Insert
    // mode ended without the click lets the sections go, with their objects in zoral-analysis.
    // insertFlag: the sections are fitted to their neighbours' radii.
    void insertGeometry(link::ClassBasePtr sections, bool insertFlag);
    // The 2D view's context actions of a picked section or mismatch (or one of its markers).
    void addSectionContextActions(const geometry::TObjectPtr& picked, QActionGroup* group);
    // Insert mode ended: back to selecting.
    void setTriggerSelectMode();

    // Asks for a project or object file and imports a horn or a section of it.
    void importGeometry();
    // Asks for a legacy horn input file (.inp) and inserts its corrugation list as for new sections.
    void importZoral();
    // Reads a legacy horn input file into a corrugation list and inserts it; a file that cannot be
    // read, or whose rows zoral-analysis would refuse, is reported in one message and changes
    // nothing. Into a horn with sections its objects are made only when the user places it.
    void insertLegacyGeometry(const QString& file);

    // The default exterior wall or subreflector, one drawn in the 2D view point by point, their
    // removal, and a subreflector read from a surface file.
    void addExterior();
    void createExterior();
    void removeExterior();
    void addSubreflector();
    void createSubreflector();
    void removeSubreflector();
    void importSubreflector();

    // Copy, paste and delete of the 2D view's selection. With the keyboard focus in a plot window
    // of the results area they act on that window's curves instead.
    // Copy puts the selected objects, with everything they refer to, on the clipboard as XML.
    void editCopy();
    // Recreates the copied objects under free names: sections are inserted as new sections are (a
    // copied horn brings its sections), an outer wall replaces the horn's. Into a horn with sections
    // nothing is made before the user clicks the joint: a paste left by Escape, another mode or
    // another action leaves the GUI and zoral-analysis as they were.
    void editPaste();
    // Removes the selected sections, exterior or subreflector in one undo step.
    void editDelete();
    // Makes the outer wall object the horn's exterior, the old one taken away in the same step.
    void addExteriorObject(const link::ClassBasePtr& exterior);
    // That step, not yet pushed; null when there is no horn or the user keeps the old wall.
    QUndoCommand* exteriorReplacement(const link::ClassBasePtr& exterior);

private:
    // A step or a waveguide sized from the design frequency (see stepSizes), inserted as above.
    void createSizedSection(bool step);
    // The five section dialogs' actions (their sections inserted as above, fitted to their
    // neighbours but for the mode converter, which keeps its own radii) and the 2D view's section
    // context actions.
    void connectSectionActions();
    // The context action "Convert to corrugation list" of a corrugated section of the horn.
    void addCorrugationListActions(const geometry::TObjectPtr& node, QActionGroup* group);
    // The exterior and subreflector actions, the 2D view's drawing modes, the horn's context
    // actions, the context actions of outlines drawn through points and of profiled sections, and
    // the profile type edit of a section's properties.
    void connectExteriorActions();
    // The closed horn's context menu: align its input or output to the origin, create or remove
    // its exterior (each one undo step).
    void addHornContextActions(const std::shared_ptr<geometry::Horn>& horn, QActionGroup* group);
    // Copy, Paste and Delete, whose keys belong to the 2D view and its rulers only.
    void connectClipboardActions();
    // The 2D view's insert mode for sections made by `placement` at the joint the user clicks.
    void startPlacement(views::InsertPlacement placement);
    // The pasted objects of the clipboard's document, made now: sections inserted at joint `index`
    // of the horn, with a copied wall replacing the horn's in the same command.
    QUndoCommand* placePaste(const QDomDocument& document, const geometry::HornPtr& horn, int index);
    // The objects of the clipboard's document made and put into the project at once.
    void pasteNow(const QDomDocument& document);
    // The legacy horn file's corrugation list made now and inserted at joint `index`.
    QUndoCommand* placeLegacyGeometry(const QString& file, const geometry::HornPtr& horn, int index);
    // The note of what radius matching changed in an imported file, when there is one.
    void showPlacedNote(const QString& note);
    // The message of a legacy horn file that is refused.
    void reportLegacyImport(const QString& file, const values::TError& error, bool parseError);
    // Where the import choosers open: the folder of the last legacy horn file chosen in this
    // session, else the saved project's own folder, else the folder the file dialogs last used.
    QString importFolder() const;

    ZoralGUI& m_shell;
    GeometryPageController& m_page;
    std::shared_ptr<HornProject> m_project;
    QString m_importFolder;  // see importFolder
    QAction* m_insertSection = nullptr;
    // The wall a placed paste brought along: the analysis module learns of it once the step is in.
    link::ClassBasePtr m_placedExterior;
    // What radius matching changed in a placed legacy file, shown once the sections are in.
    QString m_placedNote;
};

}  // namespace zoral::app
