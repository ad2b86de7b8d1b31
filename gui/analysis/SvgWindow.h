// SvgWindow.h — the horn drawings an analysis writes as SVG, shown as layers on one canvas: every
// outline path of a file recoloured with that file's colour and opacity, zoomed by wheel and keys,
// in a scrollable window panned by dragging.
#pragma once
#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QSizeF>
#include <QWidget>

class QSvgRenderer;

namespace zoral::analysis {

// One file of a comparison.
struct SVGFileSettings {
    QString fileName;
    QColor color;
    double opacity = 1.0;  // stroke opacity of its outline paths, 0 to 1
};

class SVGViewerWidget : public QWidget {
    Q_OBJECT
public:
    explicit SVGViewerWidget(QWidget* parent = nullptr);
    ~SVGViewerWidget() override;

    // Adds a file as the top layer; fit: zoom to show it whole. A missing file adds nothing, and
    // so does one that is too large, too deep or no XML, which the user is told; false then.
    bool addFile(const QString& fileName, bool fit, const QColor& colour, double opacity);
    // The text with the stroke and stroke opacity of every path directly under an "svg" element
    // replaced; the text of an empty document when it is no XML.
    static QByteArray recolourPaths(const QByteArray& svg, const QColor& colour, double opacity);
    // The largest width and height over the text's "svg" elements; (0, 0) when it is no XML.
    static QSizeF documentSize(const QByteArray& svg);
    // The number of a length ("210mm" 210, "1e3" 1000); relative ("%") and unreadable lengths 0.
    static double parseLength(const QString& text);

    double scale() const { return m_scale; }
    QSizeF drawingSize() const { return {m_width, m_height}; }  // all layers together
    const QList<QSizeF>& fileSizes() const { return m_sizes; }

public slots:
    void loadFile(const QString& fileName, const QColor& colour, double opacity, bool fit);
    void loadFile(const QString& fileName, const QColor& colour, double opacity);
    void loadFile(const QString& fileName, const QColor& colour);
    void loadFile(const QString& fileName);
    // False when a file could not be added.
    bool compareFiles(const QList<SVGFileSettings>& files);
    // Fits the whole drawing into the visible area.
    void zoomAll();
    // Resizes the canvas to the drawing at the current scale.
    void update();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class SvgWindow;  // hands its wheel and keys over
    QWidget* m_parent;       // an enclosing SvgWindow sets the visible area
    QList<QSvgRenderer*> m_renderers;
    QList<QSizeF> m_sizes;
    double m_width = 640, m_height = 480;
    double m_scale = 1.0;
};

class SvgWindow : public QScrollArea {
    Q_OBJECT
public:
    explicit SvgWindow(QWidget* parent = nullptr);
    ~SvgWindow() override;

    // False when a file could not be added.
    bool compareFiles(const QList<SVGFileSettings>& files);
    SVGViewerWidget* viewer;  // owned by the scroll area

signals:
    void removeFromWindowList(QWidget* window);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int m_pressX = 0, m_pressY = 0;  // 0, 0: no drag under way
    int m_horizontalValue = 0, m_verticalValue = 0;
};

}  // namespace zoral::analysis
