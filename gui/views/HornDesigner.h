// HornDesigner.h — the horn design page: the 2D view in a scroll area whose bars move across the
// geometry, with rulers above and to the left that label the model coordinates in metres.
#pragma once
#include "HornWidgetGL.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QWidget>

namespace zoral::views {
// The smallest of 1, 2.5 or 5 times a power of ten that is not less than x (metres).
double divisionStep(double x);
// A ruler label: the value taken to 7 decimals ("0.3" for 0.30000000000000004).
QString rulerLabel(double value);

class Ruler2D : public QWidget {
    Q_OBJECT
public:
    Ruler2D(Qt::Orientation orientation, QWidget* parent);
    double metresPerPixel() const { return m_metresPerPixel; }
    double step() const { return zoral::views::divisionStep(m_minDivDistance * m_metresPerPixel); }

public slots:
    void setScale(double pixelsPerMetre);
    void setOffset(double metres);
    void setMinDivDistance(int pixels) { m_minDivDistance = pixels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    double m_metresPerPixel = 2.0, m_offset = 0;
    int m_minDivDistance = 70;
    bool m_thicknessPending = true;
};

class Ruler2DHorizontal : public Ruler2D {
    Q_OBJECT
public:
    explicit Ruler2DHorizontal(QWidget* parent = nullptr) : Ruler2D(Qt::Horizontal, parent) {}
};

class Ruler2DVertical : public Ruler2D {
    Q_OBJECT
public:
    explicit Ruler2DVertical(QWidget* parent = nullptr) : Ruler2D(Qt::Vertical, parent) {}
};

class HornDesigner : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HornDesigner(QWidget* parent = nullptr);
    HornWidgetGL* view() const { return m_view; }
    void connectView();

public slots:
    void updateScrollbars();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QRectF extent() const;
    HornWidgetGL* m_view;
    bool m_scrollSync = true;
};

class HornDesignerWidget : public QWidget {
    Q_OBJECT
public:
    explicit HornDesignerWidget(QWidget* parent = nullptr);
    HornDesigner* hornDesigner() const { return m_designer; }
    HornWidgetGL* view() const { return m_designer->view(); }
    Ruler2DHorizontal* rulerHorizontal() const { return m_horizontal; }
    Ruler2DVertical* rulerVertical() const { return m_vertical; }
    // The whole page as a picture, without its scroll bars.
    QPixmap grabImage();

private:
    HornDesigner* m_designer;
    Ruler2DHorizontal* m_horizontal;
    Ruler2DVertical* m_vertical;
};

}  // namespace zoral::views
