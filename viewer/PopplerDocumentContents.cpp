// PopplerDocumentContents.cpp — the table of contents from the manual's outline.
#include "PopplerDocument.h"

#include <poppler-qt5.h>
#include <QDomDocument>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {
// Columns of a contents item: title, page from 1, position from 0, last page to print.
constexpr int columnTitle = 0, columnPage = 1, columnPosition = 2, columnEnd = 3;
}  // namespace

double PopplerDocument::ParseDestination(const QString& destination)
{
    // Fields are separated by ";"; field 1 is the page number, field 5 the top of the destination.
    QStringList fields;
    int from = 0;
    int scan = 1;
    for (int separators = 0; separators < 6; ++separators) {
        const int at = destination.indexOf(';', scan);
        if (at < 0)
            break;
        fields.append(destination.mid(from, at - from));
        from = at + 1;
        scan = at + 1;
    }
    fields.append(destination.mid(from));
    const auto field = [&](int i) {
        if (i >= fields.size())
            return 0.0;
        bool ok = false;
        const double value = fields[i].toDouble(&ok);
        return ok ? value : 0.0;
    };
    return field(1) + field(5);
}

namespace {
struct LevelState {
    double previous = -1.0;
    QTreeWidgetItem* previousItem = nullptr;
};
}  // namespace

static void fillEntry(PopplerDocument& model, const QDomElement& element, QTreeWidgetItem* item, LevelState& level)
{
    item->setText(columnTitle, element.tagName());
    std::optional<double> position;
    if (element.hasAttribute("Destination")) {
        position = PopplerDocument::ParseDestination(element.attribute("Destination"));
    } else if (element.hasAttribute("DestinationName")) {
        QMutexLocker lock(model.renderLock());
        std::unique_ptr<Poppler::LinkDestination> destination(
            model.document()->linkDestination(element.attribute("DestinationName")));
        if (destination)
            position = destination->pageNumber() + destination->top();
    }
    if (position) {
        const double p = *position;
        if (level.previous != -1.0 && level.previousItem) {
            // A section ends on the page before the next one starts, or on that page when the
            // next section starts below its top.
            const QString end = QString::number(int(p - 0.11));
            level.previousItem->setText(columnEnd, end);
            if (level.previousItem->childCount() > 0)
                level.previousItem->child(level.previousItem->childCount() - 1)->setText(columnEnd, end);
        }
        item->setText(columnPage, QString::number(int(p)));
        item->setText(columnPosition, QString::number(p - 1.0, 'g', 6));
        item->setText(columnEnd, QString::number(model.pageCount()));
        level.previous = p;
    }
    level.previousItem = item;
    model.AddContentsChildren(element, item);
}

bool PopplerDocument::BuildContents(QTreeWidget* tree)
{
    std::unique_ptr<QDomDocument> outline;
    if (m_document) {
        QMutexLocker lock(m_renderLock);
        outline.reset(m_document->toc());
    }
    if (!outline) {
        tree->hide();
        return false;
    }
    // Poppler appends the top-level entries to the document node itself, so they are its children
    // (the document element is only the first of them).
    LevelState level;
    for (QDomNode node = outline->firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        auto* item = new QTreeWidgetItem(tree);
        fillEntry(*this, node.toElement(), item, level);
    }
    return true;
}

void PopplerDocument::AddContentsChildren(const QDomElement& element, QTreeWidgetItem* item)
{
    LevelState level;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        auto* child = new QTreeWidgetItem(item);
        fillEntry(*this, node.toElement(), child, level);
    }
    item->setExpanded(true);
}
