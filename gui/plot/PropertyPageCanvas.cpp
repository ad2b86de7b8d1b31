// PropertyPageCanvas.cpp — the canvas page and its undo command.
#include "PropertyPageCanvas.h"

#include <qwt_plot_grid.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "PlotChoosers.h"
#include "PlotWidget.h"
#include "SpectrogramWidget.h"
#include "UnitPlotPicker.h"
#include "WholeEntrySpinBoxes.h"

namespace zoral::plot {

namespace {
// A plain label that shows a color. It has no click signal of its own; the page's eventFilter()
// makes it act as a button.
QLabel* swatch(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setMinimumWidth(75);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return l;
}

// Hands the widget back with its own type, so that it can be named while being created and still
// be assigned to a member.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

}  // namespace

// Fills the page from the window's grid and leaves the plot alone until Ok. The line types must be
// in the boxes before loadFromPlot(), which selects the entries by pen style.
PropertyPageCanvas::PropertyPageCanvas(PlotWidget* window) : QDialog(window), m_window(window)
{
    buildForm();
    setWindowIcon(QIcon(":/plotIcons/Resources/properties-canvas.png"));
    fillLineTypes();
    m_grid = window->grid();
    // Without a grid there is nothing to edit. The return comes before anything reads m_grid and
    // before the buttons are connected, so ButtonClicked_Ok() cannot be reached with a null grid.
    if (!m_grid) {
        done(0);
        return;
    }
    // The chosen colors live in these members; the swatches only show them, and Ok reads the
    // members.
    m_background = window->canvasBackground().color();
    m_majorColor = m_grid->majorPen().color();
    m_minorColor = m_grid->minorPen().color();
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyPageCanvas::ButtonClicked_Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyPageCanvas::ButtonClicked_Cancel);
    loadFromPlot();
    for (QLabel* s : {m_backgroundSwatch, m_majorSwatch, m_minorSwatch})
        s->installEventFilter(this);
}

// Builds the widgets only; the state set here, such as the checked radio buttons, is a start that
// loadFromPlot() replaces.
void PropertyPageCanvas::buildForm()
{
    setObjectName("PropertyPageCanvasClass");
    setWindowTitle(tr("Canvas properties"));
    setModal(true);
    resize(385, 384);
    auto* top = new QVBoxLayout(this);

    auto* canvasGroup = named(new QGroupBox(tr("Canvas Properties")), "groupBox_Canvas");
    auto* canvasRow = new QHBoxLayout(canvasGroup);
    canvasRow->addWidget(named(new QLabel(tr("Background color")), "label_Color"));
    canvasRow->addStretch();
    m_backgroundSwatch = swatch("label_BackgroundColor");
    canvasRow->addWidget(m_backgroundSwatch);
    top->addWidget(canvasGroup);

    const auto sunkenLine = [](const char* name) {
        auto* f = named(new QFrame, name);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    };
    auto* row = new QHBoxLayout;
    auto* vertical = named(new QGroupBox(tr("Vertical Grid Lines")), "groupBox_Vertical");
    auto* vBox = new QVBoxLayout(vertical);
    m_verticalMajor = named(new QCheckBox(tr("Use major grid lines")), "checkBox_Vertical_Major");
    m_verticalMinor = named(new QCheckBox(tr("Use minor grid lines")), "checkBox_Vertical_Minor");
    // Radio buttons exclude each other within one parent. The two X buttons sit in this group box
    // and the two Y buttons in the other, so each direction keeps a choice of its own.
    m_xLower = named(new QRadioButton(tr("Link to lower axis")), "radioButton_X_Lower");
    m_xUpper = named(new QRadioButton(tr("Link to upper axis")), "radioButton_X_Upper");
    m_xLower->setChecked(true);
    // The casts give the list a single element type, which the loop needs; its order is the order
    // on the page.
    for (QWidget* w : {static_cast<QWidget*>(m_verticalMajor), static_cast<QWidget*>(m_verticalMinor),
                       static_cast<QWidget*>(sunkenLine("line_2")), static_cast<QWidget*>(m_xLower),
                       static_cast<QWidget*>(m_xUpper)})
        vBox->addWidget(w);
    auto* horizontal = named(new QGroupBox(tr("Horizontal Grid Lines")), "groupBox_Horizontal");
    auto* hBox = new QVBoxLayout(horizontal);
    m_horizontalMajor = named(new QCheckBox(tr("Use major grid lines")), "checkBox_Horizontal_Major");
    m_horizontalMinor = named(new QCheckBox(tr("Use minor grid lines")), "checkBox_Horizontal_Minor");
    m_yLeft = named(new QRadioButton(tr("Link to left axis")), "radioButton_Y_Left");
    m_yRight = named(new QRadioButton(tr("Link to right axis")), "radioButton_Y_Right");
    m_yLeft->setChecked(true);
    for (QWidget* w :
         {static_cast<QWidget*>(m_horizontalMajor), static_cast<QWidget*>(m_horizontalMinor),
          static_cast<QWidget*>(sunkenLine("line")), static_cast<QWidget*>(m_yLeft), static_cast<QWidget*>(m_yRight)})
        hBox->addWidget(w);
    row->addWidget(vertical);
    row->addWidget(horizontal);
    top->addLayout(row);

    auto* tabs = named(new QTabWidget, "tabWidget");
    // Builds one pen tab and sets the caller's members through the references to pointers. The
    // suffix keeps the object names of the two tabs apart: "doubleSpinBox_Width" becomes
    // "doubleSpinBox_Width_Major" on the first.
    const auto penTab = [&](const char* suffix, QLabel*& sw, QDoubleSpinBox*& width, QComboBox*& type) {
        auto* tab = new QWidget;
        tab->setObjectName(QString("tab_%1").arg(suffix));
        auto* grid = new QGridLayout(tab);
        const auto name = [suffix](const char* stem) { return QString("%1_%2").arg(stem, suffix); };
        auto* colorLabel = new QLabel(tr("Color"));
        colorLabel->setObjectName(name("label_Color"));
        sw = swatch("");
        sw->setObjectName(name("label_CurveColor"));
        auto* widthLabel = new QLabel(tr("Width (pixels)"));
        widthLabel->setObjectName(name("label_LineWidth"));
        width = new zoral::widgets::WholeEntryDoubleSpinBox;
        width->setObjectName(name("doubleSpinBox_Width"));
        // Zero is allowed and does not hide the line: Qt draws a pen of width 0 one pixel wide.
        // The "No line" type is what hides it.
        width->setRange(0, 255);
        width->setSingleStep(0.1);
        auto* typeLabel = new QLabel(tr("Line type"));
        typeLabel->setObjectName(name("label_LineType"));
        type = new QComboBox;
        type->setObjectName(name("comboBox_LineType"));
        grid->addWidget(colorLabel, 0, 0);
        grid->addWidget(sw, 0, 1);
        grid->addWidget(widthLabel, 1, 0);
        grid->addWidget(width, 1, 1);
        grid->addWidget(typeLabel, 2, 0);
        grid->addWidget(type, 2, 1);
        return tab;
    };
    tabs->addTab(penTab("Major", m_majorSwatch, m_majorWidth, m_majorType), tr("Major Grid Lines"));
    tabs->addTab(penTab("Minor", m_minorSwatch, m_minorWidth, m_minorType), tr("Minor Grid Lines"));
    tabs->setCurrentIndex(0);
    top->addWidget(tabs);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    buttons->setObjectName("buttonBox");
    top->addWidget(buttons);
}

// Keeps m_lineTypes and both boxes in the same order, because penFrom() uses a box's index
// directly in the list. A new type therefore belongs in the list, not in a box.
void PropertyPageCanvas::fillLineTypes()
{
    const auto icon = [](const char* n) { return QIcon(QString(":/plotIcons/Resources/linetype-%1.png").arg(n)); };
    m_lineTypes = {{tr("No line"), icon("none"), Qt::NoPen},
                   {tr("Solid line"), icon("solid"), Qt::SolidLine},
                   {tr("Dash line"), icon("dash"), Qt::DashLine},
                   {tr("Dot line"), icon("dot"), Qt::DotLine},
                   {tr("Dash-dot line"), icon("dashdot"), Qt::DashDotLine},
                   {tr("Dash-dot-dot line"), icon("dashdotdot"), Qt::DashDotDotLine}};
    for (QComboBox* box : {m_majorType, m_minorType}) {
        // Emptied first, so that the indexes still match the list if this runs again.
        box->clear();
        for (const LineType& t : m_lineTypes)
            box->addItem(t.icon, t.text, int(t.style));
    }
}

// Takes the state through lookOf(), the same function the command uses for its old state, so the
// page and undo agree on what the plot looks like.
void PropertyPageCanvas::loadFromPlot()
{
    plotchooser::showSwatch(m_backgroundSwatch, m_background);
    // An axis that is switched off cannot be chosen, but its button can still be checked by code,
    // so an existing link to it is shown.
    m_xLower->setEnabled(m_window->axisEnabled(QwtPlot::xBottom));
    m_xUpper->setEnabled(m_window->axisEnabled(QwtPlot::xTop));
    const CanvasLook look = CommandCanvasProperties::lookOf(*m_window, *m_grid);
    (look.onXBottom ? m_xLower : m_xUpper)->setChecked(true);
    m_yLeft->setEnabled(m_window->axisEnabled(QwtPlot::yLeft));
    // The right axis of a spectrogram window is not offered for the grid, even when it is visible.
    m_yRight->setEnabled(m_window->axisEnabled(QwtPlot::yRight) && !qobject_cast<SpectrogramWidget*>(m_window));
    (look.onYLeft ? m_yLeft : m_yRight)->setChecked(true);
    m_horizontalMajor->setChecked(look.majorY);
    m_horizontalMinor->setChecked(look.minorY);
    m_verticalMajor->setChecked(look.majorX);
    m_verticalMinor->setChecked(look.minorX);
    plotchooser::showSwatch(m_majorSwatch, m_majorColor);
    plotchooser::showSwatch(m_minorSwatch, m_minorColor);
    m_majorWidth->setValue(look.major.widthF());
    m_minorWidth->setValue(look.minor.widthF());
    const auto select = [](QComboBox* box, Qt::PenStyle style) {
        // findData() gives -1 for a style that is not in the list, such as a custom dash pattern;
        // the box then shows its first entry, "No line".
        const int i = box->findData(int(style));
        box->setCurrentIndex(i < 0 ? 0 : i);
    };
    select(m_majorType, look.major.style());
    select(m_minorType, look.minor.style());
}

// Opens the matching chooser when a swatch is pressed. The event is then passed to the base class,
// which does not hold it back, so the label still receives it.
bool PropertyPageCanvas::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (object == m_backgroundSwatch)
            BackgroundColor_Clicked();
        else if (object == m_majorSwatch)
            GridMajorColor_Clicked();
        else if (object == m_minorSwatch)
            GridMinorColor_Clicked();
    }
    return QObject::eventFilter(object, event);
}

namespace {
// An invalid color means that the chooser was left without a choice, and the old color stays.
// Otherwise the member and its swatch change together, so the page shows what Ok will apply.
void chooseInto(QColor& color, QLabel* swatchLabel, QWidget* parent)
{
    const QColor c = plotchooser::color()(color, parent);
    if (!c.isValid())
        return;
    color = c;
    plotchooser::showSwatch(swatchLabel, c);
}
}  // namespace

void PropertyPageCanvas::BackgroundColor_Clicked() { chooseInto(m_background, m_backgroundSwatch, this); }
void PropertyPageCanvas::GridMajorColor_Clicked() { chooseInto(m_majorColor, m_majorSwatch, this); }
void PropertyPageCanvas::GridMinorColor_Clicked() { chooseInto(m_minorColor, m_minorSwatch, this); }

// Starts from the grid's present pen, so properties the page does not offer, such as cap and join
// style, are carried over.
QPen PropertyPageCanvas::penFrom(const QPen& start, const QColor& color, QDoubleSpinBox* width, QComboBox* type) const
{
    QPen pen = start;
    pen.setColor(color);
    pen.setWidthF(width->value());
    const int i = type->currentIndex();
    // The index selects from m_lineTypes: 2 gives the dash line. A box with no selection reports
    // -1, which falls to no line instead of reading outside the list.
    pen.setStyle(i >= 0 && i < m_lineTypes.size() ? m_lineTypes[i].style : Qt::NoPen);
    return pen;
}

// Collects the whole page into one look, so that a single undo takes back all its changes. The
// grid itself is only read here, for the pens to start from.
void PropertyPageCanvas::ButtonClicked_Ok()
{
    CanvasLook after;
    after.background = m_background;
    after.major = penFrom(m_grid->majorPen(), m_majorColor, m_majorWidth, m_majorType);
    after.minor = penFrom(m_grid->minorPen(), m_minorColor, m_minorWidth, m_minorType);
    after.majorY = m_horizontalMajor->isChecked();
    after.minorY = m_horizontalMinor->isChecked();
    after.majorX = m_verticalMajor->isChecked();
    after.minorX = m_verticalMinor->isChecked();
    // One flag per direction is enough, since in each pair of radio buttons "not lower" means
    // upper and "not left" means right.
    after.onXBottom = m_xLower->isChecked();
    after.onYLeft = m_yLeft->isChecked();
    pushPlotCommand(m_window, new CommandCanvasProperties(m_window, m_grid, after));
    if (m_window->picker())
        m_window->picker()->UpdateAxisProperties();
    done(1);
}

// Colors and pens chosen so far exist only in the page, so closing it drops them.
void PropertyPageCanvas::ButtonClicked_Cancel() { done(0); }

// The old state is read while the command is being built, so it must be created before anything on
// the plot is changed. It is read from the arguments, not from members, and so does not depend on
// the order in which these are initialized.
CommandCanvasProperties::CommandCanvasProperties(PlotWidget* window, QwtPlotGrid* grid, const CanvasLook& after)
    : PlotCommand(window, "change plot canvas properties"),
      m_grid(grid),
      m_before(lookOf(*window, *grid)),
      m_after(after)
{
}

CanvasLook CommandCanvasProperties::lookOf(const PlotWidget& window, const QwtPlotGrid& grid)
{
    CanvasLook look;
    look.background = window.canvasBackground().color();
    look.major = grid.majorPen();
    look.minor = grid.minorPen();
    look.majorY = grid.yEnabled();
    look.minorY = grid.yMinEnabled();
    look.majorX = grid.xEnabled();
    look.minorX = grid.xMinEnabled();
    // The link is found by comparing scale divisions. If the bottom and top axes have equal
    // divisions, the bottom one is reported; if the grid matches neither, the top one is. The Y
    // direction works the same way with left and right.
    look.onXBottom = window.axisScaleDiv(QwtPlot::xBottom) == grid.xScaleDiv();
    look.onYLeft = window.axisScaleDiv(QwtPlot::yLeft) == grid.yScaleDiv();
    return look;
}

// The check comes first, so neither the window nor its grid is touched once the window is closed.
void CommandCanvasProperties::apply(const CanvasLook& look)
{
    if (!windowOpen())
        return;
    m_window->setCanvasBackground(QBrush(look.background));
    m_grid->setMajorPen(look.major);
    m_grid->setMinorPen(look.minor);
    m_grid->enableX(look.majorX);
    m_grid->enableXMin(look.minorX);
    m_grid->enableY(look.majorY);
    m_grid->enableYMin(look.minorY);
    m_grid->setXAxis(look.onXBottom ? QwtPlot::xBottom : QwtPlot::xTop);
    m_grid->setYAxis(look.onYLeft ? QwtPlot::yLeft : QwtPlot::yRight);
    // Comes last, so one redraw shows all the changes, with the grid lines placed by the axes
    // chosen just above.
    m_window->replot();
}

// Both states were fixed when the command was built, so it can be undone and redone repeatedly
// without reading the plot again.
void CommandCanvasProperties::redo() { apply(m_after); }
void CommandCanvasProperties::undo() { apply(m_before); }

}  // namespace zoral::plot
