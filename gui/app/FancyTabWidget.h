// FancyTabWidget.h — the main window's working area: a vertical strip of large icon tabs at the
// left, the page stack beside it, a status bar below, and a column of action buttons at the
// bottom of the strip.
#pragma once
#include <QIcon>
#include <QTabBar>
#include <QWidget>

class QStackedLayout;
class QStatusBar;
class QPainter;
class QVBoxLayout;

namespace Core::Internal {

class FancyTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit FancyTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;   // 68 pixels wide, icon and a bold label
    void paintEvent(QPaintEvent* event) override;  // the current tab last, over its neighbours

private:
    void paintTab(QPainter& painter, int index) const;
};

class FancyTabWidget : public QWidget {
    Q_OBJECT
public:
    explicit FancyTabWidget(QWidget* parent = nullptr);
    void insertTab(int index, QWidget* page, const QIcon& icon, const QString& label);
    void enableTab(int index, bool enabled);  // the tab and its page together
    bool isTabEnabled(int index) const;
    int currentIndex() const;
    QWidget* page(int index) const;
    QStatusBar* statusBar() const { return m_statusBar; }
    QWidget* cornerContainer() const { return m_cornerContainer; }
    FancyTabBar* tabBar() const { return m_tabBar; }

protected:
    void paintEvent(QPaintEvent* event) override;  // the strip's shaded background

signals:
    void currentAboutToShow(int index);
    void currentChanged(int index);

public slots:
    void setCurrentIndex(int index);
    void showWidget(int index);

private:
    FancyTabBar* m_tabBar;
    QWidget* m_selectionWidget;
    QWidget* m_cornerContainer;
    QStackedLayout* m_pageStack;
    QStatusBar* m_statusBar;
};

// A column of large buttons, each showing one action.
class FancyActionBar : public QWidget {
    Q_OBJECT
public:
    explicit FancyActionBar(QWidget* parent = nullptr);
    void addActionButton(int index, QAction* action);

private:
    QVBoxLayout* m_actionsLayout;
};

}  // namespace Core::Internal
