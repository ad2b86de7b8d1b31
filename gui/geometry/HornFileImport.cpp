// HornFileImport.cpp — the legacy horn input file (".inp"): module count, one line of six numbers per
// module in millimetres, and the wall conductivity in 10^6 S/m; everything else is skipped. The file
// is outside input: lines, module count and file length are bounded, the rows must pass the checks
// zoral-analysis applies to a corrugation list, and every refusal names the file and the line.
#include "HornModuleCorrugationList.h"

#include "GeometryFactory.h"
#include "MirrorAccess.h"
#include "RegularFile.h"
#include "TError.h"
#include "ZoralProxy.h"
// Qt's keyword macro "slots" would rewrite a member of the solver's header.
#pragma push_macro("slots")
#undef slots
#include "class/horn_section/section_geometry.h"
#pragma pop_macro("slots")

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <vector>

using namespace zoral::values;
using namespace zoral::link;
using zoral::corrugation_list_error;
using zoral::CorrugationRow;
using zoral::CorrugationRowError;

namespace zoral::geometry {

namespace {

// Fields are the parts between spaces; the tab is no separator and the line end stays on the last.
QStringList fieldsOf(const QString& line) { return line.split(' ', Qt::SkipEmptyParts); }

// The refusal, with where it happened: the caller shows the message as it is.
[[noreturn]] void refuse(const QString& text, const QString& path, int line)
{
    QString where = "\nFile " + path;
    if (line > 0)
        where += ", line " + QString::number(line);
    throw TParseError(text + where + ".");
}

double toReal(QString field, bool& ok)
{
    const int d = field.indexOf(QRegularExpression("[dD]"));
    if (d >= 0)
        field[d] = 'E';
    const double v = QLocale::c().toDouble(field.trimmed(), &ok);
    ok = ok && std::isfinite(v);  // "inf" and "nan" are no lengths
    return v;
}

// Field 1 of a line, converted; the key only completes the messages.
template <class Convert>
auto readFirstField(const QString& line, const QString& key, const QString& path, int number, Convert convert)
{
    const QStringList fields = fieldsOf(line);
    if (fields.isEmpty())
        refuse("Failed to read value, no fields on line! " + key, path, number);
    bool ok = false;
    const auto v = convert(fields.front(), ok);
    if (!ok)
        refuse("Failed to read value into field! " + key, path, number);
    return v;
}

double readRealField(const QString& line, const QString& key, const QString& path, int number)
{
    return readFirstField(line, key, path, number, toReal);
}

int readIntField(const QString& line, const QString& key, const QString& path, int number)
{
    return readFirstField(line, key, path, number,
                          [](const QString& field, bool& ok) { return field.trimmed().toInt(&ok, 10); });
}

std::vector<double> readRealFields(const QStringList& fields, int count, const QString& path, int number)
{
    if (fields.size() < count)
        refuse("Wrong number of fields", path, number);
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        values.push_back(toReal(fields[i], ok));
        if (!ok)
            refuse("Failed to read value into field! ", path, number);
    }
    return values;
}

QString stripComment(const QString& line)
{
    const int hash = line.indexOf('#');
    return hash < 0 ? line : line.left(hash).simplified();
}

}  // namespace

QString importedHornName(const QString& path)
{
    QString name = QFileInfo(path).completeBaseName();
    if (name.isEmpty())
        return {};
    // Only characters the analysis program allows in a name reach a command text.
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_')
            c = '_';
    if (!(name.front().isLetter()))
        name = "imp_" + name;
    return name;
}

void HornModuleCorrugationList::parseHornFile(const QStringList& lines, const QString& path)
{
    auto line = [&lines](int number) { return lines[number - 1]; };  // counted from 1
    if (lines.size() < 6)
        refuse("Too few lines in file.\nImport failed!", path, lines.size());
    int first = 0, n = -1;
    for (int F = 5; F <= 6 && n < 0; ++F) {
        const QStringList fields = fieldsOf(stripComment(line(F)));
        if (fields.size() < 6)
            continue;
        try {
            readRealFields(fields, 6, path, F);
            n = readIntField(line(F - 1), "", path, F - 1);
            first = F;
        } catch (const TParseError&) {  // not this line: try the next one
            n = -1;
        }
    }
    if (n < 0)
        refuse("Failed to find start of module geometry section.\nImport failed!", path, 0);
    if (n > kHornFileMaxModules)
        refuse("Too many modules in file (more than " + QString::number(kHornFileMaxModules) + ").\nImport failed!",
               path, first - 1);
    if (lines.size() < first - 1 + n)
        refuse("Not enough module lines in file.\nImport failed!", path, lines.size());
    zoral::values::RealRows<9> rows;
    for (int k = first; k < first + n; ++k) {
        const std::vector<double> v = readRealFields(fieldsOf(line(k)), 6, path, k);
        std::array<kavro::Real, 9> row;
        for (int c = 0; c < 6; ++c)
            row[static_cast<std::size_t>(c)].setValue(v[static_cast<std::size_t>(c)]);
        row[DIEL1].setValue(1.0);
        row[DIEL2].setValue(1.0);
        row[DIEL3].setValue(1.0);
        rows.push_back(row);
    }
    const int sigmaLine = first + n + 4;
    if (lines.size() < sigmaLine)
        refuse("Could not read SIGMA value from file, too few lines.\nImport failed!", path, lines.size());
    const double sigma = readRealField(line(sigmaLine), "SIGMA", path, sigmaLine);
    // The rules zoral-analysis applies when the list is set, with its own words: a file it would
    // refuse is refused here, naming the element and its line, before anything is stored.
    if (rows.empty())
        refuse("At least one basic element must be defined in a corrugation list.\nImport failed!", path, first - 1);
    std::vector<CorrugationRow> values;
    values.reserve(rows.size());
    for (const auto& row : rows) {
        CorrugationRow v;
        for (std::size_t c = 0; c < v.size(); ++c)
            v[c] = row[c].value();
        values.push_back(v);
    }
    if (const std::optional<CorrugationRowError> e = corrugation_list_error(values))
        refuse("Error in corrugation number " + QString::number(e->row) + ": " + QString::fromStdString(e->reason) +
                   ".\nImport failed!",
               path, first + e->row - 1);
    if (!(sigma > 0))
        refuse("The conductivity must be positive.\nImport failed!", path, sigmaLine);
    // Nothing is stored before the whole file was read: a refused file leaves the list as it was.
    members::rows9Of(m_list, "corrugations") = std::move(rows);
    kavro::Unit& conductivity = members::unitOf(m_list, "conductivity");
    conductivity.setValue(sigma * 1000000);
    conductivity.setUnit("S/m");
    members::member(m_list, "length_unit").item.setCurrent(QString("mm"));
}

void HornModuleCorrugationList::readHornFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw TError(QString("Could not import ZORAL file %1, file does not exist!").arg(path));
    QFile file;  // a fifo or a device is refused unread, named with its kind
    if (const zoral::FileFault fault = zoral::values::openRegularFile(file, path, QIODevice::Text); fault.error != 0)
        throw TError(QString("Failed to read ZORAL file %1.").arg(path) + "\n" +
                     zoral::values::fileFaultText("legacy horn file", path, fault));
    QStringList lines;
    char buffer[kHornFileMaxLineBytes + 2];
    for (;;) {
        const qint64 got = file.readLine(buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (got > kHornFileMaxLineBytes)
            throw TError(QString("Failed to read ZORAL file %1. File contains line longer than 1024 chars!").arg(path) +
                         "\nLine " + QString::number(lines.size() + 1) + ".");
        if (lines.size() >= kHornFileMaxLines)
            refuse("Too many lines in file (more than " + QString::number(kHornFileMaxLines) + ").\nImport failed!",
                   path, lines.size() + 1);
        lines.append(QString::fromLatin1(buffer, static_cast<int>(got)));
    }
    parseHornFile(lines, path);
    updateExtent();
    updateMarkers();
    updateBoundingRect();
    notifyListeners(sharedFromThis());
}

void HornModuleCorrugationList::checkHornFile(const QString& path)
{
    // A detached list has no twin in zoral-analysis: reading it changes nothing there.
    const zoral::link::ClassBasePtr list = ZoralProxy::createAnalysisObject("corrugation_list", "checked", 2);
    if (!list)
        throw TError(QString("Could not import ZORAL file %1, the objects could not be created!").arg(path));
    HornModuleCorrugationList::create(nullptr, list)->readHornFile(path);
}

zoral::link::ClassBasePtr HornModuleCorrugationList::importHornFile(const QString& path)
{
    const QString name = importedHornName(path);
    if (name.isEmpty())  // nothing can be named after it: stop before anything is created
        throw TError(QString("Could not import ZORAL file %1, the file name gives no object name!").arg(path));
    const zoral::link::ClassBasePtr sections =
        GeometryFactory::createAnalysisObject("combined_horn_section", name + "_sections");
    const zoral::link::ClassBasePtr list = GeometryFactory::createAnalysisObject("corrugation_list", name);
    if (!sections || !list)
        throw TError(QString("Could not import ZORAL file %1, the objects could not be created!").arg(path));
    const auto module = HornModuleCorrugationList::create(nullptr, list);
    module->readHornFile(path);  // on failure both objects go, and with them their twins
    members::member(sections, "horn_sections").references->push_back(list);
    return sections;
}

}  // namespace zoral::geometry
