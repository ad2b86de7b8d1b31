// HornProject.h — the document of one open project: undo history and its clean state, file name,
// design frequency, the analysis objects of the project, the optimisation manager, and the
// exchange of those objects with zoral-analysis. The editable horn tree joins it as its children.
#pragma once
#include "AnalysisProject.h"
#include "EditingProject.h"
#include "GoalTableModel.h"
#include "KavroValues.h"
#include "MirrorBase.h"
#include "OpatabModel.h"
#include "ProjectSetup.h"
#include "VariableModel.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <memory>
#include <vector>

namespace zoral::geometry {
class Horn;
}  // namespace zoral::geometry

namespace zoral::views {
class DataModel;
}  // namespace zoral::views

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::optimisation {
class OptimPropertyModel;
}

namespace zoral::app {

class HornProject : public QObject, public optimisation::OptimisationProject, public editing::EditingProject {
    Q_OBJECT
public:
    // A new document; its design frequency comes from the settings, read without defaults.
    static std::shared_ptr<HornProject> create(QObject* parent);
    ~HornProject() override;

    // The project file's absolute path (absoluteProjectPath), "Untitled" or empty.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    // The folder of the file name; the home folder for a project never saved.
    QDir dataDirectory() const;
    QString lengthUnit() const { return m_lengthUnit; }

    kavro::Unit designFrequency() const override { return m_designFrequency; }
    // Emits designFrequencyChanged only when the number changed (a unit text alone is no change).
    void setDesignFrequency(const kavro::Unit& frequency);
    // The user's change of the design frequency: one undo step, which marks the project modified
    // (it is saved with the project). Nothing when the number is the same.
    void editDesignFrequency(const kavro::Unit& frequency);

    QUndoStack* undoStack() override { return &m_undoStack; }
    bool isClean() const { return m_undoStack.isClean(); }
    void pushCommand(QUndoCommand* command) override;
    void notifyChanged() override { emit changed(); }
    // Empties the undo history and marks it clean; drops the project's objects.
    void clear();

    // The horn geometry: the combined horn section the project's analyses use. The editable horn
    // tree is built over it; until then it is kept as the analysis program's object.
    link::ClassBasePtr hornObject() const override { return m_hornObject; }
    bool hasValidHorn() const { return static_cast<bool>(m_hornObject); }
    void setHornObject(link::ClassBasePtr horn);
    // An editing command's horn tree (over its own object) becomes the project's horn, or none.
    void setHorn(const std::shared_ptr<geometry::Horn>& horn) override;
    // The editable horn tree over the horn object; null without a horn. Made again whenever the
    // horn object is replaced.
    std::shared_ptr<geometry::Horn> horn() const override { return m_horn; }
    bool hasValidGeometry() const override;

    // The analyses, in the order the analysis set-up lists them.
    analysis::AnalysisListModel* analysisList() const override { return m_analysisList.get(); }
    int analysisCount() const;
    link::ClassBasePtr analysisAt(int i) const;
    std::vector<link::ClassBasePtr> analysisObjects() const override;
    link::ClassBasePtr firstAnalysis() const { return analysisAt(0); }
    link::ClassBasePtr optimisationManager() const override { return m_optimiser; }

    // 100 no consistent horn, 200 a horn, 300 and an analysis, 400 and at least one optimisation
    // goal and one optimisation variable (rows of the optimisation set-up's two models).
    int stage() const;
    // The optimisation set-up's goal table and variable models; the document only counts their rows.
    void setOptimisationModels(QAbstractItemModel* goals, QAbstractItemModel* variables);

    // Sends the horn, the optimisation manager and the analyses to the analysis program (its
    // failures are reported through the proxy's transmitError).
    void updateAnalysisModule(link::ZoralProxy& proxy) override;
    // Sends the objects and has the analysis program write them all to path (the object file of a
    // save's staged copy); the file name becomes path. Objects the analysis program refuses, or a
    // failed write (TError), leave the history as it was: the project's own files are untouched.
    void writeObjectFile(const QString& path, link::ZoralProxy& proxy);
    // After the whole project was written: the history is cleared and clean, so that an undo never
    // reaches past a save.
    void markSaved();
    // Rebuilds the document from the objects the analysis program holds after reading an object
    // file: the analyses, the horn they analyse and the optimisation manager.
    void loadFromAnalysisModule(link::ZoralProxy& proxy);

    // ---- optimisation goals
    // The goal table over the optimisation manager's goals, and the pass-through proxy beside it.
    optimisation::GoalTableModel* goalTableModel() { return &m_goalTable; }
    optimisation::GoalProxyModel* goalProxyModel() { return &m_goalProxy; }
    // ---- end optimisation goals
    // ---- optimisation variables (v36)
    // The optimisation manager, or null.
    link::ClassBasePtr optimiser() const { return m_optimiser; }
    // Makes the optimisation manager "optimiser" with its variables object when they are missing,
    // sends the objects to the analysis program and attaches the optimisation models.
    void ensureOptimiser() override;
    // The optimisation models follow the present optimisation manager (made, replaced or gone).
    void attachOptimisationModels();
    optimisation::VariableModel* variableModel() const override { return m_variableModel; }
    // The free variables with their start values and bounds, for the "Variables" page's table.
    optimisation::OpatabModel* opatabModel() const { return m_opatabModel; }
    // The variables that geometry edits ask about; none before the project has a variables object.
    editing::OptimisationVariables* optimisationVariables() const override;
    // ---- end optimisation variables (v36)

    // The project set-up document: the project's runs and their results, shown by the results tree.
    analysis::ProjectSetup* setup() const { return m_setup; }

    // ---- optimisation property table (p36)
    // The property table of the "Variables" page over its own property list, which the main window
    // points at the object selected on the geometry page.
    optimisation::OptimPropertyModel* optimPropertyModel() const { return m_optimPropertyModel.get(); }
    views::DataModel* optimPropertyData() const { return m_optimPropertyData.get(); }
    // ---- end optimisation property table (p36)

signals:
    void nameChanged(QString name);
    void modified(bool modified);
    void changed();
    void updateAll();
    void designFrequencyChanged(kavro::Unit frequency);

public slots:
    void cleanChanged(bool clean);
    void undoStackModified();

private:
    explicit HornProject(QObject* parent);

    QUndoStack m_undoStack;
    QWidget* m_parentWidget = nullptr;
    QString m_fileName;
    QString m_lengthUnit = "mm";
    void buildHorn();
    link::ClassBasePtr m_hornObject;
    std::shared_ptr<geometry::Horn> m_horn;
    std::unique_ptr<analysis::AnalysisListModel> m_analysisList;
    link::ClassBasePtr m_optimiser;
    QPointer<QAbstractItemModel> m_goals, m_variables;
    kavro::Unit m_designFrequency;
    analysis::ProjectSetup* m_setup = nullptr;  // a child

    // ---- optimisation goals
    // Gives the goal table the current optimisation manager (none: an empty table) and counts its
    // rows for the project's stage; run whenever the manager is made, loaded or dropped.
    void attachGoalModels();
    optimisation::GoalTableModel m_goalTable;
    optimisation::GoalProxyModel m_goalProxy;
    // ---- end optimisation goals
    // ---- optimisation variables (v36): children of the project
    optimisation::VariableModel* m_variableModel = nullptr;
    optimisation::OpatabModel* m_opatabModel = nullptr;
    // ---- end optimisation variables (v36)
    // ---- optimisation property table (p36)
    std::unique_ptr<views::DataModel> m_optimPropertyData;
    std::unique_ptr<optimisation::OptimPropertyModel> m_optimPropertyModel;
    // ---- end optimisation property table (p36)
};

}  // namespace zoral::app
