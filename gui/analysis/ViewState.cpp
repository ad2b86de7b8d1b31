// ViewState.cpp — attributes in written order and child look-up of a window's saved state.
#include "ViewState.h"

namespace zoral::analysis {

void ViewState::set(const QString& name, const QString& value)
{
    // The first entry of that name is overwritten in place, so setting "x" again in (x, y) keeps
    // the order x, y.
    for (auto& attribute : attributes)
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    attributes.append({name, value});
}

void ViewState::set(const QString& name, int value) { set(name, QString::number(value)); }

bool ViewState::has(const QString& name) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == name)
            return true;
    return false;
}

QString ViewState::value(const QString& name, const QString& fallback) const
{
    // An attribute present with empty text gives that empty text; the fallback serves only a
    // missing name.
    for (const auto& attribute : attributes)
        if (attribute.first == name)
            return attribute.second;
    return fallback;
}

const ViewState* ViewState::child(const QString& kind) const
{
    for (const ViewState& c : children)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

ViewState& ViewState::add(const QString& kind)
{
    children.append(ViewState{kind, {}, {}});
    // The reference points into the children list, which a further add to the same state may
    // reallocate, so one child is filled in before the next is added.
    return children.last();
}

}  // namespace zoral::analysis
