// multi_array.h — multi-dimensional component storage of EDI variables and its iterators.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "edi_types.h"

namespace EDI {

class MultiArray;
class Variable;

// One typed component of a multi-array. Dimensions are the inherited (outer) ones followed by
// the component's own (inner) ones; storage is row-major over the capacities, last fastest.
// Owns its element block and its members; members keep a pointer to it, so it never moves.
class Component {
public:
    Component(MultiArray* owner, Component* parent);
    ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    std::string name, reference, unit, structureReference, association;
    std::vector<std::unique_ptr<Component>> members;
    Component* parent = nullptr;
    MultiArray* owner = nullptr;
    std::vector<unsigned> outerSizes, innerSizes, outerCapacity, innerCapacity;
    int index = 0;  // position in the owner's flat component list
    const Type* type;
    void* data = nullptr;
    std::size_t allocatedCount = 1;

    std::size_t outerRank() const { return outerSizes.size(); }
    std::size_t innerRank() const { return innerSizes.size(); }
    std::size_t rank() const { return outerSizes.size() + innerSizes.size(); }
    unsigned size(std::size_t i) const;  // over outer then inner dimensions
    unsigned capacity(std::size_t i) const;
    std::size_t elementCount() const;  // saturates instead of overflowing

    void setOuterRank(std::size_t n);
    void setInnerRank(std::size_t n);
    void setOuterSize(std::size_t d, unsigned n);
    void setInnerSize(std::size_t d, unsigned n);
    void setParent(Component* p);
    void adoptShape();
    void setMemberCount(std::size_t n);
    void setType(const Type* t);
    void setData(void* block, std::size_t count);
    void releaseData();

    // Dimension bookkeeping: k new dimensions of size 1 at position pos of the outer list (or of
    // the inner list), or k dimensions removed there; members follow in their outer lists.
    // Capacity-1 dimensions keep every element at its place.
    void insertDims(std::size_t pos, std::size_t k, bool inner = false);
    void removeDims(std::size_t pos, std::size_t k, bool inner = false);
    // Moves dimension `from` (size 1) to position `to`, keeping every element's other indices.
    void moveDim(std::size_t from, std::size_t to);

private:
    void setSizeAt(std::size_t i, unsigned n);
    void reallocate(std::size_t d, const std::vector<unsigned>& oldCaps);
    void invalidateFlat();
};

class MultiArray {
public:
    MultiArray();
    virtual ~MultiArray();
    MultiArray(const MultiArray&) = delete;
    MultiArray& operator=(const MultiArray&) = delete;

    std::vector<unsigned> sizes;
    std::vector<std::unique_ptr<Component>> topLevel;

    std::size_t rank() const { return sizes.size(); }
    void setRank(std::size_t n);
    void setSize(std::size_t d, unsigned n);
    void insertSlices(std::size_t d, unsigned p, unsigned n);
    void removeSlices(std::size_t d, unsigned p, unsigned n);  // requires p + n <= size
    void moveDimension(std::size_t from, std::size_t to);      // a dimension of size 1
    std::size_t elementCount() const;                          // product of sizes, saturating; 1 at rank 0
    std::size_t topLevelCount() const { return topLevel.size(); }
    std::size_t componentCount() const;
    Component& component(std::size_t i) const;
    const Type* componentType(std::size_t i) const { return component(i).type; }
    void setComponentCount(std::size_t count, int parent);
    std::size_t offsetOf(const unsigned* indices, std::size_t k, std::size_t component) const;
    void invalidateFlat()
    {
        m_flatValid = false;
        m_flat.clear();
    }

private:
    void rebuildFlat() const;
    mutable std::vector<Component*> m_flat;
    mutable bool m_flatValid = false;
};

// Walks a box of one component. Storage order by default; a domain iterator walks the
// dimensions in an order of its own.
class const_MultiIterator {
public:
    const_MultiIterator();  // no array: at end and valid, yields nothing
    const_MultiIterator(const MultiArray& array, const std::vector<unsigned>* first, const std::vector<unsigned>* last,
                        const std::vector<unsigned>* current, std::size_t component);
    const_MultiIterator(const MultiArray& array, const std::vector<unsigned>* first, const std::vector<unsigned>* last,
                        const std::vector<unsigned>* current, const Component& component);
    virtual ~const_MultiIterator() = default;

    bool atEnd() const { return m_atEnd; }
    bool valid() const { return m_valid; }
    const std::vector<unsigned>& first() const { return m_first; }
    const std::vector<unsigned>& last() const { return m_last; }
    const std::vector<unsigned>& current() const { return m_current; }
    const std::vector<std::size_t>& stride() const { return m_stride; }
    std::size_t offset() const { return m_offset; }

    void increment();
    void decrement();
    std::size_t runLength() const;
    void nextRun();
    void previousRun();
    std::size_t runPosition() const;
    const void* element(int byteOffset = 0) const { return elementAt(byteOffset); }
    void advance(std::size_t d, unsigned n);
    void retreat(std::size_t d, unsigned n);

protected:
    void init(const MultiArray* array, const std::vector<unsigned>* first, const std::vector<unsigned>* last,
              const std::vector<unsigned>* current, const Component& component);
    void* elementAt(int byteOffset) const;
    std::size_t dimAt(std::size_t pos) const { return m_order.empty() ? pos : m_order[pos]; }
    bool contiguousRuns() const;

    const MultiArray* m_array = nullptr;
    const Component* m_component = nullptr;
    const Type* m_type = nullptr;
    void* m_data = nullptr;
    std::size_t m_count = 0;
    std::vector<unsigned> m_first, m_last, m_current;
    std::vector<std::size_t> m_stride;
    std::vector<std::size_t> m_order;  // empty: storage order
    std::size_t m_offset = 0;
    bool m_atEnd = true;
    bool m_valid = true;
};

class MultiIterator : public const_MultiIterator {
public:
    using const_MultiIterator::const_MultiIterator;
    void* element(int byteOffset = 0) const { return elementAt(byteOffset); }
};

// Walks a variable's component in the order of a list of domain names: position i of every
// list stands for the dimension whose domain reference is names[i]; the last name runs fastest.
class DomainIterator : public MultiIterator {
public:
    DomainIterator(const Variable& variable, const std::vector<std::string>& names, const std::vector<unsigned>& first,
                   const std::vector<unsigned>& last, const std::vector<unsigned>& current, std::size_t component);
    const std::vector<std::size_t>& order() const { return m_order; }
    void advance(std::size_t pos, unsigned n) { MultiIterator::advance(dimAt(pos), n); }
    void retreat(std::size_t pos, unsigned n) { MultiIterator::retreat(dimAt(pos), n); }
};

}  // namespace EDI
