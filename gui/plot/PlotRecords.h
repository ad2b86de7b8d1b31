// PlotRecords.h — the records that describe EDI result data between the selection dialogs, the
// plot handler and the file index: one entry of a plot set-up list, one component of a variable.
#pragma once
#include <QObject>
#include <QString>

namespace zoral::plot {

struct PlotSelectionParameter {
    // An empty title takes the label.
    PlotSelectionParameter(QString name, QString caption, QString unit, QString label, bool selectAll, QString title)
        : name(std::move(name)),
          caption(std::move(caption)),
          unit(std::move(unit)),
          label(std::move(label)),
          selectAll(selectAll),
          title(title.isEmpty() ? this->label : std::move(title))
    {
    }
    QString name, caption, unit, label;
    bool selectAll;
    QString title;
};

class EDIComponent : public QObject {
    Q_OBJECT
public:
    explicit EDIComponent(QObject* parent) : QObject(parent) {}
    int elementType = 0;  // 9 and 10 are the complex types
    QString name = QString("");
};

}  // namespace zoral::plot
