// SaveBitmap.cpp — size coupling, background, preview and saving of the bitmap export.
#include "SaveBitmap.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>

#include "PlotWidget.h"
#include "PrintPreview.h"

SaveBitmap::SaveBitmap(PlotWidget* plot, int height, int width, const QString& applicationName)
    : QDialog(plot), m_plot(plot), m_aspect_ratio(width > 0 ? double(height) / width : 1.0)
{
    setObjectName("SaveBitmap");
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    auto* sizeBox = new QGroupBox(tr("Size"), this);
    sizeBox->setObjectName("groupBox");
    auto* sizeGrid = new QGridLayout(sizeBox);
    sizeGrid->setObjectName("gridLayout1");
    auto spin = [&](const char* name, int value) {
        auto* s = new QSpinBox(sizeBox);
        s->setObjectName(name);
        s->setRange(100, 8000);
        s->setSingleStep(10);
        s->setValue(value);
        return s;
    };
    m_width = spin("spinBoxWidth", width);
    m_height = spin("spinBoxHeight", height);
    sizeGrid->addWidget(new QLabel(tr("Width"), sizeBox), 0, 0);
    sizeGrid->addWidget(m_width, 0, 1);
    sizeGrid->addWidget(new QLabel(tr("Height"), sizeBox), 1, 0);
    sizeGrid->addWidget(m_height, 1, 1);
    m_aspect = new QCheckBox(tr("Keep aspect ratio"), sizeBox);
    m_aspect->setObjectName("checkBox_AspectRatio");
    m_aspect->setChecked(true);
    sizeGrid->addWidget(m_aspect, 2, 0, 1, 2);
    grid->addWidget(sizeBox, 0, 1);

    auto* background = new QGroupBox(tr("Background"), this);
    background->setObjectName("groupBox_2");
    auto* row = new QHBoxLayout(background);
    row->addWidget(new QLabel(tr("Select color"), background));
    m_color = new QLabel(background);
    m_color->setObjectName("label_Color");
    m_color->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_color->setAutoFillBackground(true);
    row->addWidget(m_color);
    grid->addWidget(background, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    buttons->setMaximumWidth(175);
    grid->addWidget(buttons, 2, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &SaveBitmap::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SaveBitmap::reject);

    m_preview = new PrintPreview(this);
    grid->addWidget(m_preview, 0, 0, 2, 1);
    m_preview->view()->setGeometry(plot->rect());
    m_preview->show();

    setWindowIcon(QIcon(":/plotIcons/Resources/filesave.png"));
    // The stored colour is read but the dialog starts on white, as the stored value is not
    // meant to carry over between exports.
    (void)QSettings("KAVRO", "ZORAL").value("bitmap_background_color", QColor(Qt::white));
    m_color->installEventFilter(this);
    connect(m_width, QOverload<int>::of(&QSpinBox::valueChanged), this, &SaveBitmap::onWidthChanged);
    connect(m_height, QOverload<int>::of(&QSpinBox::valueChanged), this, &SaveBitmap::onHeightChanged);
    connect(m_aspect, &QCheckBox::stateChanged, this, &SaveBitmap::onAspectRatioCheckChanged);
    resize(853, 480);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(applicationName + " - Save Bitmap");
    setBackground(Qt::white);
}

void SaveBitmap::setBackground(const QColor& color)
{
    m_color->setText(color.name());
    m_color->setPalette(QPalette(color));
    updatePreview();
}

void SaveBitmap::updatePreview()
{
    const QImage image = plotexport::renderImage(*m_plot, QSize(m_width->value(), m_height->value()),
                                                 m_color->palette().color(QPalette::Window));
    m_preview->setPicture(QPixmap::fromImage(image));
}

void SaveBitmap::onWidthChanged(int width)
{
    if (m_aspect->isChecked()) {
        const QSignalBlocker block(m_height);
        m_height->setValue(qRound(width * m_aspect_ratio));
    }
    updatePreview();
}

void SaveBitmap::onHeightChanged(int height)
{
    if (m_aspect->isChecked()) {
        const QSignalBlocker block(m_width);
        m_width->setValue(qRound(height / m_aspect_ratio));
    }
    updatePreview();
}

void SaveBitmap::onAspectRatioCheckChanged(int state)
{
    if (state == Qt::Checked && m_width->value() > 0)
        m_aspect_ratio = double(m_height->value()) / m_width->value();
}

void SaveBitmap::onSelectColor()
{
    const QColor chosen = QColorDialog::getColor(m_color->palette().color(QPalette::Window), this);
    if (chosen.isValid())  // a cancelled choice keeps the colour shown
        setBackground(chosen);
}

bool SaveBitmap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_color && event->type() == QEvent::MouseButtonPress) {
        onSelectColor();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool SaveBitmap::selectAndSaveToFile()
{
    QStringList formats;
    for (const QByteArray& f : QImageWriter::supportedImageFormats())
        formats << QString::fromLatin1(f);
    QSettings settings("KAVRO", "ZORAL");
    const QString name = plotexport::chooseExportFileName(settings, formats, "png", "FileFormats/bitmap_format", "*",
                                                          QString(), askName);
    if (name.isEmpty())
        return false;
    QString error;
    return plotexport::writeImage(m_preview->pixmapItem()->pixmap().toImage(), name, error);
}

void SaveBitmap::accept()
{
    if (selectAndSaveToFile())
        QDialog::accept();
}
