// FancyTabWidget.cpp — tab strip, page stack, status bar and action buttons.
#include "FancyTabWidget.h"

#include <QFontMetrics>
#include <QStackedLayout>
#include <QStatusBar>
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

FancyTabWidget::FancyTabWidget(QWidget* parent) : QWidget(parent)
{
    m_tabBar = new FancyTabBar(this);
    m_tabBar->setShape(QTabBar::RoundedEast);
    m_tabBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_tabBar->setUsesScrollButtons(false);
    auto* selection = new QWidget(this);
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
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(24, 24));
    m_actionsLayout->insertWidget(index, button);
}

}  // namespace Core::Internal
