// VariableModel.h — the project's optimisation variables as one table: explicit variables (a named
// attribute of a horn object, with bounds), independent variables (named values that transforms use)
// and dependent parameters (an attribute computed from the variables by a transform). The model
// answers which variable binds an attribute, keeps the map from each name to the transforms that use
// it, turns cell edits into undo commands, and makes, removes and changes bindings as the user edits
// them (with the neighbouring section's linked radius following). OpatabModel shows the free
// variables only.
#pragma once
#include "AnalysisProject.h"
#include "EditingProject.h"
#include "KavroValues.h"
#include "MirrorBase.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zoral::geometry {
class Horn;
}  // namespace zoral::geometry
class QUndoCommand;
class QUndoStack;

namespace zoral::mirrors {
class GeneratedObject;
}  // namespace zoral::mirrors

namespace zoral::optimisation {

class VariableModel;

// What the optimisation set-up needs of the open project beyond its analyses, undo history and horn:
// an optimisation manager with its variables object, made when there is none yet. The application's
// project document provides it.
class OptimisationProject : public analysis::AnalysisProject {
public:
    // Makes the optimisation manager "optimiser" and its variables object when they are missing,
    // sends the project's objects to the analysis program and attaches the optimisation models.
    virtual void ensureOptimiser() = 0;
    // The table of the project's variables; null before it has one.
    virtual VariableModel* variableModel() const = 0;
};

using OptimisationProjectWeak = std::weak_ptr<OptimisationProject>;

enum class VariableKind { Explicit = 0, Independent = 1, Dependent = 2 };
// The kind as the Type column shows it ("Explicit", "Independent", "Dependent"), and back: nullopt
// for any other text.
const QString& variableKindText(VariableKind kind);
std::optional<VariableKind> variableKindFromText(const QString& text);

// One entry of the variables object. While it is in the table the variables object's row holds its
// values (edits by attribute path reach it there); out of the table, after a removal or before an
// addition, the entry keeps them itself, so that undo and redo move the very same values in and out.
class VariableEntry {
public:
    // A new entry with the defaults of its row (bounds -1e99 and 1e99, empty texts).
    explicit VariableEntry(VariableKind kind);
    VariableEntry(const VariableEntry&) = delete;
    VariableEntry& operator=(const VariableEntry&) = delete;

    VariableKind kind() const { return m_kind; }
    bool inTable() const { return m_model != nullptr; }

    // Id of an explicit or independent variable, as stored (case kept).
    QString id() const;
    void setId(const QString& id);
    // Target object and attribute path of an explicit variable or a dependent parameter.
    link::ClassBasePtr target() const;
    void setTarget(const link::ClassBasePtr& target);
    QString parameter() const;
    void setParameter(const QString& path);
    // Transform of a dependent parameter.
    QString transform() const;
    void setTransform(const QString& transform);
    // Bounds of explicit and independent variables, start value of an independent one.
    kavro::Real minimum() const;
    void setMinimum(const kavro::Real& value);
    kavro::Real maximum() const;
    void setMaximum(const kavro::Real& value);
    kavro::Real initialValue() const;
    void setInitialValue(const kavro::Real& value);

    // The values of one row, as the variables object holds them.
    struct Values {
        QString id, parameter, transform;
        link::ClassBasePtr target;
        kavro::Real initialValue, minimum, maximum;
    };

private:
    friend class VariableModel;
    Values values() const;
    void setValues(const Values& values);
    template <class Change>
    void update(Change change)
    {
        Values v = values();
        change(v);
        setValues(v);
    }

    VariableKind m_kind;
    Values m_own;
    const VariableModel* m_model = nullptr;  // the table that holds the entry's row, if any
};

using VariableEntryPtr = std::shared_ptr<VariableEntry>;
using VariableEntryWeak = std::weak_ptr<VariableEntry>;

class VariableModel : public QAbstractTableModel, public editing::OptimisationVariables {
    Q_OBJECT
public:
    enum Column {
        kType = 0,
        kId,
        kTransform,
        kInitialValue,
        kLowerBound,
        kUpperBound,
        kTargetObject,
        kParameter,
        kColumnCount
    };

    explicit VariableModel(QObject* parent = nullptr);
    ~VariableModel() override;

    // ---- the table
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Pushes a command for the bounds, the start value of an independent variable and the
    // transform of a dependent parameter; false always (the command's signal refreshes the cell).
    // A bound the variables object cannot take (the lower one not below the upper one) is refused
    // and told in a warning box once the edit has ended.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // For callers outside the model that replaced what it shows.
    void resetModel();

    // ---- attachment
    void setProject(const OptimisationProjectWeak& project);
    // The optimisation manager whose variables object the table shows; null empties the table.
    void setVariables(const link::ClassBasePtr& optimiser);
    link::ClassBasePtr optimiser() const { return m_optimiser; }
    std::shared_ptr<mirrors::GeneratedObject> variables() const { return m_variables; }

    // ---- look-ups (names without regard to case; objects by their name)
    QModelIndex indexOfVariable(const QString& name, int column) const;
    QModelIndex indexOfTarget(const QString& objectName, const QString& parameter, int column) const;
    VariableEntryPtr explicitVariable(const QString& name) const;
    VariableEntryPtr independentVariable(const QString& name) const;
    // Throws the text "Failure!!!" (a QString) when the attribute carries no dependent parameter.
    VariableEntryPtr dependentParameter(const link::ClassBasePtr& object, const QString& parameter) const;
    // The lower-case name of the explicit variable on the attribute; empty otherwise.
    QString variableNameOfTarget(const link::ClassBasePtr& object, const QString& parameter) const;
    // What binds the attribute: an explicit variable, a dependent parameter or (nullopt) nothing.
    std::optional<VariableKind> kindOfTarget(const link::ClassBasePtr& object, const QString& parameter) const;
    // Whether an explicit variable or a dependent parameter binds the attribute.
    bool isOptimisationParameter(const link::ClassBasePtr& object, const QString& parameter) const;
    // Whether some transform names the variable.
    bool isReferenced(const QString& name) const;
    // The names of the explicit variables and every name a transform uses, lower case.
    QSet<QString> knownNames() const;
    // The bindings on one object by attribute path: the variable's name or the transform, lower case.
    QMap<QString, QString> bindingsOfObject(const QString& objectName) const;
    // The names that only that dependent parameter's transform uses. Throws the text
    // "Inconsistency in variable model!" (a QString) when the reference map contradicts the entries.
    QSet<QString> namesOnlyReferencedBy(const VariableEntryPtr& dependent) const;
    // Each name (lower case) with the dependent parameters whose transforms use it.
    const QMap<QString, QList<VariableEntryWeak>>& referenceMap() const { return m_referenceMap; }
    // The entry shown in a row; null outside the table.
    VariableEntryPtr entryAt(int row) const;
    // The entries of one kind, in table order.
    std::vector<VariableEntryPtr> entries(VariableKind kind) const;

    // ---- mutations of the undo commands: an entry goes to the end of its block, or leaves the table
    void addEntry(const VariableEntryPtr& entry);
    void removeEntry(const VariableEntryPtr& entry);
    void rebuildReferenceMap();
    // The value of an entry's editable cell (a kavro::Real or the transform text), and its change
    // with the row refreshed (the table's edit commands).
    QVariant entryValue(const VariableEntry& entry, int column) const;
    void setEntryValue(const VariableEntryPtr& entry, int column, const QVariant& value);

    // ---- the user's edits of a binding, as undo commands on the project's stack
    // A new name makes the attribute an explicit variable, any other text a dependent parameter with
    // that transform; a linked radius of the neighbouring section follows as a dependent parameter.
    void createVariable(QString text, const QString& parameter, const link::ClassBasePtr& object);
    // Unbinds the attribute and its linked radius.
    void deleteVariable(const QString& parameter, const link::ClassBasePtr& object);
    // The same, as children of parent (pushed with it, nothing pushed here).
    void deleteVariable(const QString& parameter, QUndoCommand* parent, const link::ClassBasePtr& object);
    // Gives a bound attribute (and its linked radius) a new name or transform; a linked radius that
    // nothing binds is bound to it as createVariable binds it. Returns why a change was refused (the
    // caller shows it), empty when every change was made.
    QString changeVariable(QString text, const QString& parameter, const link::ClassBasePtr& object);

    // ---- the analysis program's evaluation of transforms
    // While locked (an optimisation run owns the channel) no evaluation request goes out: the start
    // value of a dependent parameter shows 0.
    bool evaluationLocked() const { return m_evaluationLocked; }
    void setEvaluationLocked(bool locked) { m_evaluationLocked = locked; }
    // Holds the lock for its lifetime and gives back the earlier state.
    class EvaluationLock {
    public:
        explicit EvaluationLock(VariableModel& model) : m_model(model), m_before(model.m_evaluationLocked)
        {
            model.m_evaluationLocked = true;
        }
        ~EvaluationLock() { m_model.m_evaluationLocked = m_before; }
        EvaluationLock(const EvaluationLock&) = delete;
        EvaluationLock& operator=(const EvaluationLock&) = delete;

    private:
        VariableModel& m_model;
        bool m_before;
    };

    // ---- what geometry edits ask before they take objects or radii away
    // The bindings on the object and on every object it reaches, the object's own first.
    QStringList variablesReferringTo(const link::ClassBasePtr& object) const override;
    void removeVariablesReferringTo(QUndoCommand* parent, const link::ClassBasePtr& object) override;
    bool hasVariable(const geometry::AttributeReference& reference) const override;
    QString variableText(const geometry::AttributeReference& reference) const override;
    void removeVariable(const QString& path, QUndoCommand* parent, const link::ClassBasePtr& object) override;

public slots:
    // An attribute of the variables object changed (by its path): its row is refreshed.
    void valueChanged(QString path);

private:
    friend class VariableEntry;
    struct Place {
        VariableKind kind;
        int index;  // within its block, from 0
    };
    int count(VariableKind kind) const;
    int firstRow(VariableKind kind) const;
    bool placeOf(int row, Place& place) const;
    // Why the bound typed into column cannot be taken, "" when it can.
    QString boundsRefusal(const VariableEntry& entry, int column, const QVariant& value) const;
    // How a refusal names a cell of the entry ("Lower Bound of the variable a") and what the bound
    // of column takes beside the other ("a number below the Upper Bound 30.0"; empty for no bound).
    QString fieldName(const VariableEntry& entry, int column) const;
    QString boundTakes(const VariableEntry& entry, int column) const;
    int rowOf(const VariableEntry& entry) const;  // -1 when not in the table
    void syncEntries() const;
    VariableEntry::Values rowValues(const VariableEntry& entry) const;
    void writeRow(const VariableEntry& entry, const VariableEntry::Values& values) const;
    QVariant dependentValue(const VariableEntry& entry) const;
    std::optional<VariableKind> kindAt(int row) const;  // nullopt for a row outside the table
    std::vector<link::ClassBasePtr> reachedObjects(const link::ClassBasePtr& root) const;
    // Unbinds one attribute by its kind: the command, pushed (parent null) or as a child of parent.
    void deleteOne(const QString& parameter, const link::ClassBasePtr& object, QUndoCommand* parent);
    // Binds one attribute alone: a new name as an explicit variable, other text as a transform.
    void bindOne(const QString& text, bool isNew, const QString& parameter, const link::ClassBasePtr& object);
    // Rebinds one attribute by its kind; returns why it was refused, empty when made.
    QString changeOne(const QString& text, bool isNew, const QString& parameter, const link::ClassBasePtr& object);
    bool isNewName(const QString& name) const;

    link::ClassBasePtr m_optimiser;
    std::shared_ptr<mirrors::GeneratedObject> m_variables;
    OptimisationProjectWeak m_project;
    QMap<QString, QList<VariableEntryWeak>> m_referenceMap;
    bool m_evaluationLocked = false;
    // The entries of the three blocks, in row order: one per row of the variables object.
    mutable std::array<std::vector<VariableEntryPtr>, 3> m_entries;
};

// The attribute that the horn keeps equal to (object, parameter) at a junction of two sections:
// linked is false when there is none; an empty parameter when the link cannot be resolved.
struct LinkedAttribute {
    bool linked = false;
    link::ClassBasePtr object;
    QString parameter;
    bool resolved() const { return linked && object && !parameter.isEmpty(); }
};
LinkedAttribute linkedAttributeOf(const std::shared_ptr<geometry::Horn>& horn, const link::ClassBasePtr& object,
                                  const QString& parameter);

}  // namespace zoral::optimisation
