// PropertyPageLegend.cpp — the legend and title pages and their undo commands.
#include "PropertyPageLegend.h"

#include <qwt_legend.h>
#include <qwt_plot_layout.h>
#include <qwt_text_label.h>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "PlotChoosers.h"
#include "PlotWidget.h"
#include "WholeEntrySpinBoxes.h"

namespace zoral::plot {

namespace {
// Shared by the two pages below. The stretch goes in before the buttons, so spare height collects
// above them and they stay at the bottom edge. The caller connects the returned box.
QDialogButtonBox* okCancel(QDialog* page, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, page);
    buttons->setObjectName("buttonBox");
    layout->addStretch();
    layout->addWidget(buttons);
    return buttons;
}
}  // namespace

// The fields are filled once from the plot's layout and read again in ButtonClicked_Ok. No change
// signals are connected, so the plot stays as it is while the user edits.
PropertyPageLegend::PropertyPageLegend(PlotWidget* window) : QDialog(window), m_window(window)
{
    setObjectName("PropertyPageLegendClass");
    setWindowTitle(tr("Legend Properties"));
    setModal(true);
    resize(385, 135);
    setWindowIcon(QIcon(":/plotIcons/Resources/properties-legend.png"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Legend Box Properties"));
    group->setObjectName("groupBox_Legend");
    auto* grid = new QGridLayout(group);
    auto* label = new QLabel(tr("Position"));
    label->setObjectName("label_Position");
    m_position = new QComboBox;
    m_position->setObjectName("comboBox_Position");
    auto* ratioLabel = new QLabel(tr("Size ratio (fraction)"));
    ratioLabel->setObjectName("label_Ratio");
    m_ratio = new zoral::widgets::WholeEntryDoubleSpinBox;
    m_ratio->setObjectName("doubleSpinBox_Ratio");
    m_ratio->setRange(0, 1);
    m_ratio->setSingleStep(0.01);
    // The box rounds to three places: a layout ratio of 0.3333 is shown as 0.333, and that is the
    // value OK passes on.
    m_ratio->setDecimals(3);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(m_position, 0, 2);
    grid->addWidget(ratioLabel, 1, 0, 1, 2);
    grid->addWidget(m_ratio, 1, 2);
    top->addWidget(group);
    auto* buttons = okCancel(this, top);

    // The list must be filled first, since an empty combo box cannot take the index set on the
    // next line.
    loadPosition();
    m_position->setCurrentIndex(window->plotLayout()->legendPosition());
    m_ratio->setValue(window->plotLayout()->legendRatio());
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyPageLegend::ButtonClicked_Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyPageLegend::ButtonClicked_Cancel);
}

// The order of the entries is a rule, not a matter of taste: the index is cast directly to
// QwtPlot::LegendPosition, where left is 0, right 1, bottom 2 and top 3. The count check keeps a
// second call from doubling the list.
void PropertyPageLegend::loadPosition()
{
    if (m_position->count() == 0)
        m_position->addItems({tr("Left"), tr("Right"), tr("Bottom"), tr("Top")});
}

// Position and ratio go into one command, so a single undo takes both back. The command is made
// even if neither value was changed.
void PropertyPageLegend::ButtonClicked_Ok()
{
    pushPlotCommand(m_window, new CommandLegendProperties(m_window, m_position->currentIndex(), m_ratio->value()));
    done(1);
}

void PropertyPageLegend::ButtonClicked_Cancel() { done(0); }

// Holds just the new values; the old ones are read from the plot in redo, which must therefore run
// before undo.
CommandLegendProperties::CommandLegendProperties(PlotWidget* window, int position, double ratio)
    : PlotCommand(window, "change plot legend properties"), m_afterPosition(position), m_afterRatio(ratio)
{
}

void CommandLegendProperties::redo()
{
    if (!windowOpen())
        return;
    // Position and ratio are read before insertLegend, which overwrites both in the plot's layout.
    m_beforePosition = m_window->plotLayout()->legendPosition();
    m_beforeRatio = m_window->plotLayout()->legendRatio();
    // The window's own legend widget is passed in again, so this moves and resizes the legend in
    // place of creating another.
    m_window->insertLegend(m_window->legendWidget(), static_cast<QwtPlot::LegendPosition>(m_afterPosition),
                           m_afterRatio);
}

void CommandLegendProperties::undo()
{
    if (!windowOpen())
        return;
    m_window->insertLegend(m_window->legendWidget(), static_cast<QwtPlot::LegendPosition>(m_beforePosition),
                           m_beforeRatio);
}

// m_text and m_font hold the title being edited and are what OK passes on; the line edit just
// displays them. The plot's title is not touched while the page is open.
PropertyPageTitle::PropertyPageTitle(PlotWidget* window) : QDialog(window), m_window(window)
{
    setObjectName("PropertyPageTitleClass");
    setWindowTitle(tr("Title Properties"));
    setModal(true);
    resize(385, 111);
    setMinimumWidth(325);
    setWindowIcon(QIcon(":/plotIcons/Resources/properties-title.png"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Plot Title Properties"));
    group->setObjectName("groupBox_Title");
    auto* row = new QHBoxLayout(group);
    auto* label = new QLabel(tr("Title"));
    label->setObjectName("label_Title");
    // 70 is a lower limit; a translated label that needs more room gets its full width. The font
    // button below follows the same pattern with 75.
    label->setMinimumWidth(std::max(70, label->sizeHint().width()));
    m_title = new QLineEdit;
    m_title->setObjectName("lineEdit_Title");
    auto* fontButton = new QPushButton(tr("Font"));
    fontButton->setObjectName("button_Font");
    fontButton->setMinimumWidth(std::max(75, fontButton->sizeHint().width()));
    row->addWidget(label);
    row->addWidget(m_title);
    row->addWidget(fontButton);
    top->addWidget(group);
    auto* buttons = okCancel(this, top);

    m_font = window->title().font();
    m_text = window->title().text();
    m_title->setFont(m_font);
    m_title->setText(m_text);
    plotchooser::showTextWhole(m_title);
    m_title->setCursorPosition(0);  // read from its start
    // Called after font and text are set, as the width the layout needs can depend on them.
    fitWidth();
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyPageTitle::ButtonClicked_Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyPageTitle::ButtonClicked_Cancel);
    connect(fontButton, &QPushButton::clicked, this, &PropertyPageTitle::TitleFont_Clicked);
    connect(m_title, &QLineEdit::textEdited, this, &PropertyPageTitle::TitleLabel_Changed);
}

void PropertyPageTitle::TitleFont_Clicked()
{
    // The chooser gets a copy, so cancelling keeps the present font.
    QFont f = m_font;
    if (!plotchooser::font()(f, this))
        return;
    m_font = f;
    m_title->setFont(m_font);
    // Writes the last non-empty text back, so a box the user had emptied shows its title again
    // after a font change.
    m_title->setText(m_text);
    plotchooser::showTextWhole(m_title);
    fitWidth();
}

// Raises the page's minimum to what the layout needs, but not below 325, and widens the page if it
// is narrower. With a layout minimum of 410, a page 385 wide grows to 410; with 300 the minimum is
// 325 and the page stays at 385. It never makes the page narrower.
void PropertyPageTitle::fitWidth()
{
    // The page's own minimum width stands in for its layout's, which would otherwise widen it.
    setMinimumWidth(std::max(325, layout()->minimumSize().width()));
    if (width() < minimumWidth())
        resize(minimumWidth(), height());
}

// An empty box is not taken over: m_text keeps the last non-empty text, and OK uses that.
void PropertyPageTitle::TitleLabel_Changed(const QString& text)
{
    if (!text.isEmpty())
        m_text = text;
}

// Text and font travel in one command and are undone together.
void PropertyPageTitle::ButtonClicked_Ok()
{
    pushPlotCommand(m_window, new CommandTitleProperties(m_window, m_text, m_font));
    done(1);
}

void PropertyPageTitle::ButtonClicked_Cancel() { done(0); }

CommandTitleProperties::CommandTitleProperties(PlotWidget* window, const QString& text, const QFont& font)
    : PlotCommand(window, "change plot title"), m_afterFont(font), m_afterText(text)
{
}

void CommandTitleProperties::redo()
{
    if (!windowOpen())
        return;
    // The old font and text come from the label that displays the title, and must be read before
    // setPlotTitle replaces them.
    m_beforeFont = m_window->titleLabel()->font();
    m_beforeText = m_window->titleLabel()->text().text();
    // Starting from a copy of the present title keeps its other attributes, such as colour; text
    // and font alone are exchanged.
    QwtText t = m_window->title();
    t.setText(m_afterText);
    t.setFont(m_afterFont);
    m_window->setPlotTitle(t, true);
}

// Works on the title as it is now, not on a stored copy, so attributes other than text and font
// that were changed in the meantime survive the undo.
void CommandTitleProperties::undo()
{
    if (!windowOpen())
        return;
    QwtText t = m_window->title();
    t.setText(m_beforeText);
    t.setFont(m_beforeFont);
    m_window->setPlotTitle(t, true);
}

}  // namespace zoral::plot
