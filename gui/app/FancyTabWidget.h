// FancyTabWidget.h — the main window's working area: a vertical strip of large icon tabs at the
// left, the page stack beside it, a status bar below, and a column of action buttons at the
// bottom of the strip. Presentation only: no model data, nothing but its own widgets and signals.
#pragma once
#include <QIcon>
#include <QPicture>
#include <QRect>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <memory>

class QPainter;
class QStackedLayout;
class QStatusBar;
class QStyle;
class QTimeLine;
class QVBoxLayout;

namespace zoral::app {

// The strip's colours, from the application palette's window colour.
QColor panelBaseColor();
QColor panelHighlightColor();
QColor panelShadowColor();
// A horizontal shade from highlight to shadow over spanRect, painted in clipRect; the shade is kept
// in the application's pixmap cache per size and base colour.
void paintPanelGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect);

class FancyTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit FancyTabBar(QWidget* parent = nullptr);
    ~FancyTabBar() override;
    // The current frame of the hover fade, 0 to 20: the opacity of the hovered tab's white overlay.
    int hoverFrame() const;
    QRect hoverRect() const { return m_hoverRect; }

public slots:
    void updateHover();  // repaints the hovered tab, once a frame of the fade

protected:
    QSize tabSizeHint(int index) const override;   // 68 pixels wide, icon and a bold label
    void paintEvent(QPaintEvent* event) override;  // the current tab last, over its neighbours
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintTab(QPainter& painter, int index) const;
    QTimeLine* m_hoverTimeline;
    QRect m_hoverRect;
    std::unique_ptr<QStyle> m_style;  // the plain style the strip is drawn in, owned by the bar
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

// A large button drawn in layers from the elements of one SVG drawing (base, state and overlays).
class FancyToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit FancyToolButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;  // the bounds of the "ButtonBase" element
    // The recorded picture of an element of the button drawing; an empty picture for an unknown id.
    static QPicture elementPicture(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::map<QString, QPicture>& m_elements;
};

// A column of large buttons, each showing one action, centred in the strip.
class FancyActionBar : public QWidget {
    Q_OBJECT
public:
    explicit FancyActionBar(QWidget* parent = nullptr);
    void addActionButton(int index, QAction* action);

protected:
    void paintEvent(QPaintEvent* event) override;  // nothing: the strip's shade shows through

private:
    QVBoxLayout* m_actionsLayout;
};

}  // namespace zoral::app
