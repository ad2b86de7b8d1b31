// plot_test_support.h — shared pieces of the plot-window tests: recorded messages, the example
// horn's result files made by the real zoral-analysis, curve elements and pictures kept.
#pragma once
#include <QDateTime>
#include <QDomElement>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>
#include "../edi_read_whole.h"

class QErrorMessage;

namespace plot_test {

struct Message {
    QString title, text;
};
std::vector<Message>& messages();  // every message box asked for since the last clear
// What an error box (the plot handler's, for missing files and classes) shows: its title and its
// message; empty while it is hidden.
Message shownError(const QErrorMessage* box);

// The folder where zoral-analysis ran examples/horn_analysis.kmd (once per test process):
// pattern.edi, horn1.edi and the rest. Empty when the run failed.
const std::filesystem::path& exampleRun();

// A "PlotCurve" element of a parametric curve over one domain of a variable: the domain run
// whole, the other selections fixed.
struct CurveSpec {
    QString type, variableClass, title, file;
    QDateTime time;
    QString axisClass;
    QList<QPair<QString, int>> fixed;  // class and 0-based position of the held domains
    int format = 4;
};
QDomElement curveElement(QDomDocument& doc, const CurveSpec& spec);

// The pattern file read straight through the EDI library: every value, first index fastest.
struct PatternFile {
    std::vector<int> sizes;
    std::vector<std::complex<double>> values;
    std::vector<double> theta;
    std::complex<double> at(int f, int t, int p, int c) const
    {
        return values[static_cast<std::size_t>(f + sizes[0] * (t + sizes[1] * (p + sizes[2] * c)))];
    }
};
using gui_test::readWhole;

// Where pictures of the tests are kept: build/tests/gui/plot/shots.
QString shotPath(const QString& name);

}  // namespace plot_test
