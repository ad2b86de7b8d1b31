// SectionCommands.h — inserting new sections into the horn and removing one, with the mismatch
// modules at the two junctions put in or taken out in the same step, and the fitting of inserted
// sections to the radii of their neighbours. The analysis program's objects follow every step.
#pragma once
#include "EditingProject.h"

#include <QUndoCommand>

#include <vector>

namespace zoral::editing {

class CommandInsertRemoveSection : public QUndoCommand {
public:
    // "insert section(s)": the sections of sections (a combined horn section) as new modules at
    // interior index position, fitted to the neighbours' radii when matchRadii is set. Null when the
    // user refused the variable question or the project has no horn.
    static QUndoCommand* createInsert(int position, bool matchRadii, const EditingProjectPtr& project,
                                      const link::ClassBasePtr& sections);
    // "Delete section": object (a section module of the project's horn) taken out; with the horn's
    // only module the horn goes too. Null when refused or when object is no module of the horn.
    static QUndoCommand* createRemove(const EditingProjectPtr& project, const geometry::TObjectPtr& object);

    void redo() override;
    void undo() override;

    // What the builder decided: 0 nothing, 1 an existing mismatch leaves on redo, 2 a new one comes.
    int beforeAction() const { return m_beforeAction; }
    int afterAction() const { return m_afterAction; }
    int position() const { return m_position; }
    const std::vector<geometry::HornModulePtr>& modules() const { return m_modules; }

private:
    CommandInsertRemoveSection(QUndoCommand* parent, const QString& text);
    void insertModules();
    void removeModules();
    void mismatchIn(const geometry::HornModulePtr& mismatch);
    void mismatchOut(const geometry::HornModulePtr& mismatch);
    void saveExterior();
    void followAperture(const kavro::Unit& apertureBefore);
    void restoreExterior();
    void finish();

    int m_position = 0;
    std::shared_ptr<geometry::Horn> m_horn;
    std::vector<geometry::HornModulePtr> m_modules;
    geometry::HornModulePtr m_mismatchBefore, m_mismatchAfter;
    bool m_removing = false;
    int m_beforeAction = 0, m_afterAction = 0;
    // The outer wall's first point before the last redo, which the undo puts back exactly.
    bool m_exteriorSaved = false;
    kavro::UnnnnPoint m_exteriorPoint;
};

// Fits new modules (not yet in the horn) to the neighbours of their junctions: the first starts
// where before ends, the last ends where after begins; without a neighbour after, a 10 degree flare
// over the first module (or no flare when the horn has an exterior); a lone step before the first
// module starts at 0.9 of its radius; a lone spline section has its inner nodes spread evenly.
void matchInsertedRadii(const EditingProject* project, const std::vector<geometry::HornModulePtr>& modules,
                        const geometry::HornModulePtr& before, const geometry::HornModulePtr& after,
                        const link::ClassBasePtr& sections);

// The radius of a module's output (input) point; 0 m for anything that is no module.
kavro::Unit moduleOutputRadius(const geometry::TObjectPtr& object);
kavro::Unit moduleInputRadius(const geometry::TObjectPtr& object);

// Sends the horn's object with everything it reaches to the analysis program, so that its twins
// hold what the horn shows; a failure is shown to the user.
void sendHornToAnalysis(const std::shared_ptr<geometry::Horn>& horn);

}  // namespace zoral::editing
