// ExportSizeDialog.cpp — size coupling, background colour and the shared form of the exports.
#include "ExportSizeDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "PlotWidget.h"
#include "WholeEntrySpinBoxes.h"

namespace zoral::plot {

// Builds the form shared by the export dialogs and keeps width and height coupled through
// m_aspectRatio, which is height divided by width. A change in one size box rewrites the other
// while the check box is ticked, then asks the subclass for a new preview. The colour label is
// both the display and the store of the background colour. Save runs accept(), which leaves the
// writing to the subclass and closes only on success. A subclass constructor adds its preview and
// then calls finish().
ExportSizeDialog::ExportSizeDialog(PlotWidget* plot, int height, int width, bool withResolution,
                                   const QString& objectName)
    : QDialog(plot), m_plot(plot), m_aspectRatio(width > 0 ? double(height) / width : 1.0)
{
    setObjectName(objectName);
    m_grid = new QGridLayout(this);
    m_grid->setObjectName("gridLayout");
    auto* sizeBox = new QGroupBox(tr("Size"), this);
    sizeBox->setObjectName(withResolution ? "groupBox_Size" : "groupBox");
    auto* sizeGrid = new QGridLayout(sizeBox);
    sizeGrid->setObjectName("gridLayout1");
    auto spin = [&](const char* name, int minimum, int maximum, int step, int value) {
        auto* s = new zoral::widgets::WholeEntrySpinBox(sizeBox);
        s->setObjectName(name);
        // The range has to come before the value: a spin box starts with a maximum of 99 and would
        // cut a width of 800 down to that.
        s->setRange(minimum, maximum);
        s->setSingleStep(step);
        s->setValue(value);
        return s;
    };
    m_width = spin("spinBoxWidth", 100, 8000, 10, width);
    m_height = spin("spinBoxHeight", 100, 8000, 10, height);
    // Each label names its field, also in the refusal of an entry the field cannot hold.
    const auto label = [sizeBox](const QString& text, QWidget* field) {
        auto* l = new QLabel(text, sizeBox);
        l->setBuddy(field);
        return l;
    };
    sizeGrid->addWidget(label(tr("Width"), m_width), 0, 0);
    sizeGrid->addWidget(m_width, 0, 1);
    sizeGrid->addWidget(label(tr("Height"), m_height), 1, 0);
    sizeGrid->addWidget(m_height, 1, 1);
    m_aspect = new QCheckBox(tr("Keep aspect ratio"), sizeBox);
    m_aspect->setObjectName("checkBox_AspectRatio");
    m_aspect->setChecked(true);
    sizeGrid->addWidget(m_aspect, 2, 0, 1, 2);
    if (withResolution) {
        m_resolution = spin("spinBoxResolution", 1, 999999, 1, 72);
        sizeGrid->addWidget(label(tr("Resolution (DPI)"), m_resolution), 3, 0);
        sizeGrid->addWidget(m_resolution, 3, 1);
    }
    m_grid->addWidget(sizeBox, 0, 1);

    auto* background = new QGroupBox(tr("Background"), this);
    background->setObjectName(withResolution ? "groupBox_Background" : "groupBox_2");
    auto* row = new QHBoxLayout(background);
    row->setObjectName("hboxLayout");
    row->addWidget(new QLabel(tr("Select color"), background));
    m_color = new QLabel(background);
    m_color->setObjectName("label_Color");
    m_color->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The label paints the Window colour of its palette, the same entry background() reads.
    m_color->setAutoFillBackground(true);
    row->addWidget(m_color);
    m_grid->addWidget(background, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    buttons->setMaximumWidth(175);
    m_grid->addWidget(buttons, 2, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportSizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportSizeDialog::reject);

    m_color->setText(QColor(Qt::white).name());
    m_color->setPalette(QPalette(QColor(Qt::white)));
    m_color->installEventFilter(this);
    // Connected after the initial values are set, so that filling the form does not reach
    // updatePreview(), which is still pure virtual during this constructor.
    connect(m_width, QOverload<int>::of(&QSpinBox::valueChanged), this, &ExportSizeDialog::onWidthChanged);
    connect(m_height, QOverload<int>::of(&QSpinBox::valueChanged), this, &ExportSizeDialog::onHeightChanged);
    connect(m_aspect, &QCheckBox::stateChanged, this, &ExportSizeDialog::onAspectRatioCheckChanged);
}

// To be called from the subclass constructor once its preview widgets exist, since it ends by
// rendering into them.
void ExportSizeDialog::finish(const QString& title)
{
    setWindowIcon(QIcon(":/plotIcons/Resources/filesave.png"));
    resize(853, 480);
    setSizeGripEnabled(true);
    // Changing the flags hides a window that is already shown, so this belongs before the first
    // show.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(title);
    updatePreview();
}

QColor ExportSizeDialog::background() const { return m_color->palette().color(QPalette::Window); }

// The preview is refreshed last, so it already finds the new colour in the label.
void ExportSizeDialog::setBackground(const QColor& color)
{
    m_color->setText(color.name());
    m_color->setPalette(QPalette(color));
    updatePreview();
}

// With a plot of 800 by 600 the ratio is 0.75, so a width of 1000 gives a height of 750. A result
// outside 100 to 8000 is clamped by the box, and the ratio itself stays as it was.
void ExportSizeDialog::onWidthChanged(int width)
{
    if (m_aspect->isChecked()) {
        // Without the block, the rounded height would come back through onHeightChanged and alter
        // the width being entered. At ratio 0.75 a width of 802 gives 602, which would turn the
        // width into 803. It would also render the preview twice.
        const QSignalBlocker block(m_height);
        m_height->setValue(qRound(width * m_aspectRatio));
    }
    updatePreview();
}

// The inverse of onWidthChanged: at ratio 0.75 a height of 450 gives a width of 600.
void ExportSizeDialog::onHeightChanged(int height)
{
    if (m_aspect->isChecked()) {
        const QSignalBlocker block(m_width);
        m_width->setValue(qRound(height / m_aspectRatio));
    }
    updatePreview();
}

// Ticking the box adopts the sizes shown at that moment: 1000 by 500 gives 0.5 from then on.
// Unticking keeps the old ratio, but it is not applied.
void ExportSizeDialog::onAspectRatioCheckChanged(int state)
{
    if (state == Qt::Checked && m_width->value() > 0)
        m_aspectRatio = double(m_height->value()) / m_width->value();
}

void ExportSizeDialog::onSelectColor()
{
    const QColor chosen = QColorDialog::getColor(background(), this);
    if (chosen.isValid())  // a cancelled choice keeps the colour shown
        setBackground(chosen);
}

// A plain label has no click signal, so the mouse press is caught here and consumed.
bool ExportSizeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_color && event->type() == QEvent::MouseButtonPress) {
        onSelectColor();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A cancelled file choice or a failed export returns false and leaves the dialog open with its
// settings.
void ExportSizeDialog::accept()
{
    if (selectAndSaveToFile())
        QDialog::accept();
}

}  // namespace zoral::plot
