// result3d_support.h — pieces the 3D result tests share: plot records as zoral-analysis sends them,
// a row of the results tree by tag and frequency, and the example horn run in a project folder.
#pragma once
#include <QAbstractItemModel>
#include <QString>

#include <initializer_list>
#include <string>

namespace result3d {

// One record: point code, x, y, z, red, green, blue, style.
struct Rec {
    int code;
    float x, y, z;
    float red = 0, green = 0, blue = 0;
    int style = 0;
};
// The records as little-endian bytes, 32 each.
std::string plotBytes(std::initializer_list<Rec> records);

// The first row (depth first) whose element is tag, or the "frequency" row numbered i below it.
QModelIndex findRow(QAbstractItemModel* model, const QModelIndex& parent, const QString& tag, const QString& i = {});

// The example horn analysed by zoral-analysis in dir/run, its objects (the analysis "horn1"
// among them) written to dir/run/geometry.kob; the program's exit status.
int runExampleHorn(const QString& dir, const QString& run);

}  // namespace result3d
