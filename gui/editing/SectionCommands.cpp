// SectionCommands.cpp — insertion and removal of sections, and the fitting of new sections.
#include "SectionCommands.h"

#include "CreateHornCommand.h"
#include "EditAcceptance.h"
#include "GeometryFactory.h"
#include "HornExteriorLinear.h"
#include "MirrorAccess.h"
#include "SimpleModules.h"
#include "TError.h"
#include "UserMessage.h"
#include "VariableGuard.h"
#include "ZoralProxy.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

namespace {

// Opening angle given to a section appended at the aperture: tan(10°) is about 0.176, so a length
// of 100 mm widens the radius by about 17.6 mm.
constexpr double kFlareAngle = 0.17453292519943295;  // 10 degrees, in radians
// Input radius of a step placed alone at the throat, as a share of the radius behind it: 9 mm in
// front of 10 mm.
constexpr double kLoneStepFactor = 0.9;

// A null pointer gives false, so callers need no check of their own.
bool isMismatch(const TObjectPtr& m) { return dynamic_cast<const HornModuleMismatch*>(m.get()) != nullptr; }

HornModulePtr asModule(const TObjectPtr& object) { return std::dynamic_pointer_cast<HornModule>(object); }

// Takes only the value of r: the axial coordinate stays, and the radius is a changed copy of the
// point's own, not r itself.
kavro::UnnnnPoint withRadius(const kavro::UnnnnPoint& p, const kavro::Unit& r)
{
    kavro::Unit y = p.y();
    y.setValue(r.value());
    return kavro::UnnnnPoint(p.x(), y);
}

// A new mismatch module for the junction from a's output to b's input.
HornModulePtr newMismatch(const std::shared_ptr<Horn>& horn, const HornModulePtr& a, const HornModulePtr& b)
{
    const auto mismatch = HornModuleMismatch::create(horn);
    mismatch->setInputPoint(a->outputPoint());
    mismatch->setOutputPoint(b->inputPoint());
    return mismatch;
}

// A mismatch is drawn between the radii of its neighbours, which an edit beside it may change.
void refreshMismatchPoints(const std::shared_ptr<Horn>& horn)
{
    // The bounds leave out the first and last module, so both neighbours exist; with fewer than
    // three modules the loop does nothing.
    for (int i = 1; i + 1 < horn->moduleCount(); ++i) {
        const HornModulePtr m = horn->moduleAt(i);
        if (!isMismatch(m))
            continue;
        m->setInputPoint(horn->moduleAt(i - 1)->outputPoint());
        m->setOutputPoint(horn->moduleAt(i + 1)->inputPoint());
    }
}

// The section object of a combined section holding exactly one, when it is of a profiled kind.
ClassBasePtr loneProfiledSection(const ClassBasePtr& sections)
{
    if (!sections)
        return nullptr;
    const auto& list = geometry::members::member(sections, "horn_sections").references;
    // Several sections give null as well, since the caller spreads the nodes of one profile
    // between both end radii.
    if (!list || list->size() != 1 || !list->front())
        return nullptr;
    static const char* const kinds[] = {"smooth_walled_section", "single_depth_corrugated_section",
                                        "dual_depth_corrugated_section", "single_depth_mode_converter"};
    const ClassBasePtr s = list->front();
    for (const char* k : kinds)
        if (s->type() == k)
            return s;
    return nullptr;
}

// The attribute holding the radius at a junction, for the variable question; none when the module
// has no radius attribute.
AttributeReference junctionReference(const HornModulePtr& before, const HornModulePtr& after)
{
    // The module in front of the junction is asked first, the one behind only when there is none
    // in front. A TError means the module has no such attribute and ends in the empty reference.
    try {
        if (before)
            return before->outputAttribute();
        if (after)
            return after->inputAttribute();
    } catch (const TError&) {
    }
    return {};
}

// The twins of an object and of what it holds, when it has them at all (a detached object has none).
bool hasTwins(const ClassBasePtr& o) { return o && o->mode() != 2 && ZoralProxy::exists(); }
// Counterpart of deleteTwins(): insertModules() calls it when a section or the horn's object comes
// back into use.
void recreateTwins(const ClassBasePtr& o)
{
    if (hasTwins(o))
        o->recreateInBackground();
}
// Removes only the twins; the object itself lives on in the command, which is what lets undo put
// the same section back.
void deleteTwins(const ClassBasePtr& o)
{
    if (hasTwins(o))
        o->deleteInBackground();
}

}  // namespace

// Null, or an object that is not a horn module, counts as radius zero.
kavro::Unit moduleOutputRadius(const TObjectPtr& object)
{
    const HornModulePtr m = asModule(object);
    return m ? m->outputPoint().y() : kavro::Unit("m", 0);
}

kavro::Unit moduleInputRadius(const TObjectPtr& object)
{
    const HornModulePtr m = asModule(object);
    return m ? m->inputPoint().y() : kavro::Unit("m", 0);
}

// Writes the horn's object to the analysis program. A horn without twins is skipped, which also
// ensures that the proxy exists before instance() is used.
void sendHornToAnalysis(const std::shared_ptr<Horn>& horn)
{
    // An edit under its check is written, and a refusal told, by the check itself.
    if (!horn || !hasTwins(horn->object()) || views::CheckedEdit::active())
        return;
    // The error stops here and becomes a warning, so a redo or undo that ends with this call still
    // completes.
    try {
        ZoralProxy::instance()->writeObjects({horn->object()});
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
    }
}

// ---- radius matching ------------------------------------------------------------------------------

void matchInsertedRadii(const EditingProject* project, const std::vector<HornModulePtr>& modules,
                        const HornModulePtr& before, const HornModulePtr& after, const ClassBasePtr& sections)
{
    if (modules.empty())
        return;
    const HornModulePtr first = modules.front(), last = modules.back();
    // S is the radius wanted at the input of the first new module, E the one at the output of the
    // last. Both start from the modules' own radii, which stay where no case below replaces them.
    kavro::Unit S = moduleInputRadius(first), E = moduleOutputRadius(last);
    const bool loneStep = modules.size() == 1 && dynamic_cast<HornModuleStep*>(first.get());
    const bool loneAxial = modules.size() == 1 && dynamic_cast<HornModuleAxialCorrugations*>(first.get());
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    const auto exteriorRule = [&] {
        if (horn && horn->exterior() && !loneAxial)
            E = S;  // the wall outside takes over at the aperture: no flare of its own
    };
    // Behind an existing module the input takes over its output radius. With a module on the other
    // side too, the new part bridges the gap: between 10 mm and 25 mm, S is 10 mm and E is 25 mm.
    if (before) {
        S = moduleOutputRadius(before);
        if (loneAxial && first->object() && first->object()->type() == "simple_axial_corrugated_section") {
            kavro::Unit& r = geometry::members::unitOf(first->object(), "input_radius");
            r.setValue(S.value());
        }
        if (after) {
            E = moduleInputRadius(after);
        } else {
            // Copying S first gives E its unit; only the value is then replaced. From 10 mm over a
            // length of 100 mm E becomes about 27.6 mm, or stays 10 mm when the exterior rule
            // applies.
            E = S;
            E.setValue(S.value() + first->length().value() * std::tan(kFlareAngle));
            exteriorRule();
        }
    } else if (after) {
        // In front of the throat the new part is a straight continuation of the horn's input
        // radius. A lone step needs two different radii, so its input is made smaller.
        E = moduleInputRadius(after);
        S = E;
        if (loneStep)
            S.setValue(kLoneStepFactor * E.value());
    } else {
        // In an empty horn the modules keep their own radii, except that an exterior makes the
        // output equal to the input.
        exteriorRule();
    }

    first->setInputPoint(withRadius(first->inputPoint(), S));

    if (const ClassBasePtr section = loneProfiledSection(sections)) {
        const ClassBasePtr profile = geometry::members::referenceOf(section, "profile");
        if (profile && profile->type() == "spline_profile") {
            auto& nodes = geometry::members::rows2Of(profile, "data_points");
            // Radii are held independently of their display unit, while the node table holds plain
            // numbers in the profile's own unit, so both ends are divided by that unit's factor
            // first.
            const double factor = geometry::members::lengthFactor(geometry::members::itemText(profile, "rho_unit"));
            const double s = S.value() / factor, e = E.value() / factor;
            // The signed count matters: for an empty table m - 2 is negative and the loop does not
            // run, where an unsigned size would wrap. With 5 nodes, s = 10 and e = 30, nodes 1 to
            // 3 become 15, 20 and 25; the end nodes are not written here.
            const int m = static_cast<int>(nodes.size());
            for (int i = 1; i <= m - 2; ++i)
                nodes[static_cast<std::size_t>(i)][1].setValue(s + i * (e - s) / (m - 1));
            if (first->profile())
                first->profile()->updateData();
        }
    }

    // Axial corrugations and waveguides keep the output point they have after the input was set;
    // any other last module is moved to E.
    if (!dynamic_cast<HornModuleAxialCorrugations*>(last.get()) && !dynamic_cast<HornModuleWaveguide*>(last.get()))
        last->setOutputPoint(withRadius(last->outputPoint(), E));
}

// ---- the command ----------------------------------------------------------------------------------

CommandInsertRemoveSection::CommandInsertRemoveSection(QUndoCommand* parent, const QString& text)
    : QUndoCommand(text, parent)
{
}

// Position p is the index the first new module gets, from 0 (throat) to the module count
// (aperture). The result is a composite owning the command; null means nothing to insert, a bad
// position or a refused variable question. The horn's module list is not changed until redo().
QUndoCommand* CommandInsertRemoveSection::createInsert(int p, bool matchRadii, const EditingProjectPtr& project,
                                                       const ClassBasePtr& sections)
{
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    if (!horn || !sections || p < 0 || p > horn->moduleCount())
        return nullptr;
    const int n = horn->moduleCount();
    HornModulePtr mismatchBefore, mismatchAfter, before, after;
    // A mismatch is no real neighbour, so the search looks past it for the section whose radius
    // counts. In the list A, mismatch, B, position 2 gives before = A with mismatchBefore set, and
    // position 1 gives after = B with mismatchAfter set.
    if (p >= 1) {
        before = horn->moduleAt(p - 1);
        if (isMismatch(before)) {
            mismatchBefore = before;
            before = horn->moduleAt(p - 2);
        }
    }
    if (p <= n - 1) {
        after = horn->moduleAt(p);
        if (isMismatch(after)) {
            mismatchAfter = after;
            after = horn->moduleAt(p + 1);
        }
    }

    // Held by unique_ptr so that each early return deletes the composite together with its
    // children.
    std::unique_ptr<QUndoCommand> composite(newCompositeCommand(QObject::tr("insert section(s)")));
    // Asked before the command is made: children run in the order they were added, so a step the
    // guard adds to the composite is redone before the insertion and undone after it.
    if (!guardAttribute(project.get(), composite.get(), junctionReference(before, after)))
        return nullptr;

    auto* command = new CommandInsertRemoveSection(composite.get(), "insert section(s)");
    command->m_position = p;
    command->m_horn = horn;
    // Objects for which the factory has no module are left out; if none remains, there is no
    // command.
    for (const ClassBasePtr& s : *geometry::members::member(sections, "horn_sections").references)
        if (HornModulePtr m = GeometryFactory::createModuleForObject(horn, s))
            command->m_modules.push_back(std::move(m));
    if (command->m_modules.empty())
        return nullptr;
    // Must come before the comparisons below, because the fitted radii decide which mismatches are
    // needed.
    if (matchRadii)
        matchInsertedRadii(project.get(), command->m_modules, before, after, sections);

    const HornModulePtr first = command->m_modules.front(), last = command->m_modules.back();
    // An existing mismatch goes (action 1) only when the radii now meet exactly. Otherwise it
    // stays and finish() refits it. A junction without one gets a new mismatch (action 2) when the
    // radii differ.
    if (mismatchBefore) {
        if (moduleOutputRadius(before).value() == moduleInputRadius(first).value()) {
            command->m_beforeAction = 1;
            command->m_mismatchBefore = mismatchBefore;
            command->m_position = p - 1;  // the mismatch leaves the list in front of the new modules
        }
    } else if (before && moduleOutputRadius(before).value() != moduleInputRadius(first).value()) {
        command->m_beforeAction = 2;
        command->m_mismatchBefore = newMismatch(horn, before, first);
    }
    if (mismatchAfter) {
        if (moduleOutputRadius(last).value() == moduleInputRadius(after).value()) {
            command->m_afterAction = 1;
            command->m_mismatchAfter = mismatchAfter;
        }
    } else if (after && moduleOutputRadius(last).value() != moduleInputRadius(after).value()) {
        command->m_afterAction = 2;
        command->m_mismatchAfter = newMismatch(horn, last, after);
    }
    return composite.release();
}

// Removes one section and repairs the junction it leaves. A mismatch cannot be removed by itself,
// since it exists only because of its neighbours' radii.
QUndoCommand* CommandInsertRemoveSection::createRemove(const EditingProjectPtr& project, const TObjectPtr& object)
{
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    const HornModulePtr x = asModule(object);
    if (!horn || !x || isMismatch(x) || horn->indexOf(x) < 0)
        return nullptr;
    std::unique_ptr<QUndoCommand> composite(newCompositeCommand(QObject::tr("Delete section")));
    if (!guardObject(project.get(), composite.get(), x->object()))
        return nullptr;
    auto* command = new CommandInsertRemoveSection(composite.get(), "remove section");
    command->m_modules.push_back(x);
    command->m_horn = horn;
    command->m_removing = true;
    const int p = horn->indexOf(x), n = horn->moduleCount();
    command->m_position = p;
    // The last module takes the horn with it: the deletion is added as a second child, so it runs
    // after the section is out and is undone before the section returns.
    if (p == 0 && n == 1) {
        CommandCreateHorn::createDelete(composite.get(), project);
        return composite.release();
    }

    HornModulePtr mismatchBefore, mismatchAfter, before, after;
    if (p >= 1) {
        before = horn->moduleAt(p - 1);
        if (isMismatch(before)) {
            mismatchBefore = before;
            before = p >= 2 ? horn->moduleAt(p - 2) : nullptr;
        }
    }
    if (p <= n - 2) {
        after = horn->moduleAt(p + 1);
        if (isMismatch(after)) {
            mismatchAfter = after;
            after = p <= n - 3 ? horn->moduleAt(p + 2) : nullptr;
        }
    }
    if (before && after) {
        const bool equal = moduleOutputRadius(before).value() == moduleInputRadius(after).value();
        // With a mismatch on both sides one is surplus in any case, so the rear one goes. The
        // front one stays for the new junction, unless the radii agree: A, M1, X, M2, B becomes A,
        // M1, B or just A, B.
        if (mismatchBefore && mismatchAfter) {
            command->m_afterAction = 1;
            command->m_mismatchAfter = mismatchAfter;
            if (equal) {
                command->m_beforeAction = 1;
                command->m_mismatchBefore = mismatchBefore;
                // Undo puts everything back at this one index, so it must be that of the frontmost
                // module taken out. For A, M1, X, M2, B it is 1: M2, X and M1 are inserted there
                // in turn and push each other back into order.
                command->m_position = p - 1;
            }
        } else if (mismatchBefore) {
            if (equal) {
                command->m_beforeAction = 1;
                command->m_mismatchBefore = mismatchBefore;
                command->m_position = p - 1;
            }
        } else if (mismatchAfter) {
            if (equal) {
                command->m_afterAction = 1;
                command->m_mismatchAfter = mismatchAfter;
            }
        } else if (!equal) {
            command->m_beforeAction = 2;
            command->m_mismatchBefore = newMismatch(horn, before, after);
        }
    } else if (before && mismatchBefore) {
        command->m_beforeAction = 1;
        command->m_mismatchBefore = mismatchBefore;
        command->m_position = p - 1;
    } else if (after && mismatchAfter) {
        command->m_afterAction = 1;
        command->m_mismatchAfter = mismatchAfter;
    }
    return composite.release();
}

// Inserts at m_position like the sections do, so the call's place in redo() and undo() decides the
// order in the list. The flag is false for mismatches and true for sections, here as in
// mismatchOut().
void CommandInsertRemoveSection::mismatchIn(const HornModulePtr& mismatch)
{
    m_horn->insertModule(mismatch, m_position, false);
}

void CommandInsertRemoveSection::mismatchOut(const HornModulePtr& mismatch) { m_horn->removeModule(mismatch, false); }

// Works from rear to front, with m_position as the single index: the rear mismatch first, then the
// sections, then the front mismatch. Each insertion pushes the earlier ones back. Inserting X
// between A and B with two new mismatches gives A, M2, B, then A, X, M2, B, then A, M1, X, M2, B.
void CommandInsertRemoveSection::redo()
{
    if (!m_horn)
        return;
    // The aperture radius and the exterior's first point must be taken before the list changes;
    // afterwards the old values are gone.
    const kavro::Unit aperture = m_horn->outputPoint().y();
    saveExterior();
    if (m_afterAction == 1)
        mismatchOut(m_mismatchAfter);
    else if (m_afterAction == 2)
        mismatchIn(m_mismatchAfter);
    if (m_removing)
        removeModules();
    else
        insertModules();
    if (m_beforeAction == 1)
        mismatchOut(m_mismatchBefore);
    else if (m_beforeAction == 2)
        mismatchIn(m_mismatchBefore);
    followAperture(aperture);
    finish();
}

// Reverses each action but keeps the rear-to-front order of redo(), because the reinsertions again
// share one index.
void CommandInsertRemoveSection::undo()
{
    if (!m_horn)
        return;
    if (m_afterAction == 1)
        mismatchIn(m_mismatchAfter);
    else if (m_afterAction == 2)
        mismatchOut(m_mismatchAfter);
    if (m_removing)
        insertModules();
    else
        removeModules();
    if (m_beforeAction == 1)
        mismatchIn(m_mismatchBefore);
    else if (m_beforeAction == 2)
        mismatchOut(m_mismatchBefore);
    restoreExterior();
    finish();
}

void CommandInsertRemoveSection::insertModules()
{
    // Tested before the first insertion: the horn's own twins were deleted with its last module
    // and have to exist again before those of its sections.
    if (m_horn->moduleCount() == 0)
        recreateTwins(m_horn->object());
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        m_horn->insertModule(m_modules[i], m_position + static_cast<int>(i), true);
        recreateTwins(m_modules[i]->object());
    }
}

// The mirror image of insertModules(): each section leaves the horn before its twins are deleted,
// and the horn's twins go last, once the list is empty.
void CommandInsertRemoveSection::removeModules()
{
    for (const HornModulePtr& m : m_modules) {
        m_horn->removeModule(m, true);
        deleteTwins(m->object());
    }
    if (m_horn->moduleCount() == 0)
        deleteTwins(m_horn->object());
}

// Runs at every redo, so undo returns to the wall as it was just before the latest one. Point 0 is
// enough, since it is the only one followAperture() sets.
void CommandInsertRemoveSection::saveExterior()
{
    const std::shared_ptr<HornExteriorLinear> exterior = m_horn->exterior();
    m_exteriorSaved = exterior && exterior->count() > 0;
    if (m_exteriorSaved)
        m_exteriorPoint = exterior->pointPosition(0);
}

void CommandInsertRemoveSection::followAperture(const kavro::Unit& before)
{
    // The outer wall starts at the aperture; an edit that leaves the aperture where it was leaves
    // the wall alone.
    const std::shared_ptr<HornExteriorLinear> exterior = m_horn->exterior();
    if (exterior && m_horn->moduleCount() > 0 && m_horn->outputPoint().y().value() != before.value())
        exterior->setFirstPointRadius(m_horn->outputPoint().y());
}

void CommandInsertRemoveSection::restoreExterior()
{
    const std::shared_ptr<HornExteriorLinear> exterior = m_horn->exterior();
    // The saved flag alone is not enough: the exterior is fetched afresh and must still have a
    // first point to move.
    if (m_exteriorSaved && exterior && exterior->count() > 0)
        exterior->movePoint(0, m_exteriorPoint);
}

// Common end of redo() and undo(). The mismatches take their neighbours' radii first, then the
// modules are laid out, and only the finished geometry is sent and announced. An emptied horn is
// not sent, as its twins are already deleted, but its parent is still notified.
void CommandInsertRemoveSection::finish()
{
    refreshMismatchPoints(m_horn);
    m_horn->layoutModules();
    if (m_horn->moduleCount() > 0)
        sendHornToAnalysis(m_horn);
    m_horn->notifyParent();
}

}  // namespace zoral::editing
