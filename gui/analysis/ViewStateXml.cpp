// ViewStateXml.cpp — windows' saved states to and from the project file's elements.
#include "ViewStateXml.h"

#include "PlotCurveParametric.h"

#include <QDomNamedNodeMap>

using namespace zoral::plot;

namespace zoral::analysis {

ViewState viewStateOf(const QDomElement& element)
{
    ViewState state{element.tagName(), {}, {}};
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        state.attributes.append({a.name(), a.value()});
    }
    // Stepping from element to element skips text and comments, so these are lost when a state is
    // read and written back. Each child is read the same way, to the full depth of the tree.
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        state.children.append(viewStateOf(e));
    return state;
}

QDomElement elementOf(const ViewState& state, QDomDocument& document)
{
    // The new element belongs to the document but has no place in its tree until the caller
    // appends it.
    QDomElement element = document.createElement(state.kind);
    for (const auto& [name, value] : state.attributes)
        element.setAttribute(name, value);
    for (const ViewState& child : state.children)
        element.appendChild(elementOf(child, document));
    return element;
}

QDomElement elementOf(const ViewState& state)
{
    QDomDocument document("tmp");
    QDomElement root = document.createElement("MyML");
    document.appendChild(root);
    // QDom handles are reference counted, so the returned element stays usable after the local
    // document goes.
    return root.appendChild(elementOf(state, document)).toElement();
}

QString documentText(const QString& type, const ViewState& root, int indent)
{
    // The type becomes the name in the text's DOCTYPE line.
    QDomDocument document(type);
    document.appendChild(elementOf(root, document));
    return document.toString(indent);
}

QList<ViewState> savedWindows(const QDomDocument& document, const QString& listName)
{
    QList<ViewState> windows;
    // The search covers all depths below the document element, not just its direct children.
    // Without a match, item(0) is a null node and so is the element made from it, which the test
    // below catches.
    const QDomElement list = document.documentElement().elementsByTagName(listName).item(0).toElement();
    if (list.isNull())
        return windows;
    const QDomNodeList children = list.childNodes();
    for (int i = 0; i < children.count(); ++i) {
        const QDomElement element = children.item(i).toElement();
        // Comments and text among the windows are passed over as they always were, but still
        // counted, so that the progress shown runs over every child.
        windows.append(element.isNull() ? ViewState{} : viewStateOf(element));
    }
    return windows;
}

QDomElement ViewStateSerializable::toXml() { return elementOf(viewState()); }

// The result is the window's own answer from restoreViewState, passed on unchanged.
bool ViewStateSerializable::fromXml(const QDomElement& element) { return restoreViewState(viewStateOf(element)); }

QList<QDomElement> curveElements(const QList<std::shared_ptr<PlotCurveParametric>>& curves)
{
    QList<QDomElement> elements;
    // Each pointer is dereferenced untested, so the list must hold no null curve.
    for (const auto& curve : curves)
        elements << curve->toXml(true, nullptr);
    return elements;
}

// The copy goes through the XML form, so it carries over only what toXml writes and fromXml reads
// back.
void copyCurve(const PlotCurve& from, PlotCurve& to) { to.fromXml(from.toXml(true, nullptr), nullptr); }

}  // namespace zoral::analysis
