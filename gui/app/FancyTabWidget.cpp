// FancyTabWidget.cpp — tab strip, page stack, status bar and action buttons.
#include "FancyTabWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmapCache>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QToolButton>
#include <QVBoxLayout>

namespace Core::Internal {

FancyTabBar::FancyTabBar(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setMinimumWidth(44);
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setExpanding(false);
    setIconSize(QSize(48, 48));
}

QSize FancyTabBar::tabSizeHint(int index) const
{
    QFont bold = font();
    bold.setPointSizeF(7.5);
    bold.setBold(true);
    const QSize icon = tabIcon(index).actualSize(QSize(64, 64));
    return {68, QFontMetrics(bold).height() + icon.height() + 6};
}

void FancyTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            paintTab(painter, i);
    if (currentIndex() >= 0)
        paintTab(painter, currentIndex());
}

void FancyTabBar::paintTab(QPainter& painter, int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter.save();
    if (selected) {
        QLinearGradient fill(rect.topLeft(), QPoint(rect.center().x(), rect.bottom()));
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(0.3, Qt::white);
        fill.setColorAt(0.7, QColor(230, 230, 230));
        painter.fillRect(rect, fill);
        painter.setPen(QColor(200, 200, 200));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.setPen(QColor(150, 160, 200));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter.fillRect(rect, QColor(0, 0, 0, 10));
        if (hovered)
            painter.fillRect(rect, QColor(255, 255, 255, 20));
        painter.setPen(QPen(QColor(255, 255, 255, 40), 0));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.setPen(QPen(QColor(0, 0, 0, 60), 0));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    QFont bold = painter.font();
    bold.setPointSizeF(7.5);
    bold.setBold(true);
    painter.setFont(bold);
    constexpr int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    const QString text = tabText(index);
    painter.setPen(selected ? QColor(60, 60, 60) : QColor(0, 0, 0, 200));
    painter.drawText(rect, flags, text);
    const int textHeight =
        painter.boundingRect(QRect(0, 0, this->rect().width(), this->rect().height()), flags, text).height();
    const QRect iconRect = rect.adjusted(0, 4, 0, -textHeight);
    QPixmap icon = tabIcon(index).pixmap(QSize(64, 64));
    if (!isTabEnabled(index))
        icon = tabIcon(index).pixmap(QSize(64, 64), QIcon::Disabled);
    if (!icon.isNull())
        painter.drawPixmap(iconRect.center() - QPoint(icon.width() / 2, icon.height() / 2) + QPoint(1, 1), icon);
    painter.restore();
}

FancyTabWidget::FancyTabWidget(QWidget* parent) : QWidget(parent)
{
    m_tabBar = new FancyTabBar(this);
    m_tabBar->setShape(QTabBar::RoundedEast);
    m_tabBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_tabBar->setUsesScrollButtons(false);
    auto* selection = m_selectionWidget = new QWidget(this);
    selection->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->setSpacing(0);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    m_cornerContainer = new QWidget(selection);
    m_cornerContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    auto* cornerLayout = new QVBoxLayout(m_cornerContainer);
    cornerLayout->setSpacing(0);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->addStretch();
    selectionLayout->addWidget(m_tabBar, 1);
    selectionLayout->addWidget(m_cornerContainer, 0);

    m_pageStack = new QStackedLayout;
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_pageStack);
    column->addWidget(m_statusBar);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(1);
    main->addWidget(selection);
    main->addLayout(column);
    connect(m_tabBar, &QTabBar::currentChanged, this, &FancyTabWidget::showWidget);
}

void FancyTabWidget::paintEvent(QPaintEvent*)
{
    // A horizontal shade from highlight to shadow behind the strip, cached per size and colour.
    QPainter painter(this);
    const QRect r = m_selectionWidget->geometry().adjusted(0, 0, 1, 0);
    const QColor base = palette().window().color();
    const QString key = QString::asprintf("mh_toolbar %d %d %d %d %d", r.width(), r.height(), r.width(), r.height(),
                                          static_cast<int>(base.rgb()));
    QPixmap shade;
    if (!QPixmapCache::find(key, &shade)) {
        shade = QPixmap(r.size());
        QPainter p(&shade);
        QLinearGradient gradient(QPoint(r.width(), 0), QPoint(0, 0));
        QColor shadow = base;
        shadow.setHsv(base.hue(), std::clamp(static_cast<int>(base.saturation() * 1.1), 0, 255),
                      std::clamp(static_cast<int>(base.value() * 0.7), 0, 255));
        gradient.setColorAt(0, base);
        gradient.setColorAt(0.301, base);
        gradient.setColorAt(1, shadow);
        p.fillRect(QRect(QPoint(0, 0), r.size()), gradient);
        p.setPen(QColor(255, 255, 255, 80));
        p.drawLine(r.width() - 2, 0, r.width() - 2, r.height());
        p.end();
        QPixmapCache::insert(key, shade);
    }
    painter.drawPixmap(r.topLeft(), shade);
    QColor border = base;
    border.setHsv(base.hue(), base.saturation(), base.value() / 2);
    painter.setPen(border);
    painter.drawLine(r.topRight(), r.bottomRight());
}

void FancyTabWidget::insertTab(int index, QWidget* page, const QIcon& icon, const QString& label)
{
    m_pageStack->insertWidget(index, page);
    m_tabBar->insertTab(index, icon, label);
}

void FancyTabWidget::enableTab(int index, bool enabled)
{
    if (QWidget* w = m_pageStack->widget(index))
        w->setEnabled(enabled);
    m_tabBar->setTabEnabled(index, enabled);
}

bool FancyTabWidget::isTabEnabled(int index) const { return m_tabBar->isTabEnabled(index); }
int FancyTabWidget::currentIndex() const { return m_tabBar->currentIndex(); }
QWidget* FancyTabWidget::page(int index) const { return m_pageStack->widget(index); }

void FancyTabWidget::setCurrentIndex(int index) { m_tabBar->setCurrentIndex(index); }

void FancyTabWidget::showWidget(int index)
{
    emit currentAboutToShow(index);
    m_pageStack->setCurrentIndex(index);
    emit currentChanged(index);
}

FancyActionBar::FancyActionBar(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout = new QVBoxLayout;
    outer->addStretch();
    outer->addLayout(m_actionsLayout);
    outer->addStretch();
}

void FancyActionBar::addActionButton(int index, QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);  // the text is the tool tip, as on the big buttons
    button->setIconSize(QSize(24, 24));
    m_actionsLayout->insertWidget(index, button);
}

}  // namespace Core::Internal
