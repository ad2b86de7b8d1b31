// PopplerDocumentIndex.cpp — section names from the manual's raw index file, resolved to positions.
#include "PopplerDocument.h"

#include <poppler-qt5.h>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {
constexpr int entryOffset = 12;  // length of "\indexentry{"
}

bool PopplerDocument::ReadIndexFile(const QString& path)
{
    QFile file(path);
    // The index gives printed page labels; one offset from the last page's label turns them into
    // page indexes (a label that is not a number counts as 0).
    int labelOffset = 0;
    if (m_document && m_pageCount > 0) {
        QMutexLocker lock(m_renderLock);
        std::unique_ptr<Poppler::Page> last(m_document->page(m_pageCount - 1));
        const int label = last ? last->label().toInt() : 0;
        labelOffset = label - (m_pageCount - 1);
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    QString line = in.readLine().simplified();
    while (!line.isEmpty()) {
        if (line.startsWith("\\indexentry{")) {
            int end = line.indexOf("|hyperpage}", entryOffset);
            if (end < 0)
                end = line.size();
            const QString entry = line.mid(entryOffset, end - entryOffset);
            QString name;
            const int open = entry.indexOf('(');
            if (open >= 0) {
                const int close = entry.indexOf(')', open + 1);
                if (close >= 0)
                    name = entry.mid(open + 1, close - open - 1).replace("\\_", "_");
            }
            const int braceOpen = line.lastIndexOf('{');
            const int braceClose = line.lastIndexOf('}');
            bool ok = false;
            const double page =
                braceClose > braceOpen ? line.mid(braceOpen + 1, braceClose - braceOpen - 1).toDouble(&ok) : 0.0;
            if (ok && !name.isEmpty())
                m_sections[name] = page - labelOffset;
        }
        line = in.readLine().simplified();
    }
    return true;
}

double PopplerDocument::FindSection(const QString& name) const
{
    const QString key = name.simplified();
    const auto it = m_sections.constFind(key);
    return it == m_sections.constEnd() ? -1.0 : it.value();
}
