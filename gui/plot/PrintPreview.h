// PrintPreview.h — one picture in a zoomable view: the preview of the bitmap export dialog.
#pragma once
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;

namespace zoral::plot {

class PrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit PrintPreview(QWidget* parent = nullptr);
    QGraphicsPixmapItem* pixmapItem() const { return m_item; }
    QGraphicsView* view() const { return m_view; }
    QDoubleSpinBox* zoomBox() const { return m_zoom; }
    void setPicture(const QPixmap& pixmap);

public slots:
    void onZoomChanged(double percent);
    void onShowAllClicked();

private:
    QGraphicsScene m_scene;
    QGraphicsView* m_view;
    QGraphicsPixmapItem* m_item;
    QDoubleSpinBox* m_zoom;
    QPushButton* m_showAll;
};

}  // namespace zoral::plot
