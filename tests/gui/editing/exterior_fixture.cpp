// exterior_fixture.cpp — the editing session with the real zoral-analysis and its object file.
#include "exterior_fixture.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace editing_test {

// Gives each test its own analysis session and an empty project, and clears the default length
// unit before and after so that one test's choice does not reach the next. makeWaveguideHorn()
// fills the project and sends it to the analysis program. To read the state back, objectFile() has
// that program write a file, objectFileBlocks() cuts it into one text per object, and tableIn()
// turns an attribute's rows into numbers.
void EditingSession::SetUp()
{
    QSettings().remove("Model/defaultlengthunit");
    ASSERT_TRUE(m_session.start());
    m_proxy = m_session.proxy;
    m_project = std::make_shared<TestProject>();
}

void EditingSession::TearDown()
{
    // The commands hold models whose objects delete their twins: they go while the link exists.
    if (m_project) {
        // The project is null here when the session failed to start, as TearDown() runs even after
        // a fatal failure in SetUp().
        m_project->stack.clear();
        m_project->hornModel.reset();
        m_project->analyses.clear();
        m_project->hornObject.reset();
        m_project.reset();
    }
    m_proxy.reset();
    m_session.end();
    QSettings().remove("Model/defaultlengthunit");
}

zoral::link::ClassBasePtr EditingSession::twin(const std::string& type, const std::string& name)
{
    return zoral::link::ZoralProxy::createAnalysisObject(type, name, 0);
}

void EditingSession::makeWaveguideHorn(double radiusMm, double lengthMm)
{
    const zoral::link::ClassBasePtr guide = twin("circular_waveguide_section", "guide");
    members::unitOf(guide, "radius") = kavro::Unit("mm", radiusMm);
    members::unitOf(guide, "length") = kavro::Unit("mm", lengthMm);
    members::unitOf(guide, "conductivity") = kavro::Unit("S/m", 5.8e7);
    m_project->hornObject = twin("combined_horn_section", "horn");
    members::member(m_project->hornObject, "horn_sections").references->push_back(guide);
    m_project->hornModel = Horn::create(nullptr, m_project->hornObject);
    m_project->updateAnalysisModule(*m_proxy);
}

std::map<std::string, std::string> EditingSession::objectFile()
{
    // The counter gives state1.kob, state2.kob and so on, so a failed write cannot be mistaken for
    // an earlier state.
    return objectFileBlocks(*m_proxy, m_dir.filePath(QString("state%1.kob").arg(++m_files)));
}

std::vector<std::vector<double>> EditingSession::tableOf(const std::string& name, const std::string& attribute)
{
    // Each call writes a new object file. An unknown name gives an empty block and so an empty
    // table.
    return tableIn(objectBlock(name), attribute);
}

std::map<std::string, std::string> objectFileBlocks(zoral::link::ZoralProxy& proxy, const QString& path)
{
    proxy.writeAllFiles(path.toStdString());
    QFile file(path);
    std::map<std::string, std::string> blocks;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The failure is recorded without ending the test; the caller goes on with an empty map.
        ADD_FAILURE() << "no object file " << path.toStdString();
        return blocks;
    }
    // Each object starts with its name and class in the first column and ends before the next.
    QTextStream in(&file);
    std::string name, block;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.front().isSpace() && line != "(" && line != ")") {
            // A block is complete only when the next heading arrives; before the first heading
            // there is no name and nothing to store.
            if (!name.empty())
                blocks[name] = block;
            name = line.section(' ', 0, 0, QString::SectionSkipEmpty).toStdString();
            block.clear();
        }
        block += line.toStdString() + "\n";
    }
    // No heading follows the last object, so it is stored here.
    if (!name.empty())
        blocks[name] = block;
    return blocks;
}

void writeSurfaceFile(const QString& path, const char* title, double rim, const std::vector<double>& z)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    // Declared after the file, the stream is destroyed first and flushes its text while the file
    // is still open.
    QTextStream out(&f);
    // Five values and a rim of 40 give the lines "5 0 0" and "0 40", which puts the values at
    // radii 0, 10, 20, 30 and 40.
    out << title << "\n" << z.size() << " 0 0\n0 " << rim << "\n";
    for (double v : z)
        out << v << "\n";
}

std::vector<std::vector<double>> tableIn(const std::string& block, const std::string& attribute)
{
    std::vector<std::vector<double>> rows;
    const QStringList lines = QString::fromStdString(block).split('\n');
    bool inTable = false;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QString::fromStdString(attribute)) && t.contains("table")) {
            inTable = true;
            continue;
        }
        if (!inTable || t == "(")
            continue;
        // Matches the closing parenthesis with or without a comma after it. Rows "0 75" and "-300
        // 75" before it come back as {0, 75} and {-300, 75}.
        if (t.startsWith(')'))
            break;
        std::vector<double> row;
        for (const QString& cell : t.split(' ', Qt::SkipEmptyParts))
            row.push_back(cell.toDouble());
        rows.push_back(row);
    }
    return rows;
}

}  // namespace editing_test
