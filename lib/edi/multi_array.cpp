// multi_array.cpp — component storage with growing capacities, and the box iterators over it.
#include "multi_array.h"

#include <algorithm>
#include <limits>
#include <new>

#include "edi_file.h"

namespace {

using EDI::Component;

// Multiplies the entries of both lists, and throws before a step would exceed size_t, so that no
// block is allocated for a wrapped count. The v != 0 test guards the division. Two empty lists
// give 1, the single element of a rank 0 component.
std::size_t checked_product(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    std::size_t p = 1;
    for (const auto* list : {&a, &b})
        for (unsigned v : *list) {
            if (v != 0 && p > std::numeric_limits<std::size_t>::max() / v)
                throw std::bad_alloc();
            p *= v;
        }
    return p;
}

std::vector<unsigned> all_capacities(const Component& c)
{
    std::vector<unsigned> caps = c.outerCapacity;
    caps.insert(caps.end(), c.innerCapacity.begin(), c.innerCapacity.end());
    return caps;
}

std::vector<unsigned> all_sizes(const Component& c)
{
    std::vector<unsigned> s = c.outerSizes;
    s.insert(s.end(), c.innerSizes.begin(), c.innerSizes.end());
    return s;
}

// Elements to skip for one step in each dimension, built from the last dimension back: capacities
// {2, 3, 4} give {12, 4, 1}. The first capacity enters no stride, so growing dimension 0 moves no
// element.
std::vector<std::size_t> strides_of(const std::vector<unsigned>& caps)
{
    std::vector<std::size_t> stride(caps.size(), 1);
    for (std::size_t d = caps.size(); d-- > 1;)
        stride[d - 1] = stride[d] * caps[d];
    return stride;
}

// The offset counts elements, not bytes; the type's size scales it.
char* element_at(const Component& c, std::size_t offset)
{
    return static_cast<char*>(c.data) + offset * c.type->size();
}

// Moves the elements whose index in dimension d lies in [from, to) by delta slices (delta may be
// negative), all other dimensions over their full sizes; backwards when the slab moves up, so
// that nothing is overwritten before it has moved.
void shift_slab(Component& c, std::size_t d, unsigned from, unsigned to, long long delta)
{
    // Nothing to move without a block, for a type of size 0, or for an empty slab. Members are not
    // visited here, so callers must go through the flat component list.
    if (!c.data || c.type->size() == 0 || from >= to)
        return;
    const std::vector<unsigned> sizes = all_sizes(c);
    const std::vector<std::size_t> stride = strides_of(all_capacities(c));
    const std::size_t r = sizes.size();
    std::vector<unsigned> lo(r, 0), hi = sizes;
    lo[d] = from;
    hi[d] = to;
    // The walk below handles an index before it tests any bound, so an empty dimension has to be
    // caught here.
    for (std::size_t k = 0; k < r; ++k)
        if (lo[k] >= hi[k])
            return;
    const bool backwards = delta > 0;
    // The upward move starts at the highest index of each dimension. Moving slices 1 to 3 up by 2
    // copies 3 to 5 first, then 2 to 4, then 1 to 3; starting with 1 to 3 would destroy slice 3.
    std::vector<unsigned> idx = backwards ? hi : lo;
    if (backwards)
        for (auto& i : idx)
            --i;
    while (true) {
        std::size_t off = 0;
        for (std::size_t k = 0; k < r; ++k)
            off += idx[k] * stride[k];
        // Signed arithmetic, because delta may be negative. Only dimension d changes, so the
        // target is delta strides of d away from the source.
        const std::size_t dst =
            static_cast<std::size_t>(static_cast<long long>(off) + delta * static_cast<long long>(stride[d]));
        c.type->copy(element_at(c, dst), element_at(c, off), 1);
        std::size_t k = r;
        // Counts like an odometer, last dimension first. A digit that can still step ends the
        // loop; one at its bound goes back to its start and carries to the dimension before it.
        while (k-- > 0) {
            if (backwards) {
                if (idx[k] > lo[k]) {
                    --idx[k];
                    break;
                }
                idx[k] = hi[k] - 1;
            } else {
                if (++idx[k] < hi[k])
                    break;
                idx[k] = lo[k];
            }
        }
        // k has wrapped below zero, which means that each digit carried: the whole box is done.
        if (k == static_cast<std::size_t>(-1))
            return;
    }
}

}  // namespace

// ---- Component -------------------------------------------------------------------------------

EDI::Component::Component(MultiArray* o, Component* p) : parent(p), owner(o), type(Type::byIndex(typeVoid)) {}

EDI::Component::~Component()
{
    members.clear();
    // The block goes back with allocatedCount, not with the product of the capacities: removeDims
    // shortens the lists without touching the block, so the two can differ.
    if (data)
        type->release(data, allocatedCount);
}

unsigned EDI::Component::size(std::size_t i) const
{
    return i < outerSizes.size() ? outerSizes[i] : innerSizes[i - outerSizes.size()];
}

unsigned EDI::Component::capacity(std::size_t i) const
{
    return i < outerCapacity.size() ? outerCapacity[i] : innerCapacity[i - outerCapacity.size()];
}

std::size_t EDI::Component::elementCount() const
{
    std::size_t p = 1;
    for (std::size_t i = 0; i < rank(); ++i) {
        const unsigned v = size(i);
        if (v != 0 && p > std::numeric_limits<std::size_t>::max() / v)
            return std::numeric_limits<std::size_t>::max();
        p *= v;
    }
    return p;
}

void EDI::Component::invalidateFlat()
{
    if (owner)
        owner->invalidateFlat();
}

// Changes only the size and capacity lists. A factor of 1 alters neither the product of the
// capacities nor the strides of the other dimensions, so the block needs no move.
void EDI::Component::insertDims(std::size_t pos, std::size_t k, bool inner)
{
    if (k == 0)
        return;
    std::vector<unsigned>& sizes = inner ? innerSizes : outerSizes;
    std::vector<unsigned>& caps = inner ? innerCapacity : outerCapacity;
    pos = std::min(pos, sizes.size());
    // This component's inner dimensions are outer ones for its members, placed after those it
    // inherited itself. With 2 outer dimensions, inner position 1 is outer position 3 in each
    // member.
    const std::size_t memberPos = inner ? outerSizes.size() + pos : pos;
    sizes.insert(sizes.begin() + pos, k, 1u);
    caps.insert(caps.begin() + pos, k, 1u);
    for (auto& m : members)
        m->insertDims(memberPos, k);
}

// Drops list entries and leaves the block as it is. Elements keep their indices in the remaining
// dimensions if the dropped ones had capacity 1; moveDim gives a dimension of size 1 that capacity
// beforehand. A k reaching past the end is cut to what is there.
void EDI::Component::removeDims(std::size_t pos, std::size_t k, bool inner)
{
    std::vector<unsigned>& sizes = inner ? innerSizes : outerSizes;
    std::vector<unsigned>& caps = inner ? innerCapacity : outerCapacity;
    if (k == 0 || pos >= sizes.size())
        return;
    const std::size_t n = std::min(k, sizes.size() - pos);
    const std::size_t memberPos = inner ? outerSizes.size() + pos : pos;
    sizes.erase(sizes.begin() + pos, sizes.begin() + pos + n);
    caps.erase(caps.begin() + pos, caps.begin() + pos + n);
    for (auto& m : members)
        m->removeDims(memberPos, n);
}

// Dimensions are added or dropped at the end of the outer list, which lies in front of any inner
// dimensions.
void EDI::Component::setOuterRank(std::size_t n)
{
    const std::size_t old = outerSizes.size();
    if (n > old)
        insertDims(old, n - old);
    else if (n < old)
        removeDims(n, old - n);
}

void EDI::Component::setInnerRank(std::size_t n)
{
    const std::size_t old = innerSizes.size();
    if (n > old)
        insertDims(old, n - old, true);
    else if (n < old)
        removeDims(n, old - n, true);
}

// Sets one size in the combined outer and inner numbering, for this component only. Shrinking
// keeps capacity and block, so growing back within the capacity costs no copy.
void EDI::Component::setSizeAt(std::size_t i, unsigned n)
{
    unsigned& cap = i < outerCapacity.size() ? outerCapacity[i] : innerCapacity[i - outerCapacity.size()];
    if (n > cap) {
        const std::vector<unsigned> oldCaps = all_capacities(*this);
        const unsigned long long g = 4ull * cap / 3;
        // Small steps grow the capacity by a third, larger ones to the request plus 10. From
        // capacity 30, a size of 31 gives 40 and a size of 45 gives 55; from capacity 1, a size of
        // 2 gives 12. Repeated appends thus do not reallocate each time.
        unsigned long long grown = n < g ? g : static_cast<unsigned long long>(n) + 10;
        // Where the slack would not fit an unsigned, the capacity is exactly the requested size.
        if (grown > std::numeric_limits<unsigned>::max())
            grown = n;
        const unsigned oldCap = cap;
        cap = static_cast<unsigned>(grown);
        // reallocate reads the new capacity from the member lists, so it must be stored first and
        // put back on failure; otherwise the strides would no longer match the old block.
        try {
            reallocate(i, oldCaps);
        } catch (...) {
            cap = oldCap;
            throw;
        }
    }
    // The size is written last: reallocate copies by the old sizes, and a failed growth leaves the
    // old size in place.
    unsigned& s = i < outerSizes.size() ? outerSizes[i] : innerSizes[i - outerSizes.size()];
    s = n;
}

// Moves the values into a block for the current capacities, of which only the one of dimension d
// has changed. oldCaps describes the layout of the block being replaced.
void EDI::Component::reallocate(std::size_t d, const std::vector<unsigned>& oldCaps)
{
    const std::vector<unsigned> caps = all_capacities(*this);
    const std::size_t count = checked_product(caps, {});
    void* block = type->allocate(count);
    if (block && data) {
        const std::vector<unsigned> sizes = all_sizes(*this);
        bool anyZero = false;
        for (unsigned s : sizes)
            anyZero = anyZero || s == 0;
        // With d == 0 the strides are unchanged and one straight copy keeps each element in place.
        // With a zero size there are no elements in use to rearrange, and the row loop, which
        // copies before it tests a bound, must not run.
        if (d == 0 || anyZero) {
            type->copy(block, data, std::min(count, allocatedCount));
        } else {
            // Row by row: every index combination of the dimensions before d moves one run.
            const std::vector<std::size_t> oldStride = strides_of(oldCaps), newStride = strides_of(caps);
            // Dimensions behind d keep their strides, so the used slices of d form one run, spare
            // room of the deeper dimensions included. With sizes {2, 3} and the second capacity
            // going from 3 to 14, the run is 3 and row 1 moves from offset 3 to 14.
            const std::size_t run = static_cast<std::size_t>(sizes[d]) * newStride[d];
            std::vector<unsigned> idx(d, 0);
            while (true) {
                std::size_t from = 0, to = 0;
                for (std::size_t k = 0; k < d; ++k) {
                    from += idx[k] * oldStride[k];
                    to += idx[k] * newStride[k];
                }
                type->copy(static_cast<char*>(block) + to * type->size(),
                           static_cast<const char*>(data) + from * type->size(), run);
                std::size_t k = d;
                while (k-- > 0) {
                    if (++idx[k] < sizes[k])
                        break;
                    idx[k] = 0;
                }
                if (k == static_cast<std::size_t>(-1))
                    break;
            }
        }
    }
    if (data)
        type->release(data, allocatedCount);
    data = block;
    allocatedCount = count;
}

void EDI::Component::setOuterSize(std::size_t d, unsigned n)
{
    if (d >= outerSizes.size())
        return;
    setSizeAt(d, n);
    for (auto& m : members)
        m->setOuterSize(d, n);
}

// The members see this dimension in their outer lists, behind the inherited ones, and are resized
// along with it.
void EDI::Component::setInnerSize(std::size_t d, unsigned n)
{
    if (d >= innerSizes.size())
        return;
    setSizeAt(outerSizes.size() + d, n);
    for (auto& m : members)
        m->setOuterSize(outerSizes.size() + d, n);
}

// Passing null keeps the present owner, whose sizes then give the shape. The members lists of the
// old and new parent are not touched here.
void EDI::Component::setParent(Component* p)
{
    parent = p;
    if (p)
        owner = p->owner;
    adoptShape();
}

// Replaces the outer dimensions by those of the parent, or by the array's own sizes at top level.
// They start at size 1 and are then grown one by one, with members following each step; inner
// dimensions stay.
void EDI::Component::adoptShape()
{
    std::vector<unsigned> target;
    if (parent)
        target = all_sizes(*parent);
    else if (owner)
        target = owner->sizes;
    removeDims(0, outerSizes.size());
    insertDims(0, target.size());
    for (std::size_t d = 0; d < target.size(); ++d)
        setOuterSize(d, target[d]);
}

void EDI::Component::setMemberCount(std::size_t n)
{
    while (members.size() > n)
        members.pop_back();
    while (members.size() < n) {
        auto m = std::make_unique<Component>(owner, this);
        // Shaped before it joins the list, so a failed allocation leaves no member with the wrong
        // dimensions behind.
        m->adoptShape();
        members.push_back(std::move(m));
    }
    // The flat list holds raw pointers, which would dangle after members are removed.
    invalidateFlat();
}

// Values are not converted: a new type gets a fresh block and the old one is released. Null or the
// present type changes nothing.
void EDI::Component::setType(const Type* t)
{
    if (!t || t == type)
        return;
    // A component that held no values (a new one is void) has no spare room worth keeping: its
    // sizes were set before it had a type, each with the growth step's slack, which would multiply
    // the block by that slack in every dimension. It takes its sizes exactly; growth adds room again.
    if (!data) {
        std::vector<unsigned> outer = outerSizes, inner = innerSizes;
        // A size of 0 still gets capacity 1, because a zero capacity would make the strides of the
        // dimensions before it zero.
        for (auto* list : {&outer, &inner})
            for (unsigned& n : *list)
                n = std::max(n, 1u);
        allocatedCount = checked_product(outer, inner);  // before anything changes: it may throw
        outerCapacity = std::move(outer);
        innerCapacity = std::move(inner);
    }
    // Allocated before the old block is released, so the component keeps its old block and type if
    // this throws.
    void* block = t->allocate(allocatedCount);
    if (data)
        type->release(data, allocatedCount);
    data = block;
    type = t;
}

// Takes over the block, which is later released through the current type with this count. Set the
// type first, and pass a count that covers the product of the capacities.
void EDI::Component::setData(void* block, std::size_t count)
{
    if (data)
        type->release(data, allocatedCount);
    data = block;
    allocatedCount = count;
}

// Frees the blocks of the whole subtree but keeps types, sizes and capacities. With data null, a
// later change of type lays the block out anew without spare room.
void EDI::Component::releaseData()
{
    for (auto& m : members)
        m->releaseData();
    if (data)
        type->release(data, allocatedCount);
    data = nullptr;
}

void EDI::Component::moveDim(std::size_t from, std::size_t to)
{
    const std::size_t r = outerSizes.size();
    if (from >= r || to >= r)
        return;
    // Also with from == to: the moved dimension gives up its spare room, so that dropping it
    // afterwards (rank reduced) keeps every value.
    std::vector<std::size_t> perm;  // new position -> old dimension
    for (std::size_t k = 0; k < r; ++k)
        if (k != from)
            perm.push_back(k);
    // With three dimensions, from 0 and to 2, the list is {1, 2} before this line and {1, 2, 0}
    // after it.
    perm.insert(perm.begin() + to, from);
    std::vector<unsigned> newSizes(r), newCaps(r);
    for (std::size_t k = 0; k < r; ++k) {
        newSizes[k] = outerSizes[perm[k]];
        newCaps[k] = outerCapacity[perm[k]];
    }
    newCaps[to] = std::max(1u, newSizes[to]);  // the moved dimension keeps no spare room
    const std::vector<unsigned> oldCapsAll = all_capacities(*this);
    std::vector<unsigned> newCapsAll = newCaps;
    newCapsAll.insert(newCapsAll.end(), innerCapacity.begin(), innerCapacity.end());
    const std::size_t count = checked_product(newCapsAll, {});
    // Sizes, capacities and data are replaced only after the copy, so an exception from the count
    // or the allocation leaves this component unchanged.
    void* block = type->allocate(count);
    if (block && data) {
        const std::vector<unsigned> sizes = all_sizes(*this);
        const std::vector<std::size_t> oldStride = strides_of(oldCapsAll), newStride = strides_of(newCapsAll);
        const std::size_t n = sizes.size();
        bool empty = false;
        for (unsigned s : sizes)
            empty = empty || s == 0;
        std::vector<unsigned> idx(n, 0);  // index in the new order
        while (!empty) {
            std::size_t src = 0, dst = 0;
            for (std::size_t k = 0; k < n; ++k) {
                // Only outer dimensions are permuted; inner ones keep their number and take part
                // in the strides alone.
                const std::size_t oldDim = k < r ? perm[k] : k;
                src += idx[k] * oldStride[oldDim];
                dst += idx[k] * newStride[k];
            }
            type->copy(static_cast<char*>(block) + dst * type->size(),
                       static_cast<const char*>(data) + src * type->size(), 1);
            std::size_t k = n;
            while (k-- > 0) {
                const unsigned limit = k < r ? newSizes[k] : sizes[k];
                if (++idx[k] < limit)
                    break;
                idx[k] = 0;
            }
            if (k == static_cast<std::size_t>(-1))
                break;
        }
    }
    if (data)
        type->release(data, allocatedCount);
    data = block;
    allocatedCount = count;
    outerSizes = newSizes;
    outerCapacity = newCaps;
    // The outer dimensions come first in each member too, with the same numbers, so from and to
    // hold there unchanged.
    for (auto& m : members)
        m->moveDim(from, to);
}

// ---- MultiArray ------------------------------------------------------------------------------

EDI::MultiArray::MultiArray() { topLevel.push_back(std::make_unique<Component>(this, nullptr)); }

EDI::MultiArray::~MultiArray()
{
    while (!topLevel.empty())
        topLevel.pop_back();
}

// Added dimensions have size 1 here and in insertDims, which keeps the array and its components in
// step.
void EDI::MultiArray::setRank(std::size_t n)
{
    sizes.resize(n, 1u);
    for (auto& c : topLevel)
        c->setOuterRank(n);
}

void EDI::MultiArray::setSize(std::size_t d, unsigned n)
{
    if (d >= sizes.size())
        return;
    sizes[d] = n;
    for (auto& c : topLevel)
        c->setOuterSize(d, n);
}

// Opens a gap of n slices before slice p. With size 5, p 2 and n 3, the size becomes 8 and slices
// 4, 3, 2 move to 7, 6, 5. The gap is not cleared; a p at or past the old size just appends.
void EDI::MultiArray::insertSlices(std::size_t d, unsigned p, unsigned n)
{
    if (d >= sizes.size() || n == 0)
        return;
    const unsigned old = sizes[d];
    // Growth comes first, since the shift writes into slices that exist only afterwards.
    setSize(d, old + n);
    if (p >= old)
        return;
    // setSize reaches members by itself, but shift_slab does not, so this loop runs over the flat
    // list with members included.
    for (std::size_t i = 0; i < componentCount(); ++i)
        shift_slab(component(i), d, p, old, n);
}

void EDI::MultiArray::removeSlices(std::size_t d, unsigned p, unsigned n)
{
    // Comparing n with sizes[d] - p, once p is known to be in range, avoids a sum p + n that could
    // wrap.
    if (d >= sizes.size() || n == 0 || p > sizes[d] || n > sizes[d] - p)
        return;
    const unsigned size = sizes[d];
    // The slices behind the gap close up: with size 5, p 1 and n 2, slices 3 and 4 move to 1 and 2
    // and the size becomes 3. Capacity stays.
    if (p + n < size)
        for (std::size_t i = 0; i < componentCount(); ++i)
            shift_slab(component(i), d, p + n, size, -static_cast<long long>(n));
    setSize(d, size - n);
}

void EDI::MultiArray::moveDimension(std::size_t from, std::size_t to)
{
    const std::size_t r = sizes.size();
    if (from >= r || to >= r)
        return;
    const unsigned s = sizes[from];
    sizes.erase(sizes.begin() + from);
    sizes.insert(sizes.begin() + to, s);
    for (auto& c : topLevel)
        c->moveDim(from, to);
}

std::size_t EDI::MultiArray::elementCount() const
{
    std::size_t p = 1;
    for (unsigned v : sizes) {
        if (v != 0 && p > std::numeric_limits<std::size_t>::max() / v)
            return std::numeric_limits<std::size_t>::max();
        p *= v;
    }
    return p;
}

// Numbers the components level by level. Top level A and B, where A has members C and D and C has
// member E, give A, B, C, D, E with indices 0 to 4. Const methods call this, so they may write the
// cache and the index fields.
void EDI::MultiArray::rebuildFlat() const
{
    if (m_flatValid)
        return;
    m_flat.clear();
    for (const auto& c : topLevel)
        m_flat.push_back(c.get());
    // m_flat grows while this loop runs, so it goes by index and reads size() anew each time;
    // iterators would be invalidated by push_back.
    for (std::size_t i = 0; i < m_flat.size(); ++i)
        for (const auto& m : m_flat[i]->members)
            m_flat.push_back(m.get());
    for (std::size_t i = 0; i < m_flat.size(); ++i)
        m_flat[i]->index = static_cast<int>(i);
    m_flatValid = true;
}

std::size_t EDI::MultiArray::componentCount() const
{
    rebuildFlat();
    return m_flat.size();
}

// The index is the place in the flat list and may change whenever components are added or removed.
// An index out of range throws std::out_of_range.
EDI::Component& EDI::MultiArray::component(std::size_t i) const
{
    rebuildFlat();
    return *m_flat.at(i);
}

// A parent of 0 or more is a flat index and sets that component's member count; a negative one
// sets the top level. Surplus components go from the end, and new ones take the current shape.
void EDI::MultiArray::setComponentCount(std::size_t count, int parent)
{
    if (parent >= 0) {
        component(static_cast<std::size_t>(parent)).setMemberCount(count);
    } else {
        while (topLevel.size() > count)
            topLevel.pop_back();
        while (topLevel.size() < count) {
            auto c = std::make_unique<Component>(this, nullptr);
            c->adoptShape();
            topLevel.push_back(std::move(c));
        }
    }
    invalidateFlat();
}

// Folds the first k indices over the capacities: capacities {4, 5} and indices {2, 3} give 2 * 5 +
// 3 = 13. With k below the rank the result counts whole slices of the remaining dimensions, not
// elements. k must not exceed the rank.
std::size_t EDI::MultiArray::offsetOf(const unsigned* indices, std::size_t k, std::size_t comp) const
{
    const Component& c = component(comp);
    std::size_t off = 0;
    for (std::size_t d = 0; d < k; ++d)
        off = off * c.capacity(d) + indices[d];
    return off;
}

// ---- Iterators -------------------------------------------------------------------------------

EDI::const_MultiIterator::const_MultiIterator() = default;

EDI::const_MultiIterator::const_MultiIterator(const MultiArray& array, const std::vector<unsigned>* first,
                                              const std::vector<unsigned>* last, const std::vector<unsigned>* current,
                                              std::size_t component)
{
    init(&array, first, last, current, array.component(component));
}

EDI::const_MultiIterator::const_MultiIterator(const MultiArray& array, const std::vector<unsigned>* first,
                                              const std::vector<unsigned>* last, const std::vector<unsigned>* current,
                                              const Component& component)
{
    init(&array, first, last, current, component);
}

// Copies the block pointer, count, strides and bounds, so an iterator does not follow later
// resizing or type changes of the component and must be made again after them. Null first, last
// and current stand for zeros, the full sizes and first.
void EDI::const_MultiIterator::init(const MultiArray* array, const std::vector<unsigned>* first,
                                    const std::vector<unsigned>* last, const std::vector<unsigned>* current,
                                    const Component& component)
{
    m_array = array;
    m_component = &component;
    m_type = component.type;
    m_data = component.data;
    m_count = component.allocatedCount;
    const std::size_t r = component.rank();
    const std::vector<unsigned> sizes = all_sizes(component);
    m_first = first ? *first : std::vector<unsigned>(r, 0);
    m_last = last ? *last : sizes;
    m_current = current ? *current : m_first;
    m_stride = strides_of(all_capacities(component));
    m_atEnd = false;
    m_valid = m_first.size() == r && m_last.size() == r && m_current.size() == r;
    m_offset = 0;
    if (!m_valid)
        return;
    for (std::size_t d = 0; d < r; ++d) {
        m_offset += m_current[d] * m_stride[d];
        // The box is half open and must lie within the sizes, with current inside it. An empty
        // range fails, as no current is below last. Rank 0 has no test to fail and yields one
        // element.
        if (!(m_first[d] <= m_last[d] && m_last[d] <= sizes[d] && m_first[d] <= m_current[d] &&
              m_current[d] < m_last[d]))
            m_valid = false;
    }
}

// Gives null instead of an address when the iterator is invalid, at its end, without data or past
// the block. byteOffset is added unchecked, so the caller keeps it inside the element.
void* EDI::const_MultiIterator::elementAt(int byteOffset) const
{
    if (!m_valid || m_atEnd || !m_data || m_offset >= m_count)
        return nullptr;
    return static_cast<char*>(m_data) + m_offset * m_type->size() + byteOffset;
}

// Neighbours in the walk are neighbours in memory only if the fastest dimension is the last one in
// storage, whose stride is 1.
bool EDI::const_MultiIterator::contiguousRuns() const
{
    const std::size_t r = m_current.size();
    return r > 0 && dimAt(r - 1) == r - 1;
}

void EDI::const_MultiIterator::increment()
{
    if (m_atEnd)
        return;
    for (std::size_t pos = m_current.size(); pos-- > 0;) {
        const std::size_t d = dimAt(pos);
        ++m_current[d];
        m_offset += m_stride[d];
        if (m_current[d] < m_last[d])
            return;
        // Undoes all steps made in this dimension before carrying. In the box [0,2) x [1,3) with
        // strides {5, 1}, index (0, 2) steps to offset 3, falls back to 1, and the carry gives (1,
        // 1) at offset 6.
        m_offset -= (m_current[d] - m_first[d]) * m_stride[d];
        m_current[d] = m_first[d];
    }
    // Each dimension has wrapped, so current is back at first and only this flag marks the end.
    // Neither direction moves from here.
    m_atEnd = true;
}

void EDI::const_MultiIterator::decrement()
{
    if (m_atEnd)
        return;
    for (std::size_t pos = m_current.size(); pos-- > 0;) {
        const std::size_t d = dimAt(pos);
        if (m_current[d] > m_first[d]) {
            --m_current[d];
            m_offset -= m_stride[d];
            return;
        }
        // Wraps to the last index before borrowing from the next slower dimension. The test keeps
        // last - 1 from wrapping when the range is empty.
        if (m_last[d] > m_first[d]) {
            m_offset += (m_last[d] - 1 - m_current[d]) * m_stride[d];
            m_current[d] = m_last[d] - 1;
        }
    }
    m_atEnd = true;
}

// Number of elements from the current one to the end of its row in the box, which can be handled
// as one block starting at element(). It is 1 where neighbours are not adjacent in memory and 0
// when there is nothing to read.
std::size_t EDI::const_MultiIterator::runLength() const
{
    if (m_atEnd || !m_valid)
        return 0;
    if (!contiguousRuns())
        return 1;
    const std::size_t d = m_current.size() - 1;
    return m_last[d] - m_current[d];
}

void EDI::const_MultiIterator::nextRun()
{
    if (m_atEnd)
        return;
    // Jumps to the last element of the row, so that the increment below carries to the start of
    // the next one.
    if (contiguousRuns() && m_valid) {
        const std::size_t d = m_current.size() - 1;
        m_offset += (m_last[d] - 1 - m_current[d]) * m_stride[d];
        m_current[d] = m_last[d] - 1;
    }
    increment();
}

void EDI::const_MultiIterator::previousRun()
{
    if (m_atEnd)
        return;
    // Goes to the start of the row, so that the decrement lands on the last element of the row
    // before, not on its first. With a last range of [0,4), (1, 2) becomes (0, 3), where
    // runPosition is 3.
    if (contiguousRuns()) {
        const std::size_t d = m_current.size() - 1;
        m_offset -= (m_current[d] - m_first[d]) * m_stride[d];
        m_current[d] = m_first[d];
    }
    decrement();
}

std::size_t EDI::const_MultiIterator::runPosition() const
{
    if (!contiguousRuns())
        return 0;
    const std::size_t d = m_current.size() - 1;
    return m_current[d] - m_first[d];
}

// Moves along one storage dimension and keeps offset and index in step. There is no carry and no
// bounds test, so the caller must stay inside the box.
void EDI::const_MultiIterator::advance(std::size_t d, unsigned n)
{
    m_current[d] += n;
    m_offset += n * m_stride[d];
}

void EDI::const_MultiIterator::retreat(std::size_t d, unsigned n)
{
    m_current[d] -= n;
    m_offset -= n * m_stride[d];
}

EDI::DomainIterator::DomainIterator(const Variable& variable, const std::vector<std::string>& names,
                                    const std::vector<unsigned>& first, const std::vector<unsigned>& last,
                                    const std::vector<unsigned>& current, std::size_t component)
{
    const Component& comp = variable.component(component);
    const std::size_t r = comp.rank();
    std::vector<unsigned> f(r, 0), l(r, 0), c(r, 0);
    std::vector<bool> seen(r, false);
    // Equal counts, together with the test for repeats below, make the names a permutation of the
    // component's dimensions.
    bool ok = names.size() == r && first.size() == r && last.size() == r && current.size() == r;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; ok && i < r; ++i) {
        const int d = variable.findDomain(names[i]);
        if (d < 0 || static_cast<std::size_t>(d) >= r || seen[d]) {
            ok = false;
            break;
        }
        seen[d] = true;
        order.push_back(static_cast<std::size_t>(d));
        // The lists arrive in name order and are stored in dimension order, as init checks them
        // against the sizes by dimension.
        f[d] = first[i];
        l[d] = last[i];
        c[d] = current[i];
    }
    init(&variable, &f, &l, &c, comp);
    if (!ok) {
        // Must follow init, which sets m_valid itself and could find the partly filled bounds
        // acceptable.
        m_valid = false;  // a name that is no dimension's domain, or one dimension named twice
        return;
    }
    // Only the order of the walk changes; bounds and strides stay by dimension. Names that stand
    // for dimensions 1 and 0 give {1, 0}: dimension 0 runs fastest, and runs have length 1.
    m_order = order;
}
