// Sequences.h — list-valued attributes: a list of unit values and a list of references. Each is
// itself the element container (a std::vector) and a detached mirror object, so pending references
// can be resolved into it by element number.
#pragma once
#include "MirrorBase.h"

#include <vector>

namespace zoral {

class UnitSequence : public ClassBase, public std::vector<kavro::Unit>
{
public:
    UnitSequence() : ClassBase("", "sequence", 2) {}
    void setItemValue(const PropertyDescriptor&, const QVariant&) override;
    int memberCount() const override { return static_cast<int>(size()); }
    const char* decodeMember(int, const char* p, const char*, PendingReferences&, DecodeContext) override { return p; }
    void encodeMember(int, Buffer&) const override {}
    std::string memberName(int) const override { return {}; }
    int memberIndex(const std::string&) const override { return 0; }

    virtual void setElementCount(int n) { resize(static_cast<std::size_t>(std::max(0, n))); }
    virtual int elementCount() const { return static_cast<int>(size()); }
    // The count, then each element's value in its unit and the unit text.
    virtual const char* decode(const char* p, const char* end, PendingReferences& pending, DecodeContext context);
    virtual void encode(Buffer& out) const;
};

class RefSequence : public ClassBase, public std::vector<ClassBasePtr>
{
public:
    RefSequence() : ClassBase("", "sequence", 2) {}
    void setItemValue(const PropertyDescriptor&, const QVariant&) override;
    int memberCount() const override { return static_cast<int>(size()); }
    const char* decodeMember(int, const char* p, const char*, PendingReferences&, DecodeContext) override { return p; }
    void encodeMember(int, Buffer&) const override {}
    std::string memberName(int) const override { return {}; }
    int memberIndex(const std::string&) const override { return 0; }
    // Stores the resolved target at the element number carried as the context's attribute name.
    void resolveReference(const DecodeContext& context) override;

    virtual void setElementCount(int n) { resize(static_cast<std::size_t>(std::max(0, n))); }
    virtual int elementCount() const { return static_cast<int>(size()); }
    // The count, then each element's name; the names go onto the pending list, the elements stay.
    virtual const char* decode(const char* p, const char* end, PendingReferences& pending, DecodeContext context);
    virtual void encode(Buffer& out) const;
    void appendTo(std::vector<ClassBasePtr>& list) const { list.insert(list.end(), begin(), end()); }
};

}  // namespace zoral
