// Sequences.h — list-valued attributes: a list of unit values and a list of references. Each is
// itself the element container (a std::vector) and a detached mirror object, so pending references
// can be resolved into it by element number.
#pragma once
#include "MirrorBase.h"

#include <vector>

namespace zoral::link {

// What every list attribute answers as a mirror object: it has no members, names or twin of its own.
template <class T>
class SequenceOf : public ClassBase, public std::vector<T> {
public:
    SequenceOf() : ClassBase("", "sequence", 2) {}
    void setItemValue(const PropertyDescriptor&, const QVariant&) override { rejectItemValue(); }
    int memberCount() const override { return static_cast<int>(this->size()); }
    const char* decodeMember(int, const char* p, const char*, PendingReferences&, DecodeContext) override { return p; }
    void encodeMember(int, zoral::values::Buffer&) const override {}
    std::string memberName(int) const override { return {}; }
    int memberIndex(const std::string&) const override { return 0; }

    virtual void setElementCount(int n) { this->resize(static_cast<std::size_t>(std::max(0, n))); }
    virtual int elementCount() const { return static_cast<int>(this->size()); }
    virtual const char* decode(const char* p, const char* end, PendingReferences& pending, DecodeContext context) = 0;
    virtual void encode(zoral::values::Buffer& out) const = 0;
};

// The count, then each element's value in its unit and the unit text.
class UnitSequence : public SequenceOf<kavro::Unit> {
public:
    const char* decode(const char* p, const char* end, PendingReferences& pending, DecodeContext context) override;
    void encode(zoral::values::Buffer& out) const override;
};

// The count, then each element's name; the names go onto the pending list, the elements stay until
// the references are resolved by element number.
class RefSequence : public SequenceOf<ClassBasePtr> {
public:
    const char* decode(const char* p, const char* end, PendingReferences& pending, DecodeContext context) override;
    void encode(zoral::values::Buffer& out) const override;
    // Stores the resolved target at the element number carried as the context's attribute name.
    void resolveReference(const DecodeContext& context) override;
    void appendTo(std::vector<ClassBasePtr>& list) const { list.insert(list.end(), begin(), end()); }
};

}  // namespace zoral::link
