// GeneratedObject.cpp — the generic mirror class: construction from the class table, value access,
// member transfer and references.
#include "GeneratedObject.h"

#include <QCoreApplication>

#include <cassert>
#include <cmath>
#include <string>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::mirrors {
namespace {

// Builds a member in its starting state from its spec: value and limits for the numeric kinds,
// choices for an Item, fresh children for a Struct. Kinds that fall to the default branch
// (Reference, Table2, Table9, Rows) start out empty.
MemberValue makeValue(const MemberSpec& spec)
{
    MemberValue v;
    // Only the address is kept, and the spec's kind steers the switches below, so the spec has to
    // outlive the value.
    v.spec = &spec;
    switch (spec.kind) {
    case MemberKind::Unit:
        // Limits and their exclusion flags go in before the value, and the lock comes last, once
        // the limits have their final form.
        v.unit.setLimits(spec.minimum, spec.maximum);
        v.unit.setMinimumExcluded(spec.minimumExcluded);
        v.unit.setMaximumExcluded(spec.maximumExcluded);
        v.unit.setValue(spec.value);
        v.unit.setLimitsLocked(true);
        break;
    case MemberKind::Real:
        // With limitsOnEntry the value carries no limits of its own; entryLimits() hands them to
        // whoever needs them for a field.
        if (spec.limitsOnEntry) {
            v.real = kavro::Real(spec.value);  // held as given: its limits are the fields'
        } else {
            v.real = kavro::Real(spec.value, spec.minimum, spec.maximum);
            v.real.setMinimumExcluded(spec.minimumExcluded);
            v.real.setMaximumExcluded(spec.maximumExcluded);
        }
        v.real.setLimitsLocked(true);
        break;
    case MemberKind::Integer: {
        // Converting a double outside the range of int is undefined in C++, so the number is first
        // brought between kIntegerMin and kIntegerMax. A limit of 1e12 becomes kIntegerMax; a
        // fraction is cut towards zero, 2.7 giving 2.
        const auto clampInt = [](double x) {
            return static_cast<int>(std::max<double>(kavro::kIntegerMin, std::min<double>(kavro::kIntegerMax, x)));
        };
        v.integer.setValue(clampInt(spec.value));
        v.integer.setLimitsUnclamped(clampInt(spec.minimum), clampInt(spec.maximum));
        v.integer.setLimitsLocked(true);
        break;
    }
    case MemberKind::Item: {
        QStringList choices;
        for (const std::string& c : spec.choices)
            choices << QString::fromStdString(c);
        v.item.setItems(choices);
        // Without a named choice the Item keeps whatever selection setItems() leaves.
        if (!spec.current.empty())
            v.item.setCurrent(QString::fromStdString(spec.current));
        break;
    }
    case MemberKind::Text:
        v.text = String(spec.current);
        break;
    case MemberKind::RefSequence:
        // Each built value gets its own sequence, but the pointer is shared: a copy of the
        // MemberValue would refer to the same list.
        v.references = std::make_shared<RefSequence>();
        break;
    case MemberKind::UnitSequence:
        v.units = std::make_shared<UnitSequence>();
        break;
    case MemberKind::Struct:
        // Children follow the order of the structure's spec, the same order in which decodeValue()
        // and encodeValue() walk them.
        for (const MemberSpec& child : spec.structure->members)
            v.children.push_back(makeValue(child));
        break;
    default:
        break;
    }
    return v;
}

}  // namespace

// Gives the spec's limits as a Real, for Unit members as well as Real ones. This is where the
// limits of a limitsOnEntry member come from, as makeValue() leaves them off its value. Other
// kinds get a default Real with no limits set here.
kavro::Real entryLimits(const MemberSpec& spec)
{
    kavro::Real limits;
    if (spec.kind != MemberKind::Real && spec.kind != MemberKind::Unit)
        return limits;
    limits.setLimits(spec.minimum, spec.maximum);
    limits.setMinimumExcluded(spec.minimumExcluded);
    limits.setMaximumExcluded(spec.maximumExcluded);
    return limits;
}

namespace {

// Hands out a copy of a single value. References, sequences, tables, rows and whole structures
// yield an invalid QVariant, which callers get as "no value".
QVariant wrap(const MemberValue& v)
{
    switch (v.spec->kind) {
    case MemberKind::Unit:
        return QVariant::fromValue(v.unit);
    case MemberKind::Real:
        return QVariant::fromValue(v.real);
    case MemberKind::Integer:
        return QVariant::fromValue(v.integer);
    case MemberKind::Item:
        return QVariant::fromValue(v.item);
    case MemberKind::Text:
        return QVariant::fromValue(v.text);
    default:
        return {};
    }
}

// Counterpart of wrap() for display: kinds that have no single value give an empty string.
QString text(const MemberValue& v)
{
    switch (v.spec->kind) {
    case MemberKind::Unit:
        return v.unit.toString();
    case MemberKind::Real:
        return v.real.toString();
    case MemberKind::Integer:
        return v.integer.toString();
    case MemberKind::Item:
        return v.item.currentQString();
    case MemberKind::Text:
        return v.text.textQString();
    default:
        return {};
    }
}

// Assignment with the value type's own rules (locked limits stay, values are clamped).
void assign(MemberValue& v, const QVariant& value)
{
    // The spec's kind decides which type is taken out of the variant. qvariant_cast gives a
    // default-constructed value when it cannot convert, and that would be assigned, so callers
    // should pass the type that wrap() returns for the member. Kinds without a single value are
    // left untouched.
    switch (v.spec->kind) {
    case MemberKind::Unit:
        v.unit = qvariant_cast<kavro::Unit>(value);
        break;
    case MemberKind::Real:
        v.real = qvariant_cast<kavro::Real>(value);
        break;
    case MemberKind::Integer:
        v.integer = qvariant_cast<kavro::Integer>(value);
        break;
    case MemberKind::Item:
        v.item = qvariant_cast<kavro::Item>(value);
        break;
    case MemberKind::Text:
        v.text = qvariant_cast<String>(value);
        break;
    default:
        break;
    }
}

// One cell per field in spec order, each at its default value. decodeRows() fills such a row and
// insertRow() adds one as it is.
std::vector<MemberValue> newRow(const StructSpec& row)
{
    std::vector<MemberValue> fields;
    for (const MemberSpec& m : row.members)
        fields.push_back(makeValue(m));
    return fields;
}

// The key under which a reference in a row waits for its target: "<list>(<row>):<member>".
std::string rowKey(const std::string& list, std::size_t row, const std::string& member)
{
    // Rows are counted from 0 in the code and from 1 in the key: list "Loads", row 0, member
    // "Case" gives "Loads(1):Case". resolveReference() takes this form apart again, so the two
    // must change together.
    return list + "(" + std::to_string(row + 1) + "):" + member;
}

const char* decodeValue(MemberValue& v, const char* p, const char* end, PendingReferences& pending,
                        const DecodeContext& context);

// A list of structures crosses as a table: the number of cells (rows x columns), then the cells row
// by row, the way the analysis program keeps such attributes.
const char* decodeRows(MemberValue& v, const char* p, const char* end, PendingReferences& pending,
                       const DecodeContext& context)
{
    const char* start = p;
    int cells = 0;
    // Moves p past the count, so the size check below measures the bytes left for the cells alone.
    p = decodeCount(cells, p, end);
    const std::size_t columns = v.spec->structure->members.size();
    // Every cell takes at least 8 bytes: a count beyond what is left is a broken reply.
    if (cells < 0 || columns == 0 || static_cast<std::size_t>(cells) * 8 > static_cast<std::size_t>(end - p))
        throwDecodeError(start, start);
    // 12 cells in a structure of 4 members make 3 rows. The rows are built aside and moved into
    // the member at the end, so an exception from a cell leaves the earlier rows in place.
    std::vector<std::vector<MemberValue>> rows(static_cast<std::size_t>(cells) / columns);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Has to come before decoding: decodeValue() picks the decoder by the cell's spec, which
        // newRow() sets.
        rows[r] = newRow(*v.spec->structure);
        for (MemberValue& cell : rows[r]) {
            // Cells that are not references get an empty context; a reference needs the owner from
            // the outer context and a key naming its row and field.
            DecodeContext cellContext;
            if (cell.spec->kind == MemberKind::Reference) {
                cellContext = context;
                cellContext.attributeName = rowKey(context.attributeName, r, cell.spec->name);
            }
            p = decodeValue(cell, p, end, pending, cellContext);
        }
    }
    v.rows = std::move(rows);
    return p;
}

// Reads one value at p and returns the position after it. No kind or name is read here: the spec
// alone says what comes next, so both sides must agree on the order of members. Structures and
// rows call back into this function for their parts.
const char* decodeValue(MemberValue& v, const char* p, const char* end, PendingReferences& pending,
                        const DecodeContext& context)
{
    switch (v.spec->kind) {
    case MemberKind::Unit:
        return decodeUnit(v.unit, p, end);
    case MemberKind::Real:
        return decodeReal(v.real, p, end);
    case MemberKind::Integer:
        return decodeInteger(v.integer, p, end);
    case MemberKind::Item:
        return decodeItem(v.item, p, end);
    case MemberKind::Text:
        return v.text.decode(p, end);
    case MemberKind::Reference:
        return decodeReference(v.reference, p, end, pending, context);
    case MemberKind::RefSequence:
        return v.references->decode(p, end, pending, context);
    case MemberKind::UnitSequence:
        return v.units->decode(p, end, pending, context);
    case MemberKind::Struct:
        // A reference inside a structure is resolved later under "<structure>:<member>".
        for (MemberValue& child : v.children) {
            DecodeContext childContext;
            if (child.spec->kind == MemberKind::Reference) {
                childContext = context;
                // Reference "Axis" in structure "Geo" waits as "Geo:Axis", which
                // resolveReference() splits at the colon.
                childContext.attributeName = context.attributeName + ":" + child.spec->name;
            }
            p = decodeValue(child, p, end, pending, childContext);
        }
        return p;
    case MemberKind::Table2:
        return decodeRealTable(v.rows2, p, end);
    case MemberKind::Table9:
        return decodeRealTable9(v.rows9, p, end);
    case MemberKind::Rows:
        return decodeRows(v, p, end, pending, context);
    }
    // A kind without a case above consumes nothing.
    return p;
}

// Mirror of decodeValue(): the same kinds, the parts in the same order, with no names or tags
// added here. A change to one side needs the matching change on the other.
void encodeValue(const MemberValue& v, Buffer& out)
{
    switch (v.spec->kind) {
    case MemberKind::Unit:
        encodeUnit(v.unit, out);
        break;
    case MemberKind::Real:
        encodeReal(v.real, out);
        break;
    case MemberKind::Integer:
        encodeInteger(v.integer, out);
        break;
    case MemberKind::Item:
        encodeItem(v.item, out);
        break;
    case MemberKind::Text:
        v.text.encode(out);
        break;
    case MemberKind::Reference:
        encodeReference(v.reference, out);
        break;
    case MemberKind::RefSequence:
        v.references->encode(out);
        break;
    case MemberKind::UnitSequence:
        v.units->encode(out);
        break;
    case MemberKind::Struct:
        for (const MemberValue& child : v.children)
            encodeValue(child, out);
        break;
    case MemberKind::Table2:
        encodeRealTable(v.rows2, out);
        break;
    case MemberKind::Table9:
        encodeRealTable9(v.rows9, out);
        break;
    case MemberKind::Rows:
        // The count is in cells, not rows, as decodeRows() expects: 3 rows of 4 members write 12.
        // An empty list writes 0 and no cells.
        encodeDouble(static_cast<double>(v.rows.size() * v.spec->structure->members.size()), out);
        for (const std::vector<MemberValue>& row : v.rows)
            for (const MemberValue& cell : row)
                encodeValue(cell, out);
        break;
    }
}

// A table cell or list element named by a path's indexes (counted from 1); null outside the table.
template <std::size_t K>
kavro::Real* cell(RealRows<K>& rows, const AttributePath& path)
{
    // The lower bounds are tested before the casts to std::size_t, which would turn a negative
    // index into a huge one. With K = 2, the path indexes 3 and 2 reach rows[2][1], provided there
    // are at least three rows. An "all" index names no single cell and is refused.
    if (path.firstIndexAll || path.secondIndexAll || path.firstIndex < 1 ||
        static_cast<std::size_t>(path.firstIndex) > rows.size() || path.secondIndex < 1 ||
        static_cast<std::size_t>(path.secondIndex) > K)
        return nullptr;
    return &rows[static_cast<std::size_t>(path.firstIndex - 1)][static_cast<std::size_t>(path.secondIndex - 1)];
}

kavro::Unit* element(UnitSequence& list, const AttributePath& path)
{
    // A list has one dimension, so the second index of the path is not looked at.
    if (path.firstIndexAll || path.firstIndex < 1 || path.firstIndex > list.elementCount())
        return nullptr;
    return &list[static_cast<std::size_t>(path.firstIndex - 1)];
}

}  // namespace

// Creates the members first and the property list second, since the descriptors' targets point
// into m_members. The members keep pointers into the given spec, which must outlive the object.
GeneratedObject::GeneratedObject(const ClassSpec& spec, int mode, const std::string& name, const std::string& type)
    : ClassBase(name, type, mode), m_spec(spec)
{
    m_members.reserve(spec.members.size());
    // The order of m_members is the one that decodeMember(), encodeMember() and memberIndex()
    // count in. A solver order replaces the spec's order there; properties are still listed in the
    // spec's order.
    if (spec.solverOrder.empty()) {
        for (const MemberSpec& m : spec.members)
            m_members.push_back(makeValue(m));
    } else {
        for (const std::string& name : spec.solverOrder)
            for (const MemberSpec& m : spec.members)
                if (m.name == name)
                    m_members.push_back(makeValue(m));
    }
    assert(m_members.size() == spec.members.size());  // a solver order names every member once
    const QString group = QString::fromStdString(type);
    auto add = [&](const QString& label, const std::string& tip, const MemberValue* target) {
        // The descriptor's index equals the position of its target in m_descriptorTargets, which
        // is how byDescriptor() finds the member again. The two lists must grow together.
        const int index = static_cast<int>(m_descriptorTargets.size());
        addPropertyItem(
            PropertyDescriptor(group, index, label, label, QCoreApplication::translate("zoral", tip.c_str())));
        // The address stays good as long as m_members and the children of its structures are not
        // resized. Assignment and decoding change these values in place.
        m_descriptorTargets.push_back(target);
    };
    for (const MemberSpec& ms : spec.members) {
        // Looked up by name because the position may differ from the spec's. The dereference
        // relies on the rule asserted above, that the solver order names each member.
        const MemberValue& m = *member(ms.name);
        if (m.spec->shown())
            add(QString::fromStdString(m.spec->name), m.spec->toolTip, &m);
        else if (m.spec->kind == MemberKind::Struct)
            for (const MemberValue& c : m.children)
                if (c.spec->shown())
                    add(QString::fromStdString(m.spec->name + "_." + c.spec->name), c.spec->toolTip, &c);
    }
}

// Linear search by exact name; null when there is none. The pointer leads into the object's own
// storage, so changes through it take effect directly.
MemberValue* GeneratedObject::member(const std::string& name)
{
    for (MemberValue& m : m_members)
        if (m.spec->name == name)
            return &m;
    return nullptr;
}

const MemberValue* GeneratedObject::member(const std::string& name) const
{
    // The cast only reuses the search above; nothing is modified, and the result is const again.
    return const_cast<GeneratedObject*>(this)->member(name);
}

// Null both for an unknown name and for a member that is no list of rows, so the row methods need
// a single check.
std::vector<std::vector<MemberValue>>* GeneratedObject::rowsOf(const std::string& list)
{
    MemberValue* m = member(list);
    return m && m->spec->kind == MemberKind::Rows ? &m->rows : nullptr;
}

// Returns -1 when there is no such list, which keeps that case apart from an empty list with 0
// rows.
int GeneratedObject::rowCount(const std::string& list) const
{
    const auto* rows = const_cast<GeneratedObject*>(this)->rowsOf(list);
    return rows ? static_cast<int>(rows->size()) : -1;
}

// Puts a default row in front of row "before", counted from 1. With 2 rows, 1 inserts at the front
// and 3 appends; 0 and 4 are refused. Pointers obtained from rowMember() must not be used
// afterwards, as the rows may have moved.
bool GeneratedObject::insertRow(const std::string& list, int before)
{
    auto* rows = rowsOf(list);
    if (!rows || before < 1 || static_cast<std::size_t>(before) > rows->size() + 1)
        return false;
    // member() cannot be null here, since rowsOf() has already found the list.
    rows->insert(rows->begin() + (before - 1), newRow(*member(list)->spec->structure));
    return true;
}

// Later rows move up by one. Keys of waiting references hold row numbers, so rows should not be
// removed or inserted between decoding and resolving.
bool GeneratedObject::removeRow(const std::string& list, int row)
{
    auto* rows = rowsOf(list);
    if (!rows || row < 1 || static_cast<std::size_t>(row) > rows->size())
        return false;
    rows->erase(rows->begin() + (row - 1));
    return true;
}

// Finds a cell by row, counted from 1, and field name. Reference cells are found too, which
// resolveReference() depends on; byPath() filters out what is not shown.
MemberValue* GeneratedObject::rowMember(const std::string& list, int row, const std::string& name)
{
    auto* rows = rowsOf(list);
    if (!rows || row < 1 || static_cast<std::size_t>(row) > rows->size())
        return nullptr;
    for (MemberValue& cell : (*rows)[static_cast<std::size_t>(row - 1)])
        if (cell.spec->name == name)
            return &cell;
    return nullptr;
}

// Describes the columns of a list from its spec alone, so it also works for a list without rows.
QList<PropertyDescriptor> GeneratedObject::rowProperties(const std::string& list) const
{
    QList<PropertyDescriptor> out;
    const MemberValue* m = member(list);
    if (!m || m->spec->kind != MemberKind::Rows)
        return out;
    const QString group = QString::fromStdString(m->spec->structure->attribute);
    for (const MemberSpec& field : m->spec->structure->members)
        if (field.shown()) {
            const QString name = QString::fromStdString(field.name);
            // Numbered by position among the shown fields, not by column: if the second of three
            // fields is hidden, the third gets index 1.
            out << PropertyDescriptor(group, out.size(), name, name,
                                      QCoreApplication::translate("zoral", field.toolTip.c_str()));
        }
    return out;
}

// Finds the member that a path names as a whole value, a structure's field or a row's cell. Cells
// of tables and elements of unit sequences are not found here; value() and setValue() handle them
// first.
const MemberValue* GeneratedObject::byPath(const AttributePath& path) const
{
    const MemberValue* m = member(path.attribute.toStdString());
    if (!m)
        return nullptr;
    if (m->spec->kind == MemberKind::Rows) {
        // A cell of an existing row; references in rows are not values.
        if (path.firstIndexAll)
            return nullptr;
        const MemberValue* cell =
            const_cast<GeneratedObject*>(this)->rowMember(m->spec->name, path.firstIndex, path.member.toStdString());
        return cell && cell->spec->shown() ? cell : nullptr;
    }
    if (m->spec->kind != MemberKind::Struct)
        return m->spec->shown() ? m : nullptr;
    // The path must name a field: a structure on its own gives null.
    for (const MemberValue& c : m->children)
        if (QString::fromStdString(c.spec->name) == path.member)
            return &c;
    return nullptr;
}

// Any index outside the list gives null, including the -1 that the item methods pass for a
// descriptor with an empty index path.
const MemberValue* GeneratedObject::byDescriptor(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_descriptorTargets.size()
               ? m_descriptorTargets[static_cast<std::size_t>(index)]
               : nullptr;
}

QVariant GeneratedObject::value(const AttributePath& path) const
{
    auto* self = const_cast<GeneratedObject*>(this);
    // An index outside the table or list falls through to byPath(), where wrap() has no value for
    // these kinds, so the result is an invalid QVariant.
    if (MemberValue* m = self->member(path.attribute.toStdString())) {
        if (m->spec->kind == MemberKind::Table2)
            if (const kavro::Real* r = cell(m->rows2, path))
                return QVariant::fromValue(*r);
        if (m->spec->kind == MemberKind::Table9)
            if (const kavro::Real* r = cell(m->rows9, path))
                return QVariant::fromValue(*r);
        if (m->spec->kind == MemberKind::UnitSequence)
            if (const kavro::Unit* u = element(*m->units, path))
                return QVariant::fromValue(*u);
    }
    const MemberValue* v = byPath(path);
    return v ? wrap(*v) : QVariant();
}

void GeneratedObject::setValue(const AttributePath& path, const QVariant& value)
{
    if (MemberValue* m = member(path.attribute.toStdString())) {
        if (m->spec->kind == MemberKind::Table2) {
            if (kavro::Real* r = cell(m->rows2, path))
                *r = qvariant_cast<kavro::Real>(value);
            // Returns even when the index was outside the table, so nothing is written in that
            // case.
            return;
        }
        if (m->spec->kind == MemberKind::Table9) {
            if (kavro::Real* r = cell(m->rows9, path))
                *r = qvariant_cast<kavro::Real>(value);
            return;
        }
        if (m->spec->kind == MemberKind::UnitSequence) {
            if (kavro::Unit* u = element(*m->units, path))
                *u = qvariant_cast<kavro::Unit>(value);
            return;
        }
    }
    // An unknown path is ignored without notice; the caller sees no difference from a successful
    // assignment.
    if (const MemberValue* v = byPath(path))
        assign(*const_cast<MemberValue*>(v), value);
}

QString GeneratedObject::valueText(const AttributePath& path) const
{
    // Going through value() covers table cells and list elements, which byPath() cannot reach.
    // Integer, Item and Text members are formatted by text() further down.
    const QVariant v = value(path);
    if (v.userType() == qMetaTypeId<kavro::Real>())
        return v.value<kavro::Real>().toString();
    if (v.userType() == qMetaTypeId<kavro::Unit>())
        return v.value<kavro::Unit>().toString();
    const MemberValue* m = byPath(path);
    return m ? text(*m) : QString();
}

QVariant GeneratedObject::itemValue(const PropertyDescriptor& item) const
{
    // The last entry of the index path is the number given to the descriptor in the constructor.
    const MemberValue* v = byDescriptor(item.indexPath.empty() ? -1 : item.indexPath.back());
    return v ? wrap(*v) : QVariant();
}

QString GeneratedObject::itemValueText(const PropertyDescriptor& item) const
{
    const MemberValue* v = byDescriptor(item.indexPath.empty() ? -1 : item.indexPath.back());
    return v ? text(*v) : QString();
}

void GeneratedObject::setItemValue(const PropertyDescriptor& item, const QVariant& value)
{
    if (const MemberValue* v = byDescriptor(item.indexPath.empty() ? -1 : item.indexPath.back()))
        assign(*const_cast<MemberValue*>(v), value);
}

// Decodes the member at a position in m_members order and returns where the next one starts. An
// index out of range consumes nothing, yet objectChanged() is still emitted.
const char* GeneratedObject::decodeMember(int index, const char* p, const char* end, PendingReferences& pending,
                                          DecodeContext context)
{
    if (index >= 0 && index < memberCount()) {
        MemberValue& m = m_members[static_cast<std::size_t>(index)];
        // The context is this call's own copy. Owner and attribute name identify the place that
        // resolveReference() later fills; structures and rows extend the name with their own
        // parts.
        context.owner = this;
        context.attributeName = m.spec->name;
        p = decodeValue(m, p, end, pending, context);
    }
    emit objectChanged();
    return p;
}

void GeneratedObject::encodeMember(int index, Buffer& out) const
{
    // An index out of range writes nothing, matching decodeMember(), which then reads nothing.
    if (index >= 0 && index < memberCount())
        encodeValue(m_members[static_cast<std::size_t>(index)], out);
}

std::string GeneratedObject::memberName(int index) const
{
    return index >= 0 && index < memberCount() ? m_members[static_cast<std::size_t>(index)].spec->name : std::string();
}

// Inverse of memberName(): the position in m_members, which follows the solver order where there
// is one. -1 means no such member.
int GeneratedObject::memberIndex(const std::string& name) const
{
    for (int i = 0; i < memberCount(); ++i)
        if (m_members[static_cast<std::size_t>(i)].spec->name == name)
            return i;
    return -1;
}

// Collects references in member order from single members, sequences, direct fields of structures
// and cells of rows. No entry is filtered out here, so a reference that has not been resolved yet
// appears as it stands.
std::vector<ClassBasePtr> GeneratedObject::references() const
{
    std::vector<ClassBasePtr> out;
    for (const MemberValue& m : m_members) {
        if (m.spec->kind == MemberKind::Reference)
            out.push_back(m.reference);
        else if (m.spec->kind == MemberKind::RefSequence)
            m.references->appendTo(out);
        else if (m.spec->kind == MemberKind::Struct) {
            for (const MemberValue& c : m.children)
                if (c.spec->kind == MemberKind::Reference)
                    out.push_back(c.reference);
        } else if (m.spec->kind == MemberKind::Rows) {
            for (const std::vector<MemberValue>& row : m.rows)
                for (const MemberValue& c : row)
                    if (c.spec->kind == MemberKind::Reference)
                        out.push_back(c.reference);
        }
    }
    return out;
}

// Stores the decoded target in the place its key names. Three forms are understood: a plain member
// name, "<structure>:<member>" and the row form below. Keys that match no reference are ignored.
void GeneratedObject::resolveReference(const DecodeContext& context)
{
    // A reference in a row: "<list>(<row>):<member>".
    const std::size_t open = context.attributeName.find('(');
    const std::size_t close = context.attributeName.find("):");
    // In "Loads(2):Case" open is 5 and close is 7, so the digits are "2" and the field name starts
    // at 9. At least one character must stand between the parentheses.
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        const std::string digits = context.attributeName.substr(open + 1, close - open - 1);
        // Nine digits at most stay below the largest 32-bit int, and digits alone leave std::stoi
        // nothing to reject, so it cannot throw here.
        if (digits.size() < 10 && digits.find_first_not_of("0123456789") == std::string::npos)
            if (MemberValue* c = rowMember(context.attributeName.substr(0, open), std::stoi(digits),
                                           context.attributeName.substr(close + 2)))
                if (c->spec->kind == MemberKind::Reference)
                    c->reference = context.target;
        // A key in row form ends here even if its row is gone, and is never tried as a structure
        // key.
        return;
    }
    const std::size_t colon = context.attributeName.find(':');
    // Without a colon, substr(0, npos) takes the entire name, so the same lookup serves plain
    // members and structures.
    MemberValue* m = member(context.attributeName.substr(0, colon));
    if (m && colon != std::string::npos && m->spec->kind == MemberKind::Struct) {
        for (MemberValue& c : m->children)
            if (c.spec->name == context.attributeName.substr(colon + 1) && c.spec->kind == MemberKind::Reference)
                c.reference = context.target;
    } else if (m && m->spec->kind == MemberKind::Reference) {
        m->reference = context.target;
    }
}

}  // namespace zoral::mirrors
