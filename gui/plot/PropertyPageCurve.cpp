// PropertyPageCurve.cpp — the curve property page and its undo command.
#include "PropertyPageCurve.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>
#include <QVBoxLayout>

#include "PlotChoosers.h"
#include "PlotCommands.h"
#include "PlotCurve.h"
#include "PlotHandler.h"
#include "PlotWidget.h"
#include "WholeEntrySpinBoxes.h"

namespace zoral::plot {

namespace {
// Gives the caller a symbol of its own, built from style, brush, pen and size. A curve without a
// symbol gets a NoSymbol one of 5 x 5, so CurveLook::symbol is never null and can be read without
// a check.
std::shared_ptr<QwtSymbol> symbolCopy(const QwtSymbol* s)
{
    if (!s)
        return std::make_shared<QwtSymbol>(QwtSymbol::NoSymbol, QBrush(Qt::gray), QPen(Qt::black), QSize(5, 5));
    return std::make_shared<QwtSymbol>(s->style(), s->brush(), s->pen(), s->size());
}
}  // namespace

// The page edits its own copies of the values and changes no curve itself; ButtonClicked_Ok turns
// them into one undo command. The order here matters: the lists are filled before loadFromCurves
// selects entries in them, and the change signals are connected after it, because setValue and
// setCurrentIndex would otherwise set marks for values the user never touched.
PropertyPageCurve::PropertyPageCurve(PlotWidget* window, const QList<PlotCurve*>& curves)
    : QDialog(window), m_window(window), m_curves(curves)
{
    buildForm();
    setWindowIcon(QIcon(":/plotIcons/Resources/properties-curve.png"));
    m_style->addItems(PlotCurve::curveStyleNames());
    m_symbolType->addItems(PlotCurve::symbolStyleNames());
    loadFromCurves();

    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyPageCurve::ButtonClicked_Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyPageCurve::ButtonClicked_Cancel);
    connect(findChild<QPushButton*>("button_Font"), &QPushButton::clicked, this, &PropertyPageCurve::CurveFont_Clicked);
    // textEdited reports typing but not setText, so the texts that showFont puts in the box do not
    // reach m_titleText.
    connect(m_title, &QLineEdit::textEdited, this, &PropertyPageCurve::CurveTitle_Changed);
    connect(m_width, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &PropertyPageCurve::CurveWidth_Changed);
    connect(m_style, qOverload<int>(&QComboBox::currentIndexChanged), this, &PropertyPageCurve::CurveStyle_Changed);
    connect(m_inverted, &QCheckBox::stateChanged, this, &PropertyPageCurve::CurveInverted_Changed);
    connect(m_symbolType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PropertyPageCurve::CurveSymbol_ChangedType);
    connect(m_symbolSize, qOverload<int>(&QSpinBox::valueChanged), this, &PropertyPageCurve::CurveSymbol_ChangedSize);
    // A QLabel has no clicked signal, so the page watches the swatch's mouse events in
    // eventFilter.
    m_swatch->installEventFilter(this);
}

// Creates the widgets and leaves the two combo boxes empty for the constructor to fill. The object
// names "buttonBox" and "button_Font" are also lookup keys: the constructor finds both widgets by
// them and connects them without a null check, so a rename has to be made in both places.
void PropertyPageCurve::buildForm()
{
    setObjectName("PropertyPageCurveClass");
    setWindowTitle(tr("Curve Properties "));
    setWindowModality(Qt::ApplicationModal);
    resize(385, 338);
    setMinimumSize(325, 225);
    auto* top = new QVBoxLayout(this);
    // Returns the plain QWidget pointer, which is why callers cast back. The static_cast is
    // unchecked and must name the type just created or a base of it.
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };

    auto* legend = static_cast<QGroupBox*>(named(new QGroupBox(tr("Curve Legend Properties")), "groupBox_Legend"));
    auto* legendRow = new QHBoxLayout(legend);
    m_labelTitle = static_cast<QLabel*>(named(new QLabel(tr("Title")), "label_Title"));
    m_labelTitle->setMinimumWidth(70);
    m_title = static_cast<QLineEdit*>(named(new QLineEdit, "lineEdit_Title"));
    auto* fontButton = named(new QPushButton(tr("Font")), "button_Font");
    fontButton->setMinimumSize(80, 25);
    legendRow->addWidget(m_labelTitle);
    legendRow->addWidget(m_title);
    legendRow->addWidget(fontButton);
    top->addWidget(legend);

    auto* line = named(new QGroupBox(tr("Curve Line Properties")), "groupBox_Curve");
    auto* lineGrid = new QGridLayout;
    auto* colorLabel = named(new QLabel(tr("Color")), "label_Color");
    colorLabel->setMinimumWidth(70);
    m_swatch = static_cast<QLabel*>(named(new QLabel, "label_CurveColor"));
    m_swatch->setMinimumSize(80, 20);
    m_swatch->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* widthLabel = named(new QLabel(tr("Width (pixels)")), "label_LineWidth");
    widthLabel->setMinimumWidth(70);
    m_width = static_cast<QDoubleSpinBox*>(named(new zoral::widgets::WholeEntryDoubleSpinBox, "doubleSpinBox_Width"));
    // A wider pen is shown as 50, but the curve keeps its real width unless the user changes the
    // box, since ButtonClicked_Ok starts from the curve's own pen.
    m_width->setRange(0, 50);
    static_cast<QLabel*>(widthLabel)->setBuddy(m_width);
    m_width->setSingleStep(0.1);
    m_width->setMinimumSize(80, 20);
    m_style = static_cast<QComboBox*>(named(new QComboBox, "comboBox_Style"));
    m_style->setMinimumSize(80, 20);
    lineGrid->addWidget(colorLabel, 0, 0);
    lineGrid->addWidget(m_swatch, 0, 1);
    lineGrid->addWidget(widthLabel, 1, 0);
    lineGrid->addWidget(m_width, 1, 1);
    lineGrid->addWidget(named(new QLabel(tr("Style")), "label_Style"), 2, 0);
    lineGrid->addWidget(m_style, 2, 1);
    m_inverted = static_cast<QCheckBox*>(named(new QCheckBox(tr("Inverted")), "checkBox_Inverted"));
    auto* lineBox = new QVBoxLayout(line);
    lineBox->addLayout(lineGrid);
    lineBox->addWidget(m_inverted);
    top->addWidget(line);

    auto* symbol = named(new QGroupBox(tr("Symbol")), "groupBox_Symbol");
    auto* symbolGrid = new QGridLayout;
    m_symbolType = static_cast<QComboBox*>(named(new QComboBox, "comboBox_Type"));
    m_symbolType->setMinimumSize(80, 20);
    m_symbolSize = static_cast<QSpinBox*>(named(new zoral::widgets::WholeEntrySpinBox, "spinBox_Size"));
    m_symbolSize->setRange(1, 50);
    m_symbolSize->setMinimumSize(80, 20);
    symbolGrid->addWidget(named(new QLabel(tr("Type")), "label_SymbolType"), 0, 0);
    symbolGrid->addWidget(m_symbolType, 0, 1);
    symbolGrid->addWidget(named(new QLabel(tr("Size")), "label_SymbolSize"), 1, 0);
    symbolGrid->addWidget(m_symbolSize, 1, 1);
    auto* symbolBox = new QVBoxLayout(symbol);
    symbolBox->addLayout(symbolGrid);
    symbolBox->addStretch();
    top->addWidget(symbol);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    buttons->setObjectName("buttonBox");
    top->addWidget(buttons);
}

// Shows the values of the first curve, whatever the others hold. With no curves the width is 1.0,
// and colour, style and symbol stay at their initial state.
void PropertyPageCurve::loadFromCurves()
{
    double width = 1.0;
    if (!m_curves.isEmpty()) {
        const PlotCurve* first = m_curves.first();
        m_font = first->title().font();
        m_color = first->pen().color();
        width = first->pen().widthF();
    }
    // With several curves no common title can be edited, so the title box serves as a sample of
    // the font.
    if (m_curves.size() > 1)
        m_labelTitle->setText(tr("Font example"));
    showFont();
    plotchooser::showSwatch(m_swatch, m_color);
    m_width->setValue(width);
    if (!m_curves.isEmpty()) {
        const PlotCurve* first = m_curves.first();
        m_style->setCurrentIndex(PlotCurve::styleNumber(first->style()));
        m_inverted->setChecked(first->testCurveAttribute(QwtPlotCurve::Inverted));
        // The list begins with "no symbol", which Qwt numbers -1, so the index is the style plus
        // one: -1 gives 0 and the ellipse, 0, gives 1. ButtonClicked_Ok subtracts the one again.
        m_symbolType->setCurrentIndex(first->symbolStyle() + 1);
        const int size = first->symbol() ? first->symbol()->size().width() : 0;
        // A missing symbol, or one of width 0, is offered as size 5, the same size symbolCopy
        // uses.
        m_symbolSize->setValue(size == 0 ? 5 : size);
    }
}

// For a single curve this shows the title typed so far, or the curve's own title if nothing is
// typed, so choosing a font does not lose an edit. Otherwise the box shows the family name in the
// chosen font.
void PropertyPageCurve::showFont()
{
    m_title->setFont(m_font);
    m_title->setEnabled(true);
    if (m_curves.size() == 1)
        m_title->setText(m_titleText.isEmpty() ? m_curves.first()->title().text() : m_titleText);
    else
        m_title->setText(m_font.family());
}

bool PropertyPageCurve::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_swatch && event->type() == QEvent::MouseButtonPress)
        CurveColor_Clicked();
    // The press is passed on after the colour chooser has closed; the filter does not swallow it.
    return QObject::eventFilter(object, event);
}

void PropertyPageCurve::CurveFont_Clicked()
{
    // The chooser works on a copy, so a cancelled choice leaves m_font and its mark untouched.
    QFont f = m_font;
    if (!plotchooser::font()(f, this))
        return;
    m_font = f;
    showFont();
    m_marks[FontMark] = true;
}

void PropertyPageCurve::CurveColor_Clicked()
{
    const QColor c = plotchooser::color()(m_color, this);
    // An invalid colour means that nothing was chosen; the swatch and the mark stay as they are.
    if (!c.isValid())
        return;
    m_color = c;
    plotchooser::showSwatch(m_swatch, c);
    m_marks[ColorMark] = true;
}

// The title has no mark. A non-empty m_titleText plays that part, so an emptied box leaves the
// curve's title unchanged.
void PropertyPageCurve::CurveTitle_Changed(const QString& text)
{
    if (m_curves.size() == 1)
        m_titleText = text;
}

void PropertyPageCurve::CurveWidth_Changed(double width)
{
    if (width >= 0)
        m_marks[WidthMark] = true;
}

// Marks are never cleared while the page is open. Picking another style and then the first one
// again still counts as a change, and gives all the curves the style shown.
void PropertyPageCurve::CurveStyle_Changed(int) { m_marks[StyleMark] = true; }
void PropertyPageCurve::CurveInverted_Changed(int) { m_marks[InvertedMark] = true; }
void PropertyPageCurve::CurveSymbol_ChangedType(int) { m_marks[SymbolTypeMark] = true; }
void PropertyPageCurve::CurveSymbol_ChangedSize(int) { m_marks[SymbolSizeMark] = true; }

void PropertyPageCurve::ButtonClicked_Cancel() { done(0); }

// Builds one look per curve from that curve's present state and overwrites the marked values, so
// curves of different colours keep them when, say, the width alone was changed. The symbol type is
// the exception, as noted below.
void PropertyPageCurve::ButtonClicked_Ok()
{
    // With no curves there is nothing to change, so the page closes as accepted without an undo
    // step.
    if (m_curves.isEmpty()) {
        done(1);
        return;
    }
    const int symbolStyle = m_symbolType->currentIndex() - 1;
    const int size = m_symbolSize->value();
    QList<CurveLook> after;
    for (const PlotCurve* c : m_curves) {
        CurveLook look = CommandCurveProperties::lookOf(*c);
        if (m_marks[ColorMark])
            look.pen.setColor(m_color);
        if (m_marks[WidthMark])
            look.pen.setWidthF(m_width->value());
        if (m_marks[FontMark])
            look.titleFont = m_font;
        if (m_marks[StyleMark])
            look.style = m_style->currentIndex();
        if (m_marks[InvertedMark])
            look.inverted = m_inverted->isChecked();
        const auto style = static_cast<QwtSymbol::Style>(symbolStyle);
        // A touched type replaces the whole symbol: grey brush, black pen and the size in the box,
        // even if the size was not touched. Curves with symbols of 5, 8 and 10 all get 5 when the
        // box shows 5.
        if (m_marks[SymbolTypeMark])
            look.symbol = std::make_shared<QwtSymbol>(style, QBrush(Qt::gray), QPen(Qt::black), QSize(size, size));
        else  // an untouched type still gives every curve the type shown
            look.symbol =
                std::make_shared<QwtSymbol>(style, look.symbol->brush(), look.symbol->pen(), look.symbol->size());
        // This matters when the type was not touched, as the symbol then still has the curve's own
        // size. The symbol belongs to the look, so the curve is not altered here.
        if (m_marks[SymbolSizeMark])
            look.symbol->setSize(size, size);
        after.append(look);
    }
    // An empty optional tells the command to leave the title text alone; a text is passed for a
    // single curve only.
    std::optional<QString> title;
    if (m_curves.size() == 1 && !m_titleText.isEmpty())
        title = m_titleText;
    pushPlotCommand(m_window, new CommandCurveProperties(m_window, m_curves, after, title));
    done(1);
}

// Entry i of the looks belongs to curve i, so both lists must have the same order. The earlier
// state is not taken here but in redo.
CommandCurveProperties::CommandCurveProperties(PlotWidget* window, const QList<PlotCurve*>& curves,
                                               const QList<CurveLook>& after, const std::optional<QString>& afterTitle)
    : PlotCommand(window, "change curve properties"), m_after(after), m_afterTitle(afterTitle)
{
    for (PlotCurve* c : curves)
        m_curves.append(CurveRef(c));
}

// Used both for the page's starting values and for the state undo returns to. A value added to
// CurveLook has to be read here and written in apply, or undo will not restore it.
CurveLook CommandCurveProperties::lookOf(const PlotCurve& curve)
{
    CurveLook look;
    look.titleFont = curve.title().font();
    look.pen = curve.pen();
    look.style = PlotCurve::styleNumber(curve.style());
    look.inverted = curve.testCurveAttribute(QwtPlotCurve::Inverted);
    look.symbol = symbolCopy(curve.symbol());
    return look;
}

void CommandCurveProperties::apply(PlotCurve& curve, const CurveLook& look)
{
    // Replaces the font inside a copy of the title, which keeps the text; the text is handled
    // separately in redo and undo.
    QwtText t = curve.title();
    t.setFont(look.titleFont);
    curve.setTitle(t);
    curve.setPen(look.pen);
    curve.setStyle(PlotCurve::styleFromNumber(look.style));
    curve.setCurveAttribute(QwtPlotCurve::Inverted, look.inverted);
    const QwtSymbol* s = look.symbol.get();
    // The curve takes ownership of the symbol passed to setSymbol and deletes it later. It
    // therefore gets a new one each time, while the look keeps its own for further undo and redo
    // steps.
    curve.setSymbol(new QwtSymbol(s->style(), s->brush(), s->pen(), s->size()));
}

void CommandCurveProperties::redo()
{
    if (!windowOpen())
        return;
    if (droppedAsGone(false))
        return;
    // The earlier state is recorded afresh on each redo, so undo returns to what the curves looked
    // like just before the latest one.
    m_before.clear();
    for (int i = 0; i < m_curves.size() && i < m_after.size(); ++i) {
        PlotCurve* c = m_curves[i].get();
        // A curve that is gone still takes a place in m_before, filled with its new look. Without
        // it the later entries would move up: if the second of three curves is gone, the third
        // must still find its look at index 2.
        m_before.append(c ? lookOf(*c) : m_after[i]);
        if (c)
            apply(*c, m_after[i]);
    }
    if (PlotCurve* c = m_curves.size() == 1 ? m_curves.first().get() : nullptr; c && m_afterTitle) {
        // The old text has to be saved before setTitleText replaces it.
        m_beforeTitle = c->title().text();
        c->setTitleText(*m_afterTitle);
    }
    m_window->replot();
}

void CommandCurveProperties::undo()
{
    if (!windowOpen())
        return;
    if (droppedAsGone(true))
        return;
    for (int i = 0; i < m_curves.size() && i < m_before.size(); ++i)
        if (PlotCurve* c = m_curves[i].get())
            apply(*c, m_before[i]);
    // The same condition as in redo, so a title is put back only by a command that set one.
    if (PlotCurve* c = m_curves.size() == 1 ? m_curves.first().get() : nullptr; c && m_afterTitle)
        c->setTitleText(m_beforeTitle);
    m_window->replot();
}

}  // namespace zoral::plot
