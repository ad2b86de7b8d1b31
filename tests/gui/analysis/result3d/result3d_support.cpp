// result3d_support.cpp — the shared pieces of the 3D result tests.
#include "result3d_support.h"

#include "DomModel.h"
#include "analysis_run.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <filesystem>

namespace result3d {

// Gives the 3D result tests their inputs: plot records as bytes, rows of a results tree, and a
// stored run of the example horn. The three functions share no state. The byte layout differs from
// the struct's order: x, y, z, red, green and blue fill bytes 0 to 23, then code sits at 24 and
// style at 28.
std::string plotBytes(std::initializer_list<Rec> records)
{
    std::string out;
    for (const Rec& r : records) {
        char b[32];
        const float f[6] = {r.x, r.y, r.z, r.red, r.green, r.blue};
        for (int k = 0; k < 6; ++k) {
            quint32 bits;
            std::memcpy(&bits, &f[k], 4);
            qToLittleEndian(bits, b + 4 * k);
        }
        qToLittleEndian(static_cast<qint32>(r.code), b + 24);
        qToLittleEndian(static_cast<qint32>(r.style), b + 28);
        out.append(b, 32);
    }
    return out;
}

QModelIndex findRow(QAbstractItemModel* model, const QModelIndex& parent, const QString& tag, const QString& i)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex c = model->index(r, 0, parent);
        const QDomElement e = zoral::analysis::DomModel::nodeFromIndex(c).toElement();
        // With i empty, the element itself must be called tag. With i set, tag names the parent
        // instead: for i "2" the hit is a frequency element with i="2" directly under an element
        // called tag.
        if (i.isEmpty()
                ? e.tagName() == tag
                : e.tagName() == "frequency" && e.attribute("i") == i && e.parentNode().toElement().tagName() == tag)
            return c;
        const QModelIndex below = findRow(model, c, tag, i);
        if (below.isValid())
            return below;
    }
    return {};
}

int runExampleHorn(const QString& dir, const QString& run)
{
    // The example's own command file, with every object written to the run's geometry file
    // before the program ends, as a run of the GUI stores it.
    QFile example(QString(ZORAL_SOURCE_DIR) + "/examples/horn_analysis.kmd");
    if (!example.open(QIODevice::ReadOnly))
        return -1;
    QString text = QString::fromUtf8(example.readAll());
    // The pattern is anchored to the end of the text, so only the closing quit is replaced, and
    // the write comes before it. A text that ends otherwise passes unchanged and stores no
    // geometry.
    text.replace(QRegularExpression("\\nquit\\s*$"), "\nfiles write all geometry.kob\nquit\n");
    QDir(dir).mkpath(run);
    const QString kmd = QDir(dir).filePath(run + "/run.kmd");
    QFile out(kmd);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        return -1;
    // Closed before the run starts, so that no text is still buffered when the other program opens
    // the file.
    out.close();
    zoral_test::RunOptions options;
    options.env = {"OMP_WAIT_POLICY=passive"};
    options.feed_stdin = true;
    options.err = zoral_test::Stderr::merge;
    return zoral_test::run_in(std::filesystem::path(QDir(dir).filePath(run).toStdString()),
                              {kmd.toStdString(), "e.out", "e.log"}, options)
        .exit_status;
}

}  // namespace result3d
