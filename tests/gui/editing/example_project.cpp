// example_project.cpp — the example project in the real zoral-analysis for the editing tests.
#include "example_project.h"

#include "ChannelCom.h"
#include "Horn.h"
#include "ZoralProxy.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>

namespace editing_test {

namespace fs = std::filesystem;

// Loads a scratch copy of the example project into a running analysis session and builds the horn
// over the loaded object. open() comes first, since the other members use the proxy and the horn
// object it sets. objectFile() has the session write its objects into the scratch folder and
// returns the bytes; objectDifferences() compares two such files through the maps objectsOf()
// builds. expectMeshIsOutline() compares geometry instead, point by point.
bool ExampleProject::open()
{
    if (!session.start())
        return false;
    const fs::path examples = fs::path(ZORAL_SOURCE_DIR) / "examples";
    const fs::path target = fs::path(m_dir.path().toStdString());
    // These copies throw on failure, also when the target exists, so a missing example shows as an
    // exception and not as false.
    fs::copy(examples / "horn.zoral", target / "horn.zoral");
    fs::create_directories(target / "horn.zoral_data");
    fs::copy(examples / "horn.zoral_data" / "geometry.kob", target / "horn.zoral_data" / "geometry.kob");
    session.proxy->customizeDirectory(m_dir.path().toStdString());
    session.proxy->readAllFiles((target / "horn.zoral_data" / "geometry.kob").string());
    m_hornObject = session.proxy->findObject("horn", 1);
    if (!m_hornObject)
        return false;
    m_horn = Horn::create(nullptr, m_hornObject);
    return static_cast<bool>(m_horn);
}

void ExampleProject::updateAnalysisModule(zoral::ZoralProxy& proxy) { proxy.writeObjects({m_hornObject}); }

QByteArray ExampleProject::objectFile(const QString& name)
{
    const QString path = m_dir.filePath(name);
    session.proxy->writeAllFiles(path.toStdString());
    QFile f(path);
    // An unreadable file gives an empty array, which objectsOf() turns into an empty map.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::map<std::string, std::string> objectsOf(const QByteArray& file)
{
    std::map<std::string, std::string> objects;
    // An attribute holding an empty reference reads back as one without a value (the analysis
    // program writes "ref()" once a reference was set and cleared): both are left out, and with
    // them the comma that separates attributes.
    static const QRegularExpression emptyReference(R"(^\s*\w+\s*:\s*ref\(\s*\)\s*,?\s*$)");
    for (const QString& block : QString::fromUtf8(file).split("\n \n", Qt::SkipEmptyParts)) {
        // Runs of spaces in the heading collapse to one, so column padding does not make two keys
        // of one object.
        const QString heading = block.trimmed().section('\n', 0, 0).simplified();
        if (heading.isEmpty())
            continue;
        QStringList lines;
        for (QString line : block.trimmed().split('\n'))
            if (!emptyReference.match(line).hasMatch()) {
                // Every kept line loses its comma: when a last attribute is left out as an empty
                // reference, the line before it would otherwise still differ by one.
                if (line.endsWith(','))
                    line.chop(1);
                lines << line;
            }
        objects[heading.toStdString()] = lines.join('\n').toStdString();
    }
    return objects;
}

std::string objectDifferences(const QByteArray& expected, const QByteArray& actual)
{
    const auto a = objectsOf(expected), b = objectsOf(actual);
    std::map<std::string, std::string> all = a;
    // insert() keeps entries already there, so this is the union of the headings; the texts
    // compared come from a and b.
    all.insert(b.begin(), b.end());
    std::string out;
    for (const auto& [name, text] : all) {
        const auto i = a.find(name), j = b.find(name);
        const std::string x = i == a.end() ? "-" : i->second, y = j == b.end() ? "-" : j->second;
        if (x != y)
            out += "expected:\n" + x + "\nactual:\n" + y + "\n";
    }
    return out;
}

void expectMeshIsOutline(const Horn& horn, ChannelCom& channel, const char* step)
{
    SCOPED_TRACE(step);
    constexpr double tolerance = 1e-12;
    const gui_test::Wall gui = gui_test::simplifiedWall(horn.outlinePoints(), tolerance);
    const std::vector<gui_test::MeshModule> mesh = gui_test::hornMesh(channel, horn.object()->name());
    const gui_test::Wall analysis =
        gui_test::simplifiedWall(gui_test::meshWall(mesh, -horn.length().value()), tolerance);
    // The loop indexes both walls by one counter, so unequal sizes end this function here; the
    // calling test goes on.
    ASSERT_EQ(gui.size(), analysis.size());
    for (std::size_t i = 0; i < gui.size(); ++i) {
        ASSERT_NEAR(gui[i].x(), analysis[i].x(), tolerance) << "point " << i;
        ASSERT_NEAR(gui[i].y(), analysis[i].y(), tolerance) << "point " << i;
    }
}

}  // namespace editing_test
