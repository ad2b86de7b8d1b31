// GeneratedObject.h — a mirror object driven by its class table: values by attribute path and by
// descriptor, member transfer through the codec, references and their resolution.
#pragma once
#include "MirrorSpec.h"
#include "Sequences.h"

#include <memory>
#include <vector>

namespace zoral::mirrors {

// The value of one member (only the field of its kind is used).
struct MemberValue {
    const MemberSpec* spec = nullptr;
    kavro::Unit unit;
    kavro::Real real;
    kavro::Integer integer;
    kavro::Item item;
    zoral::values::String text;
    link::ClassBasePtr reference;
    std::shared_ptr<link::RefSequence> references;
    std::shared_ptr<link::UnitSequence> units;
    std::vector<MemberValue> children;           // a structure's members
    std::vector<std::vector<MemberValue>> rows;  // a list of structures: each row's members
    zoral::values::RealRows<2> rows2;
    zoral::values::RealRows<9> rows9;
};

// What a member takes: a real with the member's limits and excluded ends (its value 0), for the
// field that edits it; for a member that is no Unit or Real, an unlimited real.
kavro::Real entryLimits(const MemberSpec& spec);

class GeneratedObject : public link::ClassBase {
public:
    GeneratedObject(const ClassSpec& spec, int mode, const std::string& name, const std::string& type);
    const ClassSpec& spec() const { return m_spec; }

    QVariant value(const link::AttributePath& path) const override;
    void setValue(const link::AttributePath& path, const QVariant& value) override;
    QString valueText(const link::AttributePath& path) const override;
    QVariant itemValue(const link::PropertyDescriptor& item) const override;
    QString itemValueText(const link::PropertyDescriptor& item) const override;
    void setItemValue(const link::PropertyDescriptor& item, const QVariant& value) override;

    int memberCount() const override { return static_cast<int>(m_members.size()); }
    const char* decodeMember(int index, const char* p, const char* end, link::PendingReferences& pending,
                             link::DecodeContext context) override;
    void encodeMember(int index, zoral::values::Buffer& out) const override;
    std::string memberName(int index) const override;
    int memberIndex(const std::string& name) const override;
    QString title() const override { return QString::fromStdString(m_spec.title); }
    std::vector<link::ClassBasePtr> references() const override;
    void resolveReference(const link::DecodeContext& context) override;

    // Direct access for code that knows the class (tests, the geometry model).
    MemberValue* member(const std::string& name);
    const MemberValue* member(const std::string& name) const;

    // Lists of structures, rows counted from 1 as in attribute paths. rowCount is -1 for a name
    // that is no such list; insertRow puts a new row with the initial values before row `before`
    // (rowCount()+1 appends) and tells whether it could; rowMember is null outside the table.
    int rowCount(const std::string& list) const;
    bool insertRow(const std::string& list, int before);
    bool removeRow(const std::string& list, int row);
    MemberValue* rowMember(const std::string& list, int row, const std::string& name);
    // The property list of a row of that list: its editable members in order, numbered from 0 (a
    // row's references have none), for the tables that edit rows. Empty for any other name.
    QList<link::PropertyDescriptor> rowProperties(const std::string& list) const;

private:
    const MemberValue* byPath(const link::AttributePath& path) const;
    std::vector<std::vector<MemberValue>>* rowsOf(const std::string& list);
    const MemberValue* byDescriptor(int index) const;
    const ClassSpec& m_spec;
    std::vector<MemberValue> m_members;
    std::vector<const MemberValue*> m_descriptorTargets;  // descriptor index -> value
};

}  // namespace zoral::mirrors
