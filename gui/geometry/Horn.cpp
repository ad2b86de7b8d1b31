// Horn.cpp — module list, layout, mismatch maintenance and joint moves of the horn.
#include "Horn.h"

#include "GeometryFactory.h"
#include "HornExteriorLinear.h"
#include "LogCategories.h"
#include "MirrorAccess.h"
#include "SimpleModules.h"
#include "Subreflectors.h"
#include "TError.h"
#include "UserMessage.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::geometry {

// Builds the horn from a combined_horn_section object and keeps its module list, its tree children
// and the object's horn_sections list in step. create appends the section modules, lays them out,
// fills unequal joints with mismatch modules, then attaches exterior and reflector. Later edits go
// through insertModule and removeModule, which lay the horn out again, or through moveModuleInput
// and moveModuleOutput, which clamp a drag and take the neighbour along. Mismatch modules get no
// entry in horn_sections, so a module index and a section index can differ. Property calls are
// routed to a part by the last index of the row.
HornPtr Horn::create(const TObjectPtr& parent, const zoral::link::ClassBasePtr& object)
{
    if (!object || object->type() != "combined_horn_section")
        return nullptr;
    auto horn = makeNode<Horn>(parent);
    horn->m_object = object;
    // A new horn is shown open, so that the first click reaches a section.
    horn->open();
    if (std::vector<zoral::link::ClassBasePtr>* sections = horn->hornSections()) {
        for (auto it = sections->begin(); it != sections->end();) {
            if (*it) {
                // Appending leaves horn_sections itself untouched, so the iterator stays valid
                // across this call.
                horn->appendSectionObject(*it);
                ++it;
            } else {
                it = sections->erase(it);  // an empty entry is dropped from the list
            }
        }
    }
    horn->layoutModules();
    horn->insertMismatches();
    // The exterior comes after the modules because its first point is read from the horn's
    // aperture, and with no modules in the horn it builds no points at all.
    if (const zoral::link::ClassBasePtr exterior = members::referenceOf(object, "horn_exterior"))
        if (exterior->type() == "piecewise_linear_exterior")
            horn->setExterior(HornExteriorLinear::create(horn, exterior));
    if (const zoral::link::ClassBasePtr reflector = members::referenceOf(object, "reflector")) {
        // A reflector the model cannot show (its outline could not be had from zoral-analysis, say
        // for a data file that has gone) leaves the slot empty but stays the horn's reflector: the
        // horn is still opened, and nothing is lost when it is saved.
        std::shared_ptr<Subreflector> module;
        try {
            module = std::dynamic_pointer_cast<Subreflector>(GeometryFactory::createModuleForObject(horn, reflector));
        } catch (const TError& e) {
            zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
        }
        // A null module must not reach setSubreflector, which would write null into the object's
        // "reflector" reference.
        if (module)
            horn->setSubreflector(module);
    }
    return horn;
}

// Gives the live list inside the mirror object, not a copy, so callers insert and erase in place.
// The result is null without an object or when the member holds no list, and callers have to test
// for it.
std::vector<zoral::link::ClassBasePtr>* Horn::hornSections() const
{
    if (!m_object)
        return nullptr;
    const auto& list = members::member(m_object, "horn_sections").references;
    return list.get();
}

// A section without a module stays in horn_sections and is only missing from the display. This is
// one more reason why positions in the two lists must not be equated.
void Horn::appendSectionObject(const zoral::link::ClassBasePtr& section)
{
    const HornModulePtr module = GeometryFactory::createModuleForObject(sharedFromThis(), section);
    if (!module) {
        qCWarning(logGeometry, "Horn: the section object %s of class %s has no module and is left out",
                  section->name().c_str(), section->type().c_str());
        return;
    }
    // The section is already in horn_sections, so updateObject is false; true would enter it a
    // second time.
    insertModule(module, moduleCount(), false);
}

HornModulePtr Horn::moduleAt(int index) const
{
    if (index < 0 || index >= moduleCount())
        return nullptr;
    return m_modules[static_cast<std::size_t>(index)];
}

int Horn::indexOf(const HornModule* module) const
{
    for (int i = 0; i < moduleCount(); ++i)
        if (m_modules[static_cast<std::size_t>(i)].get() == module)
            return i;
    return -1;
}

// Puts the module into the module list, the tree and, on request, horn_sections, then lays out the
// horn. An index from 0 to moduleCount() is a place in the module list, counting mismatch modules;
// the place in horn_sections is worked out separately.
bool Horn::insertModule(const HornModulePtr& module, int index, bool updateObject)
{
    if (module && index == -1)
        return insertModule(module, moduleCount(), false);
    if (!module || index < -1 || index > moduleCount()) {
        if (module)
            zoral::values::showUserMessage(
                zoral::values::MessageKind::Warning, "",
                "Failed to insert module into horn,\nbecause it should be inserted at a position "
                "that does not exist!\nSome module that you wanted to insert might have been "
                "lost!\n\nThis is an internal error in the software,\nand should never happen!");
        return false;
    }
    m_modules.insert(m_modules.begin() + index, module);
    // The child index equals the module index. This holds because modules take the first child
    // places, while exterior and subreflector are appended behind them.
    insertChild(index, module);
    module->setParent(sharedFromThis());
    if (updateObject) {
        std::vector<zoral::link::ClassBasePtr>* sections = hornSections();
        // The module index is the starting guess, right for index 0 and kept when the preceding
        // object is not found in the list.
        std::size_t p = static_cast<std::size_t>(index);
        if (index > 0) {
            int e = index - 1;
            // A mismatch has no entry in horn_sections to search for, so the search steps over it
            // to the section before. With modules A, mismatch, B and index 2, e goes from 1 to 0,
            // A is found at place 0 and p becomes 1, which is between A and B in the list.
            if (dynamic_cast<HornModuleMismatch*>(moduleAt(e).get()))
                e = index - 2;
            if (e >= 0 && !dynamic_cast<HornModuleMismatch*>(moduleAt(e).get()) && sections) {
                const auto it = std::find(sections->begin(), sections->end(), moduleAt(e)->object());
                if (it != sections->end())
                    p = static_cast<std::size_t>(it - sections->begin()) + 1;
            }
        }
        if (!sections || p > sections->size()) {
            // The section list and the modules disagree: a module shown but never written would be
            // lost on saving, so it does not stay in the horn.
            zoral::values::showUserMessage(zoral::values::MessageKind::Critical, "ZORAL",
                                           "Internal error occured.\nPlease report to KAVRO\nError code E701");
            // Undoes the insertion into module list and tree, then lays out again so that the
            // remaining modules close up.
            m_modules.erase(m_modules.begin() + index);
            removeChild(module);
            layoutModules();
            return false;
        }
        sections->insert(sections->begin() + static_cast<std::ptrdiff_t>(p), module->object());
    }
    layoutModules();
    return true;
}

// Takes the module out of the list and the tree and, with updateObject, its object out of
// horn_sections. Passing false suits mismatch modules, which are not listed there. A module that
// is not in the horn changes nothing, but the parent is still notified.
bool Horn::removeModule(const HornModulePtr& module, bool updateObject)
{
    const int index = indexOf(module);
    if (!module || index < 0) {
        notifyParent();
        return false;
    }
    m_modules.erase(m_modules.begin() + index);
    removeChild(module);
    if (updateObject)
        if (std::vector<zoral::link::ClassBasePtr>* sections = hornSections()) {
            const auto it = std::find(sections->begin(), sections->end(), module->object());
            if (it != sections->end())
                sections->erase(it);
        }
    layoutModules();
    return true;
}

// Places the modules end to end, starting at minus the total length so that the last one ends at z
// = 0. With lengths 0.1 and 0.05 the offsets are -0.15 and -0.05, and the running offset finishes
// at 0. It must run after any change of a length or of the module order.
void Horn::layoutModules()
{
    kavro::Unit offset = -length();
    offset.setUnlimited();
    for (const HornModulePtr& m : m_modules) {
        const kavro::UnnnnPoint p = m->position();
        kavro::Unit dz = offset;
        dz.setValue(offset.value() - p.x().value());
        const kavro::UnnnnPoint d(dz, p.y());
        m->move(d, d, false);
        // The module stands where the layout puts it, not where a move by the difference brings
        // it: after a length of 1e300 m, the difference from that far position back to the horn's
        // own loses the horn's length, which would draw every module that much beside its place.
        kavro::Unit z = m->position().x();
        z.setValue(offset.value());
        m->setPosition(kavro::UnnnnPoint(z, m->position().y()));
        m->updateMarkers();
        m->updateBoundingRect();
        m->notifyParent();
        offset.setValue(offset.value() + m->length().value());
    }
    // The last module may be a different one now, or have another output radius, so the exterior's
    // first point is matched again.
    keepExteriorAtAperture();
    notifyParent();
}

kavro::Unit Horn::length() const
{
    kavro::Unit sum("m", 0);
    for (const HornModulePtr& m : m_modules)
        sum = sum + m->length();
    return sum;
}

kavro::Unit Horn::maxRadius() const
{
    kavro::Unit r("m", 0);
    for (const HornModulePtr& m : m_modules)
        r = kavro::max(r, m->maxRadius());
    return r;
}

// Module and exterior rectangles are relative to their own positions and are shifted into horn
// coordinates before they are united; the subreflector's is taken as it stands. The empty starting
// rectangle adds nothing to the union.
QRectF Horn::boundingRect() const
{
    QRectF rect;
    for (const HornModulePtr& m : m_modules) {
        const QRectF r = m->boundingRect().translated(m->position().x().value(), m->position().y().value());
        rect = rect.united(r);
    }
    if (m_exterior)
        rect = rect.united(m_exterior->boundingRect().translated(m_exterior->position().toPointF()));
    if (m_subreflector)
        rect = rect.united(m_subreflector->boundingRect());
    return rect;
}

Outline Horn::outlinePoints() const
{
    Outline out;
    for (const HornModulePtr& m : m_modules) {
        const Outline part = m->outlinePoints();
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The test is relative to b: 0.0100001 against 0.01 differs by about 1e-5 and counts as different,
// while a deviation of 1e-7 does not. Two zero radii give NaN, which compares false, so they count
// as equal.
bool Horn::radiiDiffer(const kavro::Unit& a, const kavro::Unit& b)
{
    return std::fabs((b.value() - a.value()) / b.value()) > 1e-6;  // b = 0: NaN or infinity, as IEEE says
}

// Fills each joint with unequal radii that has no mismatch module yet. The module count is read
// again on every pass because the list grows; after an insertion at i + 1, the next pass meets the
// new mismatch and skips it.
void Horn::insertMismatches()
{
    for (int i = 0; i < moduleCount() - 1; ++i) {
        const HornModulePtr a = moduleAt(i), b = moduleAt(i + 1);
        if (dynamic_cast<HornModuleMismatch*>(a.get()) || dynamic_cast<HornModuleMismatch*>(b.get()))
            continue;
        if (!radiiDiffer(a->outputPoint().y(), b->inputPoint().y()))
            continue;
        const auto mismatch = HornModuleMismatch::create(sharedFromThis());
        // Both ends are set before insertion, because insertModule runs the layout and that reads
        // the mismatch's length.
        mismatch->setInputPoint(a->outputPoint());
        mismatch->setOutputPoint(b->inputPoint());
        insertModule(mismatch, i + 1, false);
    }
}

// Adds the mismatches that have become necessary, then drops those whose neighbours now meet at
// the same radius. Removal asks for exactly equal values, whereas insertion uses the tolerance of
// radiiDiffer.
void Horn::updateMismatches()
{
    insertMismatches();
    // Walking from the back keeps the indices still to be visited valid after a removal. The first
    // and last modules are left out, since a mismatch needs a neighbour on either side.
    for (int j = moduleCount() - 2; j >= 1; --j) {
        const HornModulePtr m = moduleAt(j);
        if (!dynamic_cast<HornModuleMismatch*>(m.get()))
            continue;
        if (moduleAt(j - 1)->outputPoint().y().value() == moduleAt(j + 1)->inputPoint().y().value())
            removeModule(m, false);
    }
}

// A joint may move only as far as both adjoining modules permit, so the limits are combined by
// their minimum. At an end of the horn the single module decides.
UnitQuad Horn::moduleJointLimits(const HornModulePtr& before, const HornModulePtr& after)
{
    if (before && after)
        return UnitQuad::minimum(before->outputLimits(), after->inputLimits());
    if (before)
        return before->outputLimits();
    if (after)
        return after->inputLimits();
    return UnitQuad::unbounded();
}

kavro::UnnnnPoint Horn::clampDisplacement(const UnitQuad& q, const kavro::UnnnnPoint& d)
{
    kavro::Unit dx = d.x(), dy = d.y();
    dx.setUnlimited();
    dy.setUnlimited();
    if (dx.value() < 0 && -dx.value() > q.first.value())
        dx.setValue(-q.first.value());
    else if (dx.value() >= 0 && dx.value() > q.second.value())
        dx.setValue(q.second.value());
    if (dy.value() < 0 && -dy.value() > q.fourth.value())
        dy.setValue(-q.fourth.value());
    else if (dy.value() >= 0 && dy.value() > q.third.value())
        dy.setValue(q.third.value());
    return kavro::UnnnnPoint(dx, dy);
}

// Moves the joint in front of the module: its input and the output of the module before it receive
// the same clamped displacement, which keeps them attached.
void Horn::moveModuleInput(const HornModulePtr& module, kavro::UnnnnPoint d)
{
    const int k = indexOf(module);
    if (k < 0)
        return;
    const HornModulePtr before = moduleAt(k - 1);
    d = clampDisplacement(moduleJointLimits(before, module), d);
    module->setInputPoint(module->inputPoint() + d);
    module->updateMarkers();
    module->notifyParent();
    // Without a module before it the input is the horn's free end, so the layout is run again to
    // bring the aperture back to z = 0.
    if (!before) {
        layoutModules();
    } else {
        before->setOutputPoint(before->outputPoint() + d);
        before->updateMarkers();
        before->notifyParent();
    }
    // Moving one end of a waveguide also changes the radius at its other end, so a mismatch there
    // may be needed or may have become superfluous. The same holds for a waveguide on the other
    // side of the joint.
    if (dynamic_cast<HornModuleWaveguide*>(module.get()))
        updateMismatches();
    if (dynamic_cast<HornModuleWaveguide*>(before.get()))
        updateMismatches();
    keepExteriorAtAperture();
    notifyParent();
}

// Counterpart of moveModuleInput for the joint behind the module. The clamped displacement goes to
// the module's output and to the next module's input, if there is one.
void Horn::moveModuleOutput(const HornModulePtr& module, kavro::UnnnnPoint d)
{
    const int k = indexOf(module);
    if (k < 0)
        return;
    const HornModulePtr after = moduleAt(k + 1);
    d = clampDisplacement(moduleJointLimits(module, after), d);
    module->setOutputPoint(module->outputPoint() + d);
    if (after)
        after->setInputPoint(after->inputPoint() + d);
    module->updateMarkers();
    module->notifyParent();
    if (after) {
        after->updateMarkers();
        after->notifyParent();
    } else {
        // The layout keeps the aperture at z = 0, so everything before it moved by -d: the views
        // follow, and the dragged end stays under the cursor while the rest stays put.
        layoutModules();
        if (const TObjectPtr top = root())
            top->notifyMoved(kavro::UnnnnPoint(d.x(), kavro::Unit("m", 0)));
    }
    if (dynamic_cast<HornModuleWaveguide*>(module.get()))
        updateMismatches();
    if (dynamic_cast<HornModuleWaveguide*>(after.get()))
        updateMismatches();
    // Needed even when no layout ran: an inner joint move can change the aperture radius if the
    // next module is a waveguide at the aperture.
    keepExteriorAtAperture();
    notifyParent();
}

void Horn::keepExteriorAtAperture()
{
    // The outer wall starts at the aperture: its first point is the horn's, whichever joint move or
    // layout changed the aperture radius (a waveguide at the aperture changes it with its input).
    if (!m_exterior || m_modules.empty() || m_exterior->count() == 0)
        return;
    // Only the radius is compared, and an equal one leaves the exterior untouched, so no needless
    // point move is triggered.
    const kavro::Unit aperture = outputPoint().y();
    if (m_exterior->pointPosition(0).y().value() != aperture.value())
        m_exterior->setFirstPointRadius(aperture);
}

// Finds the joint closest to x0. Index i stands for the input of module i and moduleCount() for
// the aperture. With inputs at -0.15 and -0.05, x0 = -0.04 has distances 0.11, 0.01 and 0.04,
// giving index 1 and position -0.05. The strict comparison lets the earlier joint win a tie, and a
// horn without modules yields index 0 at position 0.
std::pair<int, double> Horn::nearestJoint(double x0) const
{
    double best = 1.7976931348623157e308, position = 0;
    int index = -1;
    for (int i = 0; i < moduleCount(); ++i) {
        const double a = moduleAt(i)->absolutePosition().x().value();
        if (std::fabs(a - x0) < best) {
            best = std::fabs(a - x0);
            index = i;
            position = a;
        }
    }
    if (std::fabs(0 - x0) < best) {  // the aperture at z = 0
        index = moduleCount();
        position = 0;
    }
    return {index, position};
}

// Collects the rows of all parts and appends a tag to each index path, which rowPart later uses to
// find the part again. Module tags follow the current order, so rows obtained before an insertion
// or removal may point to another module.
QList<zoral::link::PropertyDescriptor> Horn::propertyItems() const
{
    QList<zoral::link::PropertyDescriptor> list;
    auto add = [&list](const HornModulePtr& part, int tag) {
        if (!part)
            return;
        QList<zoral::link::PropertyDescriptor> rows = part->propertyItems();
        rows::appendIndex(rows, tag);
        list += rows;
    };
    for (int i = 0; i < moduleCount(); ++i)
        add(moduleAt(i), 1000 + i);
    add(m_exterior, 2000);
    add(m_subreflector, 2001);
    return list;
}

// Reverses the tagging of propertyItems; tag 1002, for example, leads to module 2. Callers must
// strip that last index with withoutLastIndex before asking the part, which knows only its own
// path.
HornModulePtr Horn::rowPart(const zoral::link::PropertyDescriptor& row) const
{
    if (row.indexPath.empty())
        return nullptr;
    const int tag = row.indexPath.back();
    if (tag >= 1000 && tag < 2000)
        return moduleAt(tag - 1000);  // null when the module is gone
    if (tag == 2000)
        return m_exterior;
    if (tag == 2001)
        return m_subreflector;
    return nullptr;
}

QVariant Horn::itemValue(const zoral::link::PropertyDescriptor& row) const
{
    const HornModulePtr part = rowPart(row);
    return part ? part->itemValue(rows::withoutLastIndex(row)) : QVariant();
}

QString Horn::itemValueText(const zoral::link::PropertyDescriptor& row) const
{
    const HornModulePtr part = rowPart(row);
    return part ? part->itemValueText(rows::withoutLastIndex(row)) : QString();
}

void Horn::setItemValue(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    if (const HornModulePtr part = rowPart(row))
        part->setItemValue(rows::withoutLastIndex(row), value);
}

// Returns false when the part is gone, so the caller learns that nothing was set.
bool Horn::setValueUndoable(const zoral::link::PropertyDescriptor& row, const QVariant& value)
{
    const HornModulePtr part = rowPart(row);
    return part ? part->setValueUndoable(rows::withoutLastIndex(row), value) : false;
}

QString Horn::itemValueRefusal(const zoral::link::PropertyDescriptor& row, const QVariant& value) const
{
    const HornModulePtr part = rowPart(row);
    return part ? part->itemValueRefusal(rows::withoutLastIndex(row), value) : QString();
}

std::shared_ptr<zoral::link::PropertyObject> Horn::ownerOf(const zoral::link::PropertyDescriptor& row) const
{
    const HornModulePtr part = rowPart(row);
    return part ? part->ownerOf(rows::withoutLastIndex(row)) : nullptr;
}

// Exterior and subreflector use their own title, and the section modules the name of their object.
// A part without an object gets an empty title.
QString Horn::groupTitle(const zoral::link::PropertyDescriptor& row) const
{
    const HornModulePtr part = rowPart(row);
    if (!part)
        return {};
    if (part == m_exterior || part == m_subreflector)
        return part->title();
    const zoral::link::ClassBasePtr o = part->object();
    return o ? QString::fromStdString(o->name()) : QString();
}

// The last module's output is relative to that module, so its axial position is added: position
// -0.05 and output 0.05 give z = 0. The radius is taken over without any offset.
kavro::UnnnnPoint Horn::outputPoint() const
{
    if (m_modules.empty())
        return kavro::UnnnnPoint("m", 0, 0);
    const HornModulePtr& last = m_modules.back();
    const kavro::UnnnnPoint q = last->outputPoint();
    kavro::Unit z = q.x();
    z.setUnlimited();
    z.setValue(last->position().x().value() + q.x().value());
    return kavro::UnnnnPoint(z, q.y());
}

// Replaces the exterior in the tree and points "horn_exterior" to the new one's object. A null
// exterior leaves that reference as it is; detachExterior is the call that clears it.
void Horn::setExterior(const std::shared_ptr<HornExteriorLinear>& exterior)
{
    if (m_exterior)
        removeChild(m_exterior);
    m_exterior = exterior;
    if (exterior) {
        exterior->setParent(sharedFromThis());
        appendChild(exterior);
        if (m_object)
            members::referenceOf(m_object, "horn_exterior") = exterior->object();
        // Runs after the parent is set, since the first point comes from the horn and the exterior
        // has to know it by then.
        exterior->backObjectChanged();
    }
    notifyParent();
}

// Unlike setExterior, this also writes a null reference, so passing null removes the reflector
// from the horn's object as well.
void Horn::setSubreflector(const std::shared_ptr<Subreflector>& subreflector)
{
    if (m_subreflector)
        removeChild(m_subreflector);
    m_subreflector = subreflector;
    if (subreflector) {
        subreflector->setParent(sharedFromThis());
        appendChild(subreflector);
    }
    if (m_object)
        members::referenceOf(m_object, "reflector") = subreflector ? subreflector->object() : nullptr;
    notifyParent();
}

void Horn::detachExterior()
{
    if (!m_exterior)
        return;
    removeChild(m_exterior);
    m_exterior.reset();
    if (m_object)
        members::referenceOf(m_object, "horn_exterior") = nullptr;
    notifyParent();
}

int Horn::nearestJointIndex(const kavro::UnnnnPoint& p) const { return nearestJoint(p.x().value()).first; }
kavro::Unit Horn::nearestJointPosition(const kavro::UnnnnPoint& p) const
{
    return kavro::Unit("m", nearestJoint(p.x().value()).second);
}

}  // namespace zoral::geometry
