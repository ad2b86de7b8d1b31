// PlotHandlerClipboard.cpp — the curve clipboard: full curve elements with absolute file names.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "BoundedXml.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "UserMessage.h"

namespace zoral::plot {

// Puts curves on the system clipboard as one XML document and reads them back as DOM elements for
// a paste. copyCurves collects each curve's element under a CurveList root and stores the text in
// the kCurveMime format; pastedCurveElements accepts just that format and root.
void PlotHandler::copyCurves(const QList<PlotCurve*>& curves) const
{
    QDomDocument doc("CurveList");
    QDomElement root = doc.createElement("CurveList");
    doc.appendChild(root);
    for (const PlotCurve* c : curves)
        root.appendChild(doc.importNode(c->toXml(true, dataFolder()), true));
    auto* data = new QMimeData;
    data->setData(kCurveMime, doc.toByteArray(1));
    QGuiApplication::clipboard()->setMimeData(data);
}

QList<QDomElement> PlotHandler::pastedCurveElements()
{
    // Cleared first, so an early return gives an empty list, not the elements of the previous
    // paste.
    m_pasted.clear();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kCurveMime))
        return m_pasted;
    QDomDocument doc;
    if (const values::BoundedRead read =
            values::readBoundedXml(doc, data->data(kCurveMime), values::kClipboardXmlMaxBytes);
        !read) {
        values::showUserMessage(
            values::MessageKind::Warning, "ZORAL",
            QObject::tr("No curves were pasted: the clipboard's curve list (%1) is %2.").arg(kCurveMime, read.reason));
        return m_pasted;
    }
    if (doc.documentElement().tagName() != "CurveList")
        return m_pasted;
    // QDom objects only reference a document's tree, so the member holds the document the returned
    // elements belong to.
    m_pastedDocument = doc;
    const QDomNodeList list = m_pastedDocument.documentElement().elementsByTagName("PlotCurve");
    for (int i = 0; i < list.size(); ++i)
        m_pasted.append(list.item(i).toElement());
    return m_pasted;
}

bool PlotHandler::clipboardHasCurves()
{
    // Tests the format alone: pastedCurveElements can still reject the content.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(kCurveMime);
}

}  // namespace zoral::plot
