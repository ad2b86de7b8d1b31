// PlotCurve.h — one data series of a plot window: a Qwt curve that knows its plot type, the leading
// text of its title, the EDI file its values came from and that file's time, and writes itself as a
// "PlotCurve" XML element.
#pragma once
#include <qwt_plot_curve.h>
#include <QDateTime>
#include <QDir>
#include <QDomElement>
#include <QStringList>

#include <memory>

namespace zoral::plot {

class PlotCurve;

// A curve named without being owned: it reads null once the curve is deleted (its window closed,
// or its result file calculated again without its values), so that whatever keeps a curve for
// later, an undo step above all, never reaches one that is gone.
class CurveRef {
public:
    CurveRef() = default;
    explicit CurveRef(PlotCurve* curve);
    PlotCurve* get() const { return m_cell ? *m_cell : nullptr; }
    bool operator==(const CurveRef& other) const { return get() == other.get(); }

private:
    std::shared_ptr<PlotCurve* const> m_cell;
};

class PlotCurve : public QwtPlotCurve {
public:
    PlotCurve();
    ~PlotCurve() override;

    // full: the clipboard form (used by subclasses); base: when given, file names are written
    // absolute against it and read back relative to it.
    virtual QDomElement toXml(bool full, const QDir* base) const;
    // False when the "EDIFile" child names no file; every other child is still applied.
    virtual bool fromXml(const QDomNode& node, const QDir* base);
    virtual void setDefaultStyle();
    virtual QString composeTitle(const QStringList& texts) const;
    virtual QString type() const { return m_type; }
    virtual void setType(const QString& type) { m_type = type; }

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QDateTime fileTime() const { return m_fileTime; }
    void setFileTime(const QDateTime& time) { m_fileTime = time; }
    QString defaultTitle() const { return m_defaultTitle; }
    void setDefaultTitle(const QString& title) { m_defaultTitle = title; }

    void setTitleText(const QString& text);   // keeps the title's font
    void setCurveColor(const QColor& color);  // keeps the pen's width and style
    void setDashed(bool on);                  // the selection highlight
    bool isDashed() const { return m_dashed; }

    // The symbol's style number, -1 when the curve has no symbol.
    int symbolStyle() const;
    int symbolSize() const;
    // A fresh symbol (solid grey brush, black pen) of the given style and size.
    void setPlainSymbol(int style, int size);

    // The stored curve-style numbers (0 "No Curve" ... 4 "Dots") are the XML format; Qwt 6 counts
    // from -1, so every crossing goes through these two.
    static int styleNumber(QwtPlotCurve::CurveStyle style) { return static_cast<int>(style) + 1; }
    static QwtPlotCurve::CurveStyle styleFromNumber(int number);

    static QString normalizedType(const QString& name);
    static QStringList curveStyleNames();
    static QStringList symbolStyleNames();

private:
    friend class CurveRef;
    // Shared with every CurveRef to this curve; set to null as the curve goes.
    std::shared_ptr<PlotCurve*> m_cell = std::make_shared<PlotCurve*>(this);
    QString m_type = "NotSpecified";
    QString m_defaultTitle = "Default";
    QString m_fileName;
    QDateTime m_fileTime;
    bool m_dashed = false;
    Qt::PenStyle m_rememberedStyle = Qt::SolidLine;
};

// The process-wide document in which curve elements are built; replaced at every write.
QDomDocument& curveScratchDocument();
void resetCurveScratchDocument();

}  // namespace zoral::plot
