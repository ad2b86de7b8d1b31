// MirrorBase.h — the base of every mirror object: the GUI twin of one analysis object, its
// property descriptors for the editor, and the member operations that data-mode transfer uses.
#pragma once
#include "AttributeCodec.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

namespace zoral::link {

// One editable attribute as the property editor sees it.
struct PropertyDescriptor {
    std::vector<int> indexPath{0};  // the last element selects the attribute
    QString group;                  // class name of the holder, e.g. "linear_profile"
    QString name;                   // e.g. "input_radius", "origin_.x"
    QString toolTip;
    bool firstLock = false, secondLock = false;  // either set: shown, not editable
    QString label;
    PropertyDescriptor() = default;
    PropertyDescriptor(QString group, int index, QString name, QString label, QString toolTip)
        : indexPath{index},
          group(std::move(group)),
          name(std::move(name)),
          toolTip(std::move(toolTip)),
          label(std::move(label))
    {
    }
};

// The parsed form of "attr", "attr(i,j)", "attr:member", with indexes counted from 1.
struct AttributePath {
    bool valid = false;
    QString attribute, firstIndexText, secondIndexText, member;
    bool hasFirstIndex = false, firstIndexAll = false;
    int firstIndex = 0;
    bool secondIndexAll = false;
    int secondIndex = 0;
    bool hasMember = false;
};
AttributePath parseAttributePath(const QString& path);  // throws TError "Could not parse attribute path!"

// Structures, placeholders and lists take no values of their own (they are set through their
// owner): the attempt is logged and dropped.
void rejectItemValue();

class ClassBase;
using ClassBasePtr = std::shared_ptr<ClassBase>;

// A reference read from a reply, resolved after all members of its owner are read.
struct DecodeContext {
    ClassBase* owner = nullptr;
    std::string attributeName;
    std::string referencedName;
    ClassBasePtr target;
};
using PendingReferences = std::vector<DecodeContext>;

class PropertyObject : public QObject {
    Q_OBJECT
public:
    PropertyObject() : QObject(nullptr) { kavro::registerMetaTypes(); }
    ~PropertyObject() override = default;

    virtual QList<PropertyDescriptor> propertyItems() const { return m_items; }
    virtual void addPropertyItem(const PropertyDescriptor& item) { m_items.append(item); }
    virtual void reservedTextHook(const QString&) {}
    virtual PropertyDescriptor& propertyItem(int row) { return m_items[row]; }
    virtual QVariant value(const AttributePath&) const { return {}; }
    virtual QVariant itemValue(const PropertyDescriptor&) const;
    virtual QVariant rowValue(int row) { return itemValue(propertyItem(row)); }
    virtual bool setValueUndoable(const PropertyDescriptor&, const QVariant&) { return false; }
    // Why the row does not take value beyond its limits, in the words the user reads; empty when
    // it takes it. Asked before an edit is made, so that a refused one leaves no step.
    virtual QString itemValueRefusal(const PropertyDescriptor&, const QVariant&) const { return {}; }
    virtual void setValue(const AttributePath&, const QVariant&) {}
    virtual QString valueText(const AttributePath&) const { return {}; }
    virtual QString itemValueText(const PropertyDescriptor&) const;
    virtual Qt::ItemFlags itemFlags(const PropertyDescriptor& item) const;
    virtual Qt::ItemFlags rowFlags(int row) { return itemFlags(propertyItem(row)); }
    virtual QString auxiliaryText(const AttributePath&) const { return {}; }
    virtual std::shared_ptr<PropertyObject> ownerOf(const PropertyDescriptor&) const { return nullptr; }
    virtual QString itemName(int row) { return propertyItem(row).name; }
    virtual QString itemLabel(int row) { return propertyItem(row).label; }
    virtual QString itemToolTip(int row) { return propertyItem(row).toolTip; }
    virtual void beforeValueRead(const PropertyDescriptor&) {}
    virtual void beforeRowValueRead(int row) { beforeValueRead(propertyItem(row)); }
    virtual void beforeValueWrite(const PropertyDescriptor&) {}
    virtual void beforeRowValueWrite(int row) { beforeValueWrite(propertyItem(row)); }
    virtual void setItemValue(const PropertyDescriptor& item, const QVariant& value) = 0;

    void setRowValue(int row, const QVariant& value) { setItemValueAndNotify(propertyItem(row), value); }
    void setItemValueAndNotify(const PropertyDescriptor& item, const QVariant& value);
    void setValueByPath(const QString& path, const QVariant& value);
    QVariant valueByPath(const QString& path) const { return value(parseAttributePath(path)); }
    QVariant realValue(const QString& path) const;
    PropertyDescriptor propertyItemByName(const QString& name) const;
    int propertyCount() const { return m_items.size(); }

signals:
    void propertyChanged(QString path);
    void objectChanged();

protected:
    QList<PropertyDescriptor> m_items;
};

class ClassBase : public PropertyObject, public std::enable_shared_from_this<ClassBase> {
public:
    // mode 0: create a twin under a unique name; 1: attach to an existing twin; else detached.
    ClassBase(std::string name, std::string type, int mode);
    ~ClassBase() override;

    virtual int memberCount() const = 0;
    virtual const char* decodeMember(int index, const char* p, const char* end, PendingReferences& pending,
                                     DecodeContext context) = 0;
    virtual void encodeMember(int index, zoral::values::Buffer& out) const = 0;
    virtual std::string memberName(int index) const = 0;
    virtual int memberIndex(const std::string& name) const = 0;
    virtual QString title() const { return {}; }
    virtual std::vector<ClassBasePtr> references() const { return {}; }
    virtual void resolveReference(const DecodeContext&) {}

    const std::string& name() const { return m_name; }
    const std::string& type() const { return m_type; }
    bool exists() const { return m_exists; }
    int mode() const { return m_mode; }

    ClassBasePtr copy(const QString& wantedName);
    void deleteTwin();
    void recreateTwin();
    void deleteInBackground();
    void recreateInBackground();
    QMap<QString, ClassBasePtr> directReferences() const;
    QMap<QString, ClassBasePtr> allReferences() const;

protected:
    std::string m_name, m_type;
    bool m_exists = false;
    int m_mode;
};

// A nested structure: detached (mode 2), read and written as part of its owner's member.
class Struct : public ClassBase {
public:
    Struct(std::string name, std::string type) : ClassBase(std::move(name), std::move(type), 2) {}
    void setItemValue(const PropertyDescriptor&, const QVariant&) override { rejectItemValue(); }
    int memberCount() const override { return 0; }
    const char* decodeMember(int, const char* p, const char*, PendingReferences&, DecodeContext) override { return p; }
    void encodeMember(int, zoral::values::Buffer&) const override {}
    std::string memberName(int) const override { return {}; }
    int memberIndex(const std::string&) const override { return 0; }
    virtual const char* decode(const char* p, const char*, PendingReferences&, DecodeContext) { return p; }
    virtual void encode(zoral::values::Buffer&) const {}
};

// Stands for an object the GUI does not have; never written, never has a twin.
class Dummy : public ClassBase {
public:
    Dummy() : ClassBase("", "", 2) {}
    void setItemValue(const PropertyDescriptor&, const QVariant&) override { rejectItemValue(); }
    int memberCount() const override { return 0; }
    const char* decodeMember(int, const char* p, const char*, PendingReferences&, DecodeContext) override { return p; }
    void encodeMember(int, zoral::values::Buffer&) const override {}
    std::string memberName(int) const override { return {}; }
    int memberIndex(const std::string&) const override { return -1; }
};

// References travel as the target's name ("" for none; nothing at all for a Dummy).
void encodeReference(const ClassBasePtr& target, zoral::values::Buffer& out);
// Records a pending reference (name trimmed); the attribute itself is not changed here.
const char* decodeReference(const ClassBasePtr& current, const char* p, const char* end, PendingReferences& pending,
                            DecodeContext context);

}  // namespace zoral::link
