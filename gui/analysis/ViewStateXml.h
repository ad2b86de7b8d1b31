// ViewStateXml.h — the windows' saved states as elements of the project file and back, and the
// plot library's element forms that the result windows hand on. The windows themselves only see
// ViewState values; the element names, the attribute order and the number texts are theirs.
#pragma once
#include "ViewState.h"
#include "XmlSerializable.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>

#include <memory>

namespace zoral::plot {
class PlotCurve;
class PlotCurveParametric;
}  // namespace zoral::plot

namespace zoral::analysis {

// The element with its attributes (in the order the document gives them) and child elements.
ViewState viewStateOf(const QDomElement& element);
// The state as an element of document, attributes in their order, children appended in theirs.
QDomElement elementOf(const ViewState& state, QDomDocument& document);
// The same in a document of its own, under a root element there.
QDomElement elementOf(const ViewState& state);
// A document of that type with root as its element, written with indent blanks per level.
QString documentText(const QString& type, const ViewState& root, int indent);
// The child elements of the document's first element of listName, in their order; none without one.
QList<ViewState> savedWindows(const QDomDocument& document, const QString& listName);

// A window of the project's list that gives and takes its state as a ViewState; the element for
// the list is made from it here.
class ViewStateSerializable : public plot::XmlSerializable {
public:
    virtual ViewState viewState() const = 0;
    virtual bool restoreViewState(const ViewState& state) = 0;
    QDomElement toXml() final;
    bool fromXml(const QDomElement& element) final;
};

// Each curve's full element, for the plot handler that draws curves from them.
QList<QDomElement> curveElements(const QList<std::shared_ptr<plot::PlotCurveParametric>>& curves);
// to takes everything from's full element holds (values, parameters, title, type).
void copyCurve(const plot::PlotCurve& from, plot::PlotCurve& to);

}  // namespace zoral::analysis
