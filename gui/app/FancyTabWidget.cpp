// FancyTabWidget.cpp — tab strip, page stack, status bar and action buttons.
#include "FancyTabWidget.h"

#include "ProgramIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QSvgRenderer>
#include <QTimeLine>
#include <QVBoxLayout>

#include <algorithm>

namespace zoral::app {
namespace {

// Centred horizontally, at the bottom, word-wrapped (the left and vertical-centre bits it also
// carries lose to the centre and bottom ones when the text is laid out).
constexpr int kTabTextFlags = 0x10C5;
// The frame number is used directly as the alpha of the white hover overlay, so the fade ends at
// 20 of 255, about 8 % opacity.
constexpr int kHoverFrames = 20;

// Both tabSizeHint and paintTab take their font from here; a size or weight set in just one of
// them would make the measured tab height disagree with the label drawn.
QFont labelFont(QFont font)
{
    font.setPointSizeF(7.5);
    font.setBold(true);
    return font;
}

// Keeps a scaled component in the range setHsv accepts: a saturation of 240 times 1.1 gives 264
// and is cut to 255.
int limited(int value) { return std::clamp(value, 0, 255); }

}  // namespace

// The palette is read on each call, so a changed window colour shows at the next repaint.
QColor panelBaseColor() { return QApplication::palette().color(QPalette::Window); }

QColor panelHighlightColor()
{
    QColor result = panelBaseColor();
    result.setHsv(result.hue(), limited(result.saturation()), limited(result.value()), 255);
    return result;
}

// Darkens by value and slightly strengthens saturation: value 240 becomes 168. A grey window
// colour has hue -1, which setHsv accepts as colourless, so it needs no case of its own.
QColor panelShadowColor()
{
    QColor result = panelBaseColor();
    result.setHsv(result.hue(), limited(static_cast<int>(result.saturation() * 1.1)),
                  limited(static_cast<int>(result.value() * 0.7)), 255);
    return result;
}

void paintPanelGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect)
{
    const QString key = QString::asprintf("mh_toolbar %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height(), panelBaseColor().rgb());
    // spanOffset moves the span into the target's coordinates. In the pixmap the clip's corner is
    // the origin, so a span at x = 10 with a clip at x = 30 starts at -20 there, and the clip gets
    // its own slice of the gradient.
    auto paint = [&](QPainter& p, const QRect& target, const QPoint& spanOffset) {
        const QRect span = spanRect.translated(spanOffset);
        // Position 0 is the right edge and 1 the left, so the strip is lightest beside the pages.
        QLinearGradient gradient(span.topRight(), span.topLeft());
        gradient.setColorAt(0, panelHighlightColor());
        gradient.setColorAt(0.301, panelBaseColor());
        gradient.setColorAt(1, panelShadowColor());
        p.fillRect(target, gradient);
        p.setPen(QColor(255, 255, 255, 80));
        // One pixel in from the right edge, because FancyTabWidget::paintEvent draws its dark
        // border over the last column.
        p.drawLine(target.topRight() - QPoint(1, 0), target.bottomRight() - QPoint(1, 0));
    };
    QPixmap shade;
    if (QPixmapCache::find(key, &shade)) {
        paint(*painter, clipRect, QPoint());
        return;
    }
    shade = QPixmap(clipRect.size());
    QPainter p(&shade);
    paint(p, QRect(QPoint(0, 0), clipRect.size()), -clipRect.topLeft());
    // Painting on the pixmap must end before it is drawn or copied into the cache.
    p.end();
    painter->drawPixmap(clipRect.topLeft(), shade);
    QPixmapCache::insert(key, shade);
}

FancyTabBar::FancyTabBar(QWidget* parent)
    : QTabBar(parent), m_hoverTimeline(new QTimeLine(130, this)), m_style(QStyleFactory::create("Windows"))
{
    // The fade takes 130 ms while QTimeLine by default updates every 40 ms, so just a few of the
    // 20 frames are shown; the last one stays as the resting state.
    m_hoverTimeline->setFrameRange(0, kHoverFrames);
    m_hoverTimeline->setEasingCurve(QEasingCurve::InCurve);
    connect(m_hoverTimeline, &QTimeLine::frameChanged, this, &FancyTabBar::updateHover);
    // setStyle takes no ownership, hence the unique_ptr member. If the factory knows no such
    // style, the bar stays on the application's.
    if (m_style)
        setStyle(m_style.get());
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setMinimumWidth(44);
    setAttribute(Qt::WA_Hover, true);
    // Without tracking, move events arrive only while a button is held and mouseMoveEvent could
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setExpanding(false);
}

FancyTabBar::~FancyTabBar()
{
    if (m_style)
        setStyle(nullptr);  // back on the application's style before the bar's own goes
}

int FancyTabBar::hoverFrame() const { return m_hoverTimeline->currentFrame(); }

// After enterEvent the rectangle is null, and updating it repaints nothing.
void FancyTabBar::updateHover() { update(m_hoverRect); }

QSize FancyTabBar::tabSizeHint(int index) const
{
    // Icons are limited to 64 pixels but may be smaller: a 32-pixel icon with a 12-pixel text line
    // gives a tab 12 + 32 + 6 = 50 high. Room is kept for one line of label.
    const QSize icon = tabIcon(index).actualSize(QSize(64, 64));
    return {68, QFontMetrics(labelFont(font())).height() + icon.height() + 6};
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

void FancyTabBar::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    // Without this test each small movement inside a tab would restart the fade from frame 0.
    if (m_hoverRect.contains(event->pos()))
        return;  // still over the same tab: the fade goes on
    for (int i = 0; i < count(); ++i) {
        if (!tabRect(i).contains(event->pos()))
            continue;
        const QRect previous = m_hoverRect;
        m_hoverRect = tabRect(i);
        // The timeline repaints just the new rectangle, so the tab left behind needs its own
        // update to lose the overlay.
        update(previous);
        // start() does nothing on a timeline that is already running, so a fade in progress has to
        // be stopped first.
        m_hoverTimeline->stop();
        m_hoverTimeline->start();
        return;
    }
}

void FancyTabBar::enterEvent(QEvent* event)
{
    QTabBar::enterEvent(event);
    // Forgets the tab hovered before, so that coming back to the same tab starts a new fade.
    m_hoverRect = QRect();
}

void FancyTabBar::leaveEvent(QEvent* event)
{
    QTabBar::leaveEvent(event);
    // m_hoverRect is kept here, so the restarted frames repaint the tab the pointer has just left.
    m_hoverTimeline->stop();
    m_hoverTimeline->start();
}

void FancyTabBar::paintTab(QPainter& painter, int index) const
{
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // One painter serves all tabs in turn; without save and restore the one-pixel shift at the end
    // would add up from tab to tab, and font and pen would carry over.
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
        // Nearly transparent, so the panel gradient painted by the parent shows through unselected
        // tabs.
        painter.fillRect(rect, QColor(0, 0, 0, 10));
        if (hovered)
            painter.fillRect(rect, QColor(255, 255, 255, hoverFrame()));
        painter.setPen(QPen(QColor(255, 255, 255, 40), 0));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.setPen(QPen(QColor(0, 0, 0, 60), 0));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter.setFont(labelFont(painter.font()));
    const QString text = tabText(index);
    painter.setPen(selected ? QColor(Qt::white) : QColor(0, 0, 0, 80));
    painter.drawText(rect, kTabTextFlags, text);
    const int textHeight = painter.boundingRect(this->rect(), kTabTextFlags, text).height();
    // The icon gets what the label leaves: in a 50-pixel tab with a 12-pixel text line, 50 - 4 -
    // 12 = 34 pixels, in which a 32-pixel icon is centred.
    const QRect iconRect = rect.adjusted(0, 4, 0, -textHeight);
    QPixmap icon = tabIcon(index).pixmap(QSize(64, 64));
    if (!icon.isNull()) {
        if (!isTabEnabled(index))
            icon = style()->generatedIconPixmap(QIcon::Disabled, icon, &option);
        // Pixmap sizes are in device pixels: 128 pixels at ratio 2 cover 64 on the widget, and
        // centring needs the latter.
        const QSize size = icon.size() / icon.devicePixelRatio();
        painter.drawPixmap(iconRect.center() - QPoint(size.width() / 2, size.height() / 2), icon);
    }
    // The label again one pixel higher in the contrasting colour: an embossed shadow on every label.
    painter.translate(0, -1);
    painter.setPen(selected ? QColor(60, 60, 60) : QColor(Qt::white));
    painter.drawText(rect, kTabTextFlags, text);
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
    m_cornerContainer->setAutoFillBackground(false);
    auto* cornerLayout = new QVBoxLayout(m_cornerContainer);
    cornerLayout->setSpacing(0);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes widgets added to this layout later to the bottom of the strip.
    cornerLayout->addStretch();
    selectionLayout->addWidget(m_tabBar, 1);
    selectionLayout->addWidget(m_cornerContainer, 0);

    m_pageStack = new QStackedLayout;
    m_statusBar = new QStatusBar(this);
    // Ignored horizontally, so a long status message cannot widen the window.
    m_statusBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_pageStack);
    column->addWidget(m_statusBar);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    // This one-pixel gap is where paintEvent draws the strip's border.
    main->setSpacing(1);
    main->addWidget(selection);
    main->addLayout(column);
    // The tab bar leads and the page stack follows: a click and setCurrentIndex both reach
    // showWidget through this signal.
    connect(m_tabBar, &QTabBar::currentChanged, this, &FancyTabWidget::showWidget);
}

void FancyTabWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Widened by one pixel into the layout gap: a strip over columns 0 to 67 is painted to column
    // 68, which takes the border.
    const QRect r = QStyle::visualRect(layoutDirection(), rect(), m_selectionWidget->geometry().adjusted(0, 0, 1, 0));
    paintPanelGradient(&painter, r, r);
    QColor border = panelBaseColor();
    border.setHsv(border.hue(), border.saturation(), border.value() / 2, 255);
    painter.setPen(border);
    painter.drawLine(r.topRight(), r.bottomRight());
}

void FancyTabWidget::insertTab(int index, QWidget* page, const QIcon& icon, const QString& label)
{
    // The page goes in before the tab, because the first tab inserted becomes current at once and
    // showWidget then needs its page. The same index for both keeps tabs and pages paired.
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

// Setting the index that is already current emits no signal.
void FancyTabWidget::setCurrentIndex(int index) { m_tabBar->setCurrentIndex(index); }

void FancyTabWidget::showWidget(int index)
{
    // Emitted while the old page is still showing, though currentIndex() already gives the new
    // index when the change came from the tab bar. A direct call of this slot switches the page
    // without moving the tab.
    emit currentAboutToShow(index);
    m_pageStack->setCurrentIndex(index);
    emit currentChanged(index);
}

namespace {

// The button drawing's elements, rendered once per process and replayed as recorded pictures.
const std::map<QString, QPicture>& buttonElementPictures()
{
    static const std::map<QString, QPicture> table = [] {
        zoral::widgets::registerProgramIcons();
        std::map<QString, QPicture> pictures;
        QSvgRenderer renderer(QStringLiteral(":/fancyactionbar/images/fancytoolbutton.svg"));
        for (const char* id : {"ButtonBase", "ButtonNormalBase", "ButtonNormalOverlay", "ButtonPressedBase",
                               "ButtonPressedOverlay", "ButtonDisabledOverlay", "ButtonHoverOverlay"}) {
            QPicture picture;
            QPainter painter(&picture);
            // Each element is drawn at its own bounds within the drawing, so layers replayed at
            // the same origin line up.
            renderer.render(&painter, id, renderer.boundsOnElement(id));
            // Ends the recording before the picture is copied into the table.
            painter.end();
            pictures.emplace(id, picture);
        }
        return pictures;
    }();
    return table;
}

}  // namespace

FancyToolButton::FancyToolButton(QWidget* parent) : QToolButton(parent), m_elements(buttonElementPictures())
{
    setAttribute(Qt::WA_Hover, true);
}

QPicture FancyToolButton::elementPicture(const QString& id)
{
    const auto& elements = buttonElementPictures();
    const auto found = elements.find(id);
    return found == elements.end() ? QPicture() : found->second;
}

QSize FancyToolButton::sizeHint() const { return elementPicture("ButtonBase").boundingRect().size(); }

void FancyToolButton::paintEvent(QPaintEvent*)
{
    // The order of the layers matters: the icon or text lies above the base and hover layers but
    // below the disabled and state overlays, which therefore tint it too.
    QPainter painter(this);
    auto draw = [&](const char* id) { painter.drawPicture(0, 0, elementPicture(id)); };
    draw("ButtonBase");
    draw(isDown() ? "ButtonPressedBase" : "ButtonNormalBase");
    if (underMouse() && isEnabled())
        draw("ButtonHoverOverlay");
    if (!icon().isNull()) {
        // The Normal pixmap is used even when the button is disabled; the greying comes from the
        // overlay drawn later.
        const QPixmap pixmap = icon().pixmap(iconSize(), QIcon::Normal, QIcon::Off);
        const QSize size = pixmap.size() / pixmap.devicePixelRatio();
        painter.drawPixmap(rect().center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1), pixmap);
    } else {
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
    if (!isEnabled())
        draw("ButtonDisabledOverlay");
    draw(isDown() ? "ButtonPressedOverlay" : "ButtonNormalOverlay");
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

void FancyActionBar::paintEvent(QPaintEvent*) {}

void FancyActionBar::addActionButton(int index, QAction* action)
{
    auto* button = new FancyToolButton(this);
    // The button takes its icon, text and enabled state from the action, follows its changes and
    // triggers it when clicked.
    button->setDefaultAction(action);
    button->setIconSize(QSize(24, 24));
    m_actionsLayout->insertWidget(index, button);
}

}  // namespace zoral::app
