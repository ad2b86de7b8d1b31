// VariableModel.cpp — the variable table over the variables object's three lists of rows: cells,
// look-ups, the reference map, and the entries moved in and out by the undo commands.
#include "VariableModel.h"

#include "ChannelCom.h"
#include "GeneratedObject.h"
#include "KavroDelegate.h"
#include "LogCategories.h"
#include "MirrorFactory.h"
#include "TError.h"
#include "TransformGrammar.h"
#include "ValueLimits.h"
#include "VariableCommands.h"
#include "ZoralProxy.h"

#include <QDebug>
#include <QLocale>

#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;
using namespace zoral::widgets;

namespace zoral::optimisation {

namespace {

// Both this array and kLists are indexed by the numeric value of VariableKind, so their order must
// follow the enum. The same order is that of the three blocks of rows in the table.
const QString kKindTexts[] = {"Explicit", "Independent", "Dependent"};

const char* const kLists[] = {"explicit_variables", "independent_variables", "dependent_parameters"};

std::string listOf(VariableKind kind) { return kLists[static_cast<int>(kind)]; }

// The titles stand in the order of the column constants and the index is not checked here;
// headerData tests its section before asking.
const QString& columnTitle(int column)
{
    static const QString titles[] = {"Type",        "Id",          "Transform",     "Initial Value",
                                     "Lower Bound", "Upper Bound", "Target Object", "Parameter"};
    return titles[column];
}

// The values of a row as the variables object makes it: an entry starts from them.
VariableEntry::Values readRow(GeneratedObject& table, const std::string& list, int row)
{
    VariableEntry::Values v;
    // Rows of the variables object are counted from 1. A member that the list does not have yields
    // null, and the matching field of v then keeps its initial value.
    auto cell = [&](const char* name) { return table.rowMember(list, row, name); };
    if (const MemberValue* m = cell("id"))
        v.id = m->text.textQString();
    if (const MemberValue* m = cell("target_object"))
        v.target = m->reference;
    if (const MemberValue* m = cell("parameter"))
        v.parameter = m->text.textQString();
    if (const MemberValue* m = cell("transform"))
        v.transform = m->text.textQString();
    if (const MemberValue* m = cell("initial_value"))
        v.initialValue = m->real;
    if (const MemberValue* m = cell("min"))
        v.minimum = m->real;
    if (const MemberValue* m = cell("max"))
        v.maximum = m->real;
    return v;
}

// Counterpart of readRow: fields whose member is absent from the list are skipped without a
// message. It writes straight into the row by number and needs no entry, which addEntry relies on.
void writeRowValues(GeneratedObject& table, const std::string& list, int row, const VariableEntry::Values& v)
{
    auto cell = [&](const char* name) { return table.rowMember(list, row, name); };
    if (MemberValue* m = cell("id"))
        m->text = String(v.id);
    if (MemberValue* m = cell("target_object"))
        m->reference = v.target;
    if (MemberValue* m = cell("parameter"))
        m->text = String(v.parameter);
    if (MemberValue* m = cell("transform"))
        m->text = String(v.transform);
    if (MemberValue* m = cell("initial_value"))
        m->real = v.initialValue;
    if (MemberValue* m = cell("min"))
        m->real = v.minimum;
    if (MemberValue* m = cell("max"))
        m->real = v.maximum;
}

// The three sets of defaults are made on the first call and reused for each later entry. If the
// object cannot be created or a row cannot be inserted, the plain initial Values are used for that
// kind.
VariableEntry::Values defaultValues(VariableKind kind)
{
    // The variables object's own row defaults, read once from a detached object.
    static const std::array<VariableEntry::Values, 3> defaults = [] {
        std::array<VariableEntry::Values, 3> out;
        auto table = std::dynamic_pointer_cast<GeneratedObject>(createMirror("optimisation_variables", "", 2));
        for (int k = 0; k < 3; ++k)
            if (table && table->insertRow(kLists[k], 1))
                out[k] = readRow(*table, kLists[k], 1);
        return out;
    }();
    return defaults[static_cast<int>(kind)];
}

// Turns a displayed cell back into a number, trying the default locale first and the C format
// second. With a decimal comma, "1,5" gives 1.5; an empty cell or other text gives 0.
double displayedNumber(const QVariant& shown)
{
    const QString text = shown.toString();
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

}  // namespace

const QString& variableKindText(VariableKind kind) { return kKindTexts[static_cast<int>(kind)]; }

// The comparison is exact, including case, so "explicit" gives no kind while "Explicit" does.
std::optional<VariableKind> variableKindFromText(const QString& text)
{
    for (VariableKind kind : {VariableKind::Explicit, VariableKind::Independent, VariableKind::Dependent})
        if (text == variableKindText(kind))
            return kind;
    return std::nullopt;
}

// ---- entries ----------------------------------------------------------------------------------------

VariableEntry::VariableEntry(VariableKind kind) : m_kind(kind), m_own(defaultValues(kind)) {}

// An entry has two places for its values: the row of the variables object while it is in a table,
// and m_own while it is not. Every getter below goes through here, and each call reads the whole
// row, so code that needs several fields should take values() once.
VariableEntry::Values VariableEntry::values() const { return m_model ? m_model->rowValues(*this) : m_own; }

// Writing to a row through here emits no model signal; setEntryValue is the way that also tells
// the views.
void VariableEntry::setValues(const Values& values)
{
    if (m_model)
        m_model->writeRow(*this, values);
    else
        m_own = values;
}

QString VariableEntry::id() const { return values().id; }
ClassBasePtr VariableEntry::target() const { return values().target; }
QString VariableEntry::parameter() const { return values().parameter; }
QString VariableEntry::transform() const { return values().transform; }
kavro::Real VariableEntry::minimum() const { return values().minimum; }
kavro::Real VariableEntry::maximum() const { return values().maximum; }
kavro::Real VariableEntry::initialValue() const { return values().initialValue; }

void VariableEntry::setId(const QString& id)
{
    update([&](Values& v) { v.id = id; });
}
void VariableEntry::setTarget(const ClassBasePtr& target)
{
    update([&](Values& v) { v.target = target; });
}
void VariableEntry::setParameter(const QString& path)
{
    update([&](Values& v) { v.parameter = path; });
}
void VariableEntry::setTransform(const QString& transform)
{
    update([&](Values& v) { v.transform = transform; });
}
void VariableEntry::setMinimum(const kavro::Real& value)
{
    update([&](Values& v) { v.minimum = value; });
}
void VariableEntry::setMaximum(const kavro::Real& value)
{
    update([&](Values& v) { v.maximum = value; });
}
void VariableEntry::setInitialValue(const kavro::Real& value)
{
    update([&](Values& v) { v.initialValue = value; });
}

// ---- the model ----------------------------------------------------------------------------------------

VariableModel::VariableModel(QObject* parent) : QAbstractTableModel(parent) {}

VariableModel::~VariableModel()
{
    // Entries that undo commands still hold keep their values when the table goes first.
    for (auto& block : m_entries)
        for (const VariableEntryPtr& e : block) {
            e->m_own = rowValues(*e);
            // With the pointer cleared, values() reads m_own. An entry that outlives the model,
            // held by an undo command, would otherwise call into a destroyed object.
            e->m_model = nullptr;
        }
}

// Keeps one entry object per row of the variables object. Only the number of rows is compared:
// when it is unchanged the entries stay, so pointers held by undo commands remain valid, and new
// cell contents show anyway because values() reads the row each time.
void VariableModel::syncEntries() const
{
    for (int k = 0; k < 3; ++k) {
        auto& block = m_entries[k];
        // Without a variables object, or with a negative count from it, the block is taken as
        // empty.
        const int rows = m_variables ? std::max(0, m_variables->rowCount(kLists[k])) : 0;
        if (static_cast<int>(block.size()) == rows)
            continue;
        // The rows changed behind the table's back (a variables object read again): new entries.
        for (const VariableEntryPtr& e : block)
            e->m_model = nullptr;
        block.clear();
        for (int r = 0; r < rows; ++r) {
            auto e = std::make_shared<VariableEntry>(static_cast<VariableKind>(k));
            e->m_model = this;
            block.push_back(e);
        }
    }
}

int VariableModel::count(VariableKind kind) const
{
    syncEntries();
    return static_cast<int>(m_entries[static_cast<int>(kind)].size());
}

// The three blocks follow each other. With 2 explicit and 3 independent variables the independent
// block starts at row 2 and the dependent one at row 5, and an empty block shares its start with
// the next.
int VariableModel::firstRow(VariableKind kind) const
{
    switch (kind) {
    case VariableKind::Explicit:
        return 0;
    case VariableKind::Independent:
        return count(VariableKind::Explicit);
    case VariableKind::Dependent:
        return count(VariableKind::Explicit) + count(VariableKind::Independent);
    }
    return 0;
}

// Turns a table row into a kind and a 0-based index within its block by subtracting the blocks
// passed. With 2, 3 and 2 entries, row 6 becomes 4, then 1: the second dependent parameter. Rows
// outside the table give false and leave place unset.
bool VariableModel::placeOf(int row, Place& place) const
{
    if (row < 0)
        return false;
    for (VariableKind kind : {VariableKind::Explicit, VariableKind::Independent, VariableKind::Dependent}) {
        if (row < count(kind)) {
            place = {kind, row};
            return true;
        }
        row -= count(kind);
    }
    return false;
}

// Finds the entry by its address, not its name, so a detached entry gives -1 even if the table has
// a row with the same values. The position is searched each time because rows shift when others
// come and go.
int VariableModel::rowOf(const VariableEntry& entry) const
{
    syncEntries();
    const auto& block = m_entries[static_cast<int>(entry.kind())];
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i].get() == &entry)
            return firstRow(entry.kind()) + static_cast<int>(i);
    return -1;
}

VariableEntry::Values VariableModel::rowValues(const VariableEntry& entry) const
{
    const int row = rowOf(entry);
    if (row < 0 || !m_variables)
        return entry.m_own;
    // The list row counts from 1 within its own list: table row 4 with the independent block
    // starting at row 2 is row 3 of independent_variables.
    return readRow(*m_variables, listOf(entry.kind()), row - firstRow(entry.kind()) + 1);
}

// Does nothing when the entry has no row here or no variables object is set; the values passed are
// then not stored anywhere.
void VariableModel::writeRow(const VariableEntry& entry, const VariableEntry::Values& values) const
{
    const int row = rowOf(entry);
    if (row >= 0 && m_variables)
        writeRowValues(*m_variables, listOf(entry.kind()), row - firstRow(entry.kind()) + 1, values);
}

VariableEntryPtr VariableModel::entryAt(int row) const
{
    Place p;
    if (!placeOf(row, p))
        return nullptr;
    return m_entries[static_cast<int>(p.kind)][static_cast<std::size_t>(p.index)];
}

// Returns a copy of the block, so a caller can walk through it even if the model's own block
// changes meanwhile.
std::vector<VariableEntryPtr> VariableModel::entries(VariableKind kind) const
{
    syncEntries();
    return m_entries[static_cast<int>(kind)];
}

std::optional<VariableKind> VariableModel::kindAt(int row) const
{
    Place p;
    return placeOf(row, p) ? std::optional(p.kind) : std::nullopt;
}

std::optional<VariableKind> VariableModel::kindOfTarget(const ClassBasePtr& object, const QString& parameter) const
{
    if (!object)
        return std::nullopt;
    // When nothing matches, the invalid index has row -1, which kindAt turns into no kind.
    return kindAt(indexOfTarget(QString::fromStdString(object->name()), parameter, kType).row());
}

int VariableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent gives 0, as Qt expects of a flat table.
    if (parent.isValid() || !m_variables)
        return 0;
    return count(VariableKind::Explicit) + count(VariableKind::Independent) + count(VariableKind::Dependent);
}

int VariableModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant VariableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return {};
    return columnTitle(section);
}

QVariant VariableModel::data(const QModelIndex& index, int role) const
{
    const bool cellRole = role == KavroDelegate::FieldNameRole || role == KavroDelegate::KeptDigitsRole ||
                          role == KavroDelegate::TakesTextRole;
    if (!m_variables || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && !cellRole))
        return {};
    Place p;
    if (!placeOf(index.row(), p))
        return {};
    // The direct access is in range because placeOf has just brought the entries in line with the
    // rows and checked the row number.
    const VariableEntryPtr& entry = m_entries[static_cast<int>(p.kind)][static_cast<std::size_t>(p.index)];
    // A cell is named by its column and its variable, and keeps the digits of a variables table's
    // cell, which the bounds, the start values and the transforms are.
    if (role == KavroDelegate::FieldNameRole)
        return fieldName(*entry, index.column());
    if (role == KavroDelegate::KeptDigitsRole)
        return kTableRealDigits;
    if (role == KavroDelegate::TakesTextRole)
        return boundTakes(*entry, index.column());
    const VariableEntry::Values v = entry->values();
    const bool display = role == Qt::DisplayRole;
    const bool isExplicit = p.kind == VariableKind::Explicit, isIndependent = p.kind == VariableKind::Independent;
    // Display gets rounded text; edit gets the Real itself, so that an editor has the full value
    // together with its limits.
    auto real = [display](const kavro::Real& r) {
        return display ? QVariant(r.toKeptString(0, kTableRealDigits)) : QVariant::fromValue(r);
    };
    switch (index.column()) {
    case kType:
        return display ? QVariant(variableKindText(p.kind)) : QVariant();
    case kId:
        if (p.kind == VariableKind::Dependent)
            return {};
        // The name is shown in lower case, but an editor gets the stored spelling, and just for
        // explicit variables; the other kinds have nothing to edit in this column.
        return display ? v.id.toLower() : (isExplicit ? QVariant(v.id) : QVariant());
    case kTransform:
        return p.kind == VariableKind::Dependent ? QVariant(v.transform.toLower()) : QVariant();
    case kInitialValue:
        if (isIndependent)
            return real(v.initialValue);
        // An explicit variable has no start value of its own: the cell shows the present value of
        // its target's attribute. It stays empty without a target or when the attribute gives no
        // real value.
        if (isExplicit) {
            if (!v.target)
                return {};
            const QVariant value = v.target->realValue(v.parameter);
            if (!value.isValid())
                return {};
            return display ? QVariant(value.value<kavro::Real>().toKeptString()) : value;
        }
        // The start value of a dependent parameter is computed from its transform and exists for
        // display alone, so the edit role returns nothing.
        return display ? dependentValue(*entry) : QVariant();
    case kLowerBound:
        return p.kind == VariableKind::Dependent ? QVariant() : real(v.minimum);
    case kUpperBound:
        return p.kind == VariableKind::Dependent ? QVariant() : real(v.maximum);
    case kTargetObject:
        if (!display || isIndependent || !v.target)
            return {};
        return QString::fromStdString(v.target->name());
    case kParameter:
        return display && !isIndependent ? QVariant(v.parameter) : QVariant();
    default:
        return {};
    }
}

QVariant VariableModel::dependentValue(const VariableEntry& entry) const
{
    // While evaluation is locked the cell shows 0 and no calculation is requested.
    if (m_evaluationLocked)
        return 0;
    const QString transform = entry.transform().toLower();
    QMap<QString, double> known;
    // Each name is given the number its own start cell displays, so the result agrees with the
    // rounded figures in the table. indexOfVariable searches explicit and independent rows but not
    // dependent ones, so this call cannot lead back into dependentValue. A name without a row
    // counts as 0.
    for (const QString& name : namesInExpression(transform))
        known.insert(name, displayedNumber(data(indexOfVariable(name, kInitialValue), Qt::DisplayRole)));
    if (!ZoralProxy::exists() || !ZoralProxy::instance()->channel())
        return {};
    try {
        // The two lists must match position by position; QMap delivers keys and values in the same
        // sorted order. For "2*a+b" with 1.5 and 3 shown, they are a, b and 1.5, 3.
        return ZoralProxy::instance()->channel()->calculate(transform, known.keys(), known.values());
    } catch (const TError& e) {
        // A view asks for the cell at every paint: the failure is logged, the cell stays empty.
        qCWarning(logOptimisation).noquote() << "The transform" << transform << "could not be evaluated:" << e.message;
        return {};
    }
}

// The model is not written here. An accepted edit becomes an undo command on the project, whose
// redo calls setEntryValue, and that emits dataChanged; hence false is returned even when the edit
// goes through.
bool VariableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_variables || !index.isValid())
        return false;
    Place p;
    if (!placeOf(index.row(), p))
        return false;
    const int number = p.index + 1;
    // The path serves as the command's text and as the test for a cell that can be changed here.
    // The lower bound of the second independent variable gives "independent_variables(2):min";
    // other columns leave it empty and the edit is dropped.
    QString path;
    switch (p.kind) {
    case VariableKind::Explicit:
        if (index.column() == kLowerBound)
            path = QString("explicit_variables(%1):min").arg(number);
        else if (index.column() == kUpperBound)
            path = QString("explicit_variables(%1):max").arg(number);
        break;
    case VariableKind::Independent:
        if (index.column() == kInitialValue)
            path = QString("independent_variables(%1):initial_value").arg(number);
        else if (index.column() == kLowerBound)
            path = QString("independent_variables(%1):min").arg(number);
        else if (index.column() == kUpperBound)
            path = QString("independent_variables(%1):max").arg(number);
        break;
    case VariableKind::Dependent:
        if (index.column() == kTransform)
            path = QString("dependent_parameters(%1):transform").arg(number);
        break;
    }
    if (path.isEmpty())
        return false;
    const VariableEntryPtr& entry = m_entries[static_cast<int>(p.kind)][static_cast<std::size_t>(p.index)];
    // The check comes before the command is made, so a refused bound leaves no step on the undo
    // stack. Columns other than the two bounds always pass.
    if (const QString refusal = boundsRefusal(*entry, index.column(), value); !refusal.isEmpty()) {
        // Told once the view's edit has ended; the cell keeps its value.
        tellLater(refusal);
        return false;
    }
    // The project is held weakly; once it is gone the edit has no effect.
    if (const std::shared_ptr<OptimisationProject> project = m_project.lock())
        project->pushCommand(new CommandChangeVariableValue(path, this, entry, index.column(), value));
    return false;
}

QString VariableModel::fieldName(const VariableEntry& entry, int column) const
{
    return tr("%1 of the variable %2").arg(columnTitle(column), entry.values().id);
}

QString VariableModel::boundTakes(const VariableEntry& entry, int column) const
{
    if (column != kLowerBound && column != kUpperBound)
        return {};
    // The limit named is the opposite bound of the same variable, as it is now, so the hint
    // changes when that bound is edited.
    const VariableEntry::Values v = entry.values();
    return column == kLowerBound
               ? tr("a number below the Upper Bound %1").arg(v.maximum.toKeptString(0, kTableRealDigits))
               : tr("a number above the Lower Bound %1").arg(v.minimum.toKeptString(0, kTableRealDigits));
}

// Returns the message for a bound that cannot be accepted, or an empty text when it can. It
// compares the new bound with the stored opposite one and changes nothing.
QString VariableModel::boundsRefusal(const VariableEntry& entry, int column, const QVariant& value) const
{
    if (column != kLowerBound && column != kUpperBound)
        return {};
    const VariableEntry::Values v = entry.values();
    const bool lower = column == kLowerBound;
    const QString field = fieldName(entry, column);
    const QString takes = boundTakes(entry, column);
    double typed = 0;
    if (value.userType() == qMetaTypeId<kavro::Real>() || value.userType() == qMetaTypeId<kavro::Unit>()) {
        typed = value.value<kavro::Real>().value();
    } else {
        // A text from an editor other than the cell's own: checked as a number field checks it.
        kavro::Real any;
        if (const QString refusal = entryRefusal(value.toString(), any, field, kTableRealDigits, takes);
            !refusal.isEmpty())
            return refusal;
        // By now entryRefusal has accepted the text as a number, so the conversion result is used
        // without a further test.
        typed = entryLocale().toDouble(value.toString());
    }
    // The typed number takes the place of the bound being edited. With an upper bound of 5, a
    // lower bound of 2 is accepted and 5 is refused, since equal bounds fail low < high; 0 and 0
    // pass for an independent variable but not for an explicit one.
    const double low = lower ? typed : v.minimum.value(), high = lower ? v.maximum.value() : typed;
    // zoral-analysis takes a variable only with its lower bound below its upper one; an independent
    // variable also with both at 0 (within 1e-60), which it stores as 0 and 0.
    const bool bothZero =
        entry.kind() == VariableKind::Independent && std::fabs(low) <= 1e-60 && std::fabs(high) <= 1e-60;
    if (std::isfinite(typed) && (low < high || bothZero))
        return {};
    // An infinite or undefined number is reported as too large, a finite one that breaks the order
    // as outside the limits.
    return entryRefusal(std::isfinite(typed) ? EntryFault::OutsideLimits : EntryFault::TooLarge, toldNumber(typed),
                        field, takes);
}

// Gives the value as stored, without the lower case and rounding that data applies, so a command
// can put back exactly what it replaced. Bounds and start values travel as Real, which brings
// their limits back too.
QVariant VariableModel::entryValue(const VariableEntry& entry, int column) const
{
    const VariableEntry::Values v = entry.values();
    switch (column) {
    case kTransform:
        return v.transform;
    case kInitialValue:
        return QVariant::fromValue(v.initialValue);
    case kLowerBound:
        return QVariant::fromValue(v.minimum);
    case kUpperBound:
        return QVariant::fromValue(v.maximum);
    default:
        return {};
    }
}

// Both redo and undo of a cell edit end here. The entry may be in or out of the table: its values
// are stored either way, and views are told only when it has a row.
void VariableModel::setEntryValue(const VariableEntryPtr& entry, int column, const QVariant& value)
{
    if (!entry)
        return;
    VariableEntry::Values v = entry->values();
    // A number typed as text keeps the limits of the value it replaces.
    auto real = [&value](kavro::Real r) {
        // A Real or Unit replaces the old value as a whole, while anything else convertible
        // changes just the number. A value that cannot be converted leaves r as it was.
        if (value.userType() == qMetaTypeId<kavro::Real>() || value.userType() == qMetaTypeId<kavro::Unit>())
            r = value.value<kavro::Real>();
        else if (value.canConvert<double>())
            r.setValue(value.toDouble());
        return r;
    };
    switch (column) {
    case kTransform:
        v.transform = value.toString();
        break;
    case kInitialValue:
        v.initialValue = real(v.initialValue);
        break;
    case kLowerBound:
        v.minimum = real(v.minimum);
        break;
    case kUpperBound:
        v.maximum = real(v.maximum);
        break;
    default:
        return;
    }
    entry->setValues(v);
    // A new transform may name other variables, so the map is rebuilt before dataChanged goes out
    // and views that ask about references get the new state.
    if (entry->kind() == VariableKind::Dependent)
        rebuildReferenceMap();
    const int row = rowOf(*entry);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

// Decides by kind and column which cells open an editor; the rest get the base class flags.
// Dependent parameters offer just their transform, since their start value is computed and they
// have no bounds.
Qt::ItemFlags VariableModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    Place p;
    if (index.isValid() && placeOf(index.row(), p)) {
        const int c = index.column();
        switch (p.kind) {
        case VariableKind::Explicit:
            if (c == kId || c == kInitialValue || c == kLowerBound || c == kUpperBound)
                return editable;
            break;
        case VariableKind::Independent:
            if (c == kInitialValue || c == kLowerBound || c == kUpperBound)
                return editable;
            break;
        case VariableKind::Dependent:
            if (c == kTransform)
                return editable;
            break;
        }
    }
    return QAbstractTableModel::flags(index);
}

// For use after the rows were replaced as a whole: the entries are renewed between the begin and
// end calls, so that views do not ask for rows while the count is changing.
void VariableModel::resetModel()
{
    beginResetModel();
    syncEntries();
    endResetModel();
}

void VariableModel::setProject(const OptimisationProjectWeak& project) { m_project = project; }

void VariableModel::setVariables(const ClassBasePtr& optimiser)
{
    // Setting the same optimiser again must leave the entries alone, since undo commands hold them
    // by pointer.
    if (optimiser == m_optimiser)
        return;
    beginResetModel();
    if (m_variables)
        disconnect(m_variables.get(), nullptr, this, nullptr);
    // Entries held by undo commands keep their last values; the new object brings its own rows.
    for (auto& block : m_entries) {
        for (const VariableEntryPtr& e : block) {
            // The values have to be copied while m_variables still points to the old object; after
            // the reset below rowValues could only return m_own again.
            e->m_own = rowValues(*e);
            e->m_model = nullptr;
        }
        block.clear();
    }
    m_optimiser = optimiser;
    m_variables.reset();
    if (m_optimiser) {
        // The variables object is reached through the optimiser's "variables" reference. If the
        // optimiser is of another type, or the member or its object is missing, m_variables stays
        // null and the table is empty.
        const auto* manager = dynamic_cast<const GeneratedObject*>(m_optimiser.get());
        const MemberValue* reference = manager ? manager->member("variables") : nullptr;
        m_variables = reference ? std::dynamic_pointer_cast<GeneratedObject>(reference->reference) : nullptr;
    }
    if (m_variables)
        connect(m_variables.get(), &PropertyObject::propertyChanged, this, &VariableModel::valueChanged);
    syncEntries();
    // The map is built from entries, so it has to follow syncEntries, and it must be ready before
    // the reset ends and views start to read.
    rebuildReferenceMap();
    endResetModel();
}

// ---- look-ups -------------------------------------------------------------------------------------------

QModelIndex VariableModel::indexOfVariable(const QString& name, int column) const
{
    if (!m_variables)
        return {};
    // Names match without regard to case. Explicit rows are searched before independent ones, so
    // an explicit variable wins if both have the name; dependent parameters have no name and are
    // not searched.
    const QString wanted = name.toLower();
    for (VariableKind kind : {VariableKind::Explicit, VariableKind::Independent}) {
        const auto& block = m_entries[static_cast<int>(kind)];
        // The reference taken above remains good, because syncEntries refills the same vector and
        // does not replace it.
        syncEntries();
        for (std::size_t i = 0; i < block.size(); ++i)
            if (block[i]->id().toLower() == wanted)
                return index(firstRow(kind) + static_cast<int>(i), column);
    }
    return {};
}

// Finds the row bound to an attribute, by the object's name and the exact parameter path, both
// case-sensitive. Independent variables are skipped since they belong to no attribute.
QModelIndex VariableModel::indexOfTarget(const QString& objectName, const QString& parameter, int column) const
{
    if (!m_variables)
        return {};
    for (VariableKind kind : {VariableKind::Explicit, VariableKind::Dependent}) {
        syncEntries();
        const auto& block = m_entries[static_cast<int>(kind)];
        for (std::size_t i = 0; i < block.size(); ++i) {
            const VariableEntry::Values v = block[i]->values();
            if (v.target && QString::fromStdString(v.target->name()) == objectName && v.parameter == parameter)
                return index(firstRow(kind) + static_cast<int>(i), column);
        }
    }
    return {};
}

// A name held by an independent variable gives null, not that variable. In the same way
// independentVariable returns null for a name that an explicit variable holds.
VariableEntryPtr VariableModel::explicitVariable(const QString& name) const
{
    const QModelIndex i = indexOfVariable(name, kType);
    return i.isValid() && kindAt(i.row()) == VariableKind::Explicit ? entryAt(i.row()) : nullptr;
}

VariableEntryPtr VariableModel::independentVariable(const QString& name) const
{
    const QModelIndex i = indexOfVariable(name, kType);
    return i.isValid() && kindAt(i.row()) == VariableKind::Independent ? entryAt(i.row()) : nullptr;
}

// Never returns null: a null object or an attribute without a dependent parameter throws, so
// callers have to catch or know that one exists. Objects are compared by name, not by address.
VariableEntryPtr VariableModel::dependentParameter(const ClassBasePtr& object, const QString& parameter) const
{
    if (object)
        for (const VariableEntryPtr& e : entries(VariableKind::Dependent)) {
            const VariableEntry::Values v = e->values();
            if (v.target && v.target->name() == object->name() && v.parameter == parameter)
                return e;
        }
    throw QString("Failure!!!");
}

QString VariableModel::variableNameOfTarget(const ClassBasePtr& object, const QString& parameter) const
{
    if (!object)
        return {};
    const QModelIndex i = indexOfTarget(QString::fromStdString(object->name()), parameter, kId);
    // An attribute driven by a dependent parameter gives an empty text, because data has no Id for
    // that kind; so does an attribute that is not in the table.
    return data(i, Qt::DisplayRole).toString().toLower();
}

bool VariableModel::isOptimisationParameter(const ClassBasePtr& object, const QString& parameter) const
{
    return object && indexOfTarget(QString::fromStdString(object->name()), parameter, kId).isValid();
}

// The map also has keys for explicit variables that no transform uses. Their list is empty, so
// finding the key is not enough.
bool VariableModel::isReferenced(const QString& name) const
{
    const auto it = m_referenceMap.constFind(name.toLower());
    return it != m_referenceMap.constEnd() && !it->isEmpty();
}

// The names for which a new transform needs no new variable. Independent variables are not listed
// by themselves; they are known through the transforms that name them.
QSet<QString> VariableModel::knownNames() const
{
    QSet<QString> names;
    if (!m_variables)
        return names;
    for (auto it = m_referenceMap.constBegin(); it != m_referenceMap.constEnd(); ++it)
        names.insert(it.key());
    for (const VariableEntryPtr& e : entries(VariableKind::Explicit))
        names.insert(e->id().toLower());
    return names;
}

// Maps each bound parameter path of the object to the variable's name or to the transform, in
// lower case. Were a path present in both kinds, the dependent entry would be the one kept, as it
// is inserted later.
QMap<QString, QString> VariableModel::bindingsOfObject(const QString& objectName) const
{
    QMap<QString, QString> out;
    if (!m_variables)
        return out;
    for (VariableKind kind : {VariableKind::Explicit, VariableKind::Dependent})
        for (const VariableEntryPtr& e : entries(kind)) {
            const VariableEntry::Values v = e->values();
            if (v.target && QString::fromStdString(v.target->name()) == objectName)
                out.insert(v.parameter, (kind == VariableKind::Explicit ? v.id : v.transform).toLower());
        }
    return out;
}

QSet<QString> VariableModel::namesOnlyReferencedBy(const VariableEntryPtr& dependent) const
{
    QSet<QString> out;
    if (!dependent)
        return out;
    // With one transform "a+b" and another "b", the first yields just a, since b has two users.
    // Explicit names can be in the result as well; a caller that wants to remove variables must
    // filter them out.
    for (const QString& n : namesInExpression(dependent->transform())) {
        const QString name = n.toLower();
        const auto it = m_referenceMap.constFind(name);
        if (it == m_referenceMap.constEnd() || it->size() != 1)
            continue;
        // The entry must be in the table and the map up to date. A single user that is some other
        // entry breaks that rule, and throwing stops a variable from being removed while its real
        // user remains.
        if (it->first().lock() != dependent)
            throw QString("Inconsistency in variable model!");
        out.insert(name);
    }
    return out;
}

// ---- mutations ------------------------------------------------------------------------------------------

void VariableModel::addEntry(const VariableEntryPtr& entry)
{
    // An entry that is already in a table is ignored, so it cannot take up two rows.
    if (!m_variables || !entry || entry->inTable())
        return;
    const VariableKind kind = entry->kind();
    // Entries are appended to the end of their block. With 2 explicit and 3 independent variables,
    // a new independent one gets table row 5 and list row 4.
    const int row = firstRow(kind) + count(kind);
    const std::string list = listOf(kind);
    const int number = m_variables->rowCount(list) + 1;
    beginInsertRows(QModelIndex(), row, row);
    if (m_variables->insertRow(list, number)) {
        // The row is filled by number from m_own before the entry is attached. Until push_back the
        // block is one shorter than the list, and a call of syncEntries in between would replace
        // all its entries by new ones.
        writeRowValues(*m_variables, list, number, entry->m_own);
        m_entries[static_cast<int>(kind)].push_back(entry);
        entry->m_model = this;
    }
    endInsertRows();
    // The map is built from explicit names and transforms, so an independent variable coming or
    // going does not alter it.
    if (kind != VariableKind::Independent)
        rebuildReferenceMap();
    // Views that show derived cells (the start values of dependent parameters) read them again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void VariableModel::removeEntry(const VariableEntryPtr& entry)
{
    if (!m_variables || !entry)
        return;
    const VariableKind kind = entry->kind();
    auto& block = m_entries[static_cast<int>(kind)];
    syncEntries();
    // The row of the entry itself, or (for an entry out of the table) the row that stands for it:
    // the variable of its name, or the dependent parameter on its attribute.
    int position = -1;
    // Identity comes first, so an entry in the table always removes its own row, whatever its
    // name.
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i] == entry)
            position = static_cast<int>(i);
    if (position < 0) {
        const VariableEntry::Values v = entry->values();
        const QModelIndex found =
            kind == VariableKind::Dependent
                ? (v.target ? indexOfTarget(QString::fromStdString(v.target->name()), v.parameter, kType)
                            : QModelIndex())
                : indexOfVariable(v.id, kType);
        // A row of another kind is not removed in its place: looking for an independent variable
        // may find an explicit one with the same name, and that one must stay.
        if (!found.isValid() || kindAt(found.row()) != kind)
            return;
        position = found.row() - firstRow(kind);
    }
    const int row = firstRow(kind) + position;
    // This is a copy of the pointer on purpose: the erase below destroys the block's own, and the
    // entry may have no other holder.
    const VariableEntryPtr leaving = block[static_cast<std::size_t>(position)];
    beginRemoveRows(QModelIndex(), row, row);
    // The values are saved while the entry still has its row; after the erase rowOf gives -1 and
    // an undo would bring back older values. They go into the entry that leaves, which need not be
    // the one passed in.
    leaving->m_own = rowValues(*leaving);
    leaving->m_model = nullptr;
    block.erase(block.begin() + position);
    m_variables->removeRow(listOf(kind), position + 1);
    endRemoveRows();
    if (kind != VariableKind::Independent)
        rebuildReferenceMap();
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// Maps each lower-case name to the dependent parameters that use it. Explicit x with the
// transforms "x*a" and "a" gives x one user and a two. Explicit names are entered even without
// users; an independent variable no transform names is absent.
void VariableModel::rebuildReferenceMap()
{
    m_referenceMap.clear();
    if (!m_variables)
        return;
    for (const VariableEntryPtr& e : entries(VariableKind::Explicit)) {
        const QString name = e->id().toLower();
        if (!m_referenceMap.contains(name))
            m_referenceMap.insert(name, {});
    }
    for (const VariableEntryPtr& d : entries(VariableKind::Dependent))
        for (const QString& n : namesInExpression(d->transform()))
            m_referenceMap[n.toLower()].append(d);
}

// Follows changes made in the variables object itself. With 2 explicit and 3 independent
// variables, a path into dependent_parameters(2) becomes row 1 + 2 + 3 = 6, and that whole row is
// announced.
void VariableModel::valueChanged(QString path)
{
    try {
        const AttributePath parsed = parseAttributePath(path);
        // A path without a definite row number says nothing about a single row, so no signal is
        // sent for it.
        if (!parsed.hasFirstIndex || parsed.firstIndexAll)
            return;
        int row = parsed.firstIndex - 1;
        if (parsed.attribute == "independent_variables" || parsed.attribute == "dependent_parameters")
            row += count(VariableKind::Explicit);
        if (parsed.attribute == "dependent_parameters") {
            row += count(VariableKind::Independent);
            // Any change in a dependent row may be a change of its transform, so the references
            // are read again before views are told.
            rebuildReferenceMap();
        }
        // A number outside the present rows is dropped, so no dataChanged is sent for a row the
        // table does not have.
        if (row < 0 || row >= rowCount())
            return;
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    } catch (const TError& e) {
        qCWarning(logOptimisation).noquote() << "Variables: an unreadable attribute path" << path << e.message;
    }
}

}  // namespace zoral::optimisation
