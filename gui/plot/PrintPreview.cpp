// PrintPreview.cpp — the zoomable picture view.
#include "PrintPreview.h"
#include "WholeEntrySpinBoxes.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace zoral::plot {

// The picture item is created once, with a stock image, and setPicture() later swaps only its
// pixmap, so the pointer given out by pixmapItem() stays good.
PrintPreview::PrintPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName("PrintPreviewClass");
    setWindowTitle(tr("PrintPreview"));
    resize(300, 253);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(tr("Preview"), this);
    box->setObjectName("groupBox_Preview");
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(box, 0, 0);
    auto* inner = new QGridLayout(box);
    inner->setObjectName("gridLayout1");
    inner->setSpacing(6);
    inner->setContentsMargins(11, 11, 11, 11);
    m_view = new QGraphicsView(box);
    m_view->setObjectName("graphicsView_Preview");
    inner->addWidget(m_view, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName("hboxLayout");
    row->setSpacing(6);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* label = new QLabel(tr("Zoom"), box);
    label->setObjectName("label_Zoom");
    row->addWidget(label);
    m_zoom = new zoral::widgets::WholeEntryDoubleSpinBox(box);
    m_zoom->setObjectName("doubleSpinBox_Zoom");
    m_zoom->setDecimals(0);
    m_zoom->setMaximum(500);
    m_zoom->setSingleStep(25);
    // Set before valueChanged is connected below, so no handler runs; a new view has the identity
    // transform, which already is 100%.
    m_zoom->setValue(100);
    m_zoom->setSuffix("%");
    row->addWidget(m_zoom);
    m_showAll = new QPushButton(tr("Show All"), box);
    m_showAll->setObjectName("pushButton_ShowAll");
    row->addWidget(m_showAll);
    inner->addLayout(row, 1, 0);

    m_scene.setBackgroundBrush(QColor(225, 225, 225, 255));
    m_view->setScene(&m_scene);
    m_item = m_scene.addPixmap(QPixmap(":/plotIcons/Resources/plot-standard.png"));
    connect(m_zoom, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &PrintPreview::onZoomChanged);
    connect(m_showAll, &QPushButton::clicked, this, &PrintPreview::onShowAllClicked);
}

void PrintPreview::setPicture(const QPixmap& pixmap)
{
    m_item->setPixmap(pixmap);
    // Set by hand because a scene that finds its own rectangle only grows: after a large picture,
    // a small one would keep the large scroll area.
    m_scene.setSceneRect(m_item->boundingRect());
}

void PrintPreview::onZoomChanged(double percent)
{
    // Replaces the transform instead of multiplying it, so each percentage counts from the
    // original size: 50 gives a factor of 0.5 whatever was shown before.
    m_view->setTransform(QTransform::fromScale(percent / 100, percent / 100));
}

void PrintPreview::onShowAllClicked()
{
    // The aspect ratio is kept, so both directions share one scale and m11 alone gives the zoom. A
    // fit of 0.4237 rounds to 42, and the box then sets 0.42 through onZoomChanged(); if the box
    // already shows 42 it sends no signal and the exact fit stays.
    m_view->fitInView(m_item, Qt::KeepAspectRatio);
    const double fitted = std::round(m_view->transform().m11() * 100);
    m_zoom->setValue(std::min(fitted, 500.0));  // applies the rounded scale when it changes the box
}

}  // namespace zoral::plot
