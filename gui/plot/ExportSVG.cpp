// ExportSVG.cpp — preview and saving of the SVG export.
#include "ExportSVG.h"

#include <qwt_plot_renderer.h>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QSvgWidget>

#include "PlotWidget.h"
#include "UserMessage.h"

namespace zoral::plot {

// Shows the plot as SVG beside the size form and saves it to a chosen file. Each refresh draws the
// plot through a QSvgGenerator into m_buffer and loads those bytes into the view. Saving does not
// write the buffer out: it passes the plot and the size in the boxes to exportSvg. The call to
// finish() comes last because it renders the first preview, which needs the frame and the view.
ExportSVG::ExportSVG(PlotWidget* plot, int height, int width, const QString& applicationName)
    : ExportSizeDialog(plot, height, width, true, "ExportSVGClass")
{
    auto* box = new QGroupBox(tr("Preview"), this);
    auto* layout = new QGridLayout(box);
    auto* scroll = new QScrollArea(box);
    scroll->setBackgroundRole(QPalette::Midlight);
    scroll->setAlignment(Qt::AlignCenter);
    m_frame = new QFrame;
    m_frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* frameLayout = new QGridLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new QSvgWidget(m_frame);
    frameLayout->addWidget(m_view);
    scroll->setWidget(m_frame);
    layout->addWidget(scroll);
    grid()->addWidget(box, 0, 0, 2, 1);
    box->show();
    m_buffer.open(QIODevice::ReadWrite);
    colorLabel()->parentWidget()->hide();  // an SVG has no background to choose
    finish(applicationName + " - Export SVG");
}

ExportSVG::~ExportSVG() { m_buffer.close(); }

void ExportSVG::updatePreview()
{
    if (!m_frame)
        return;  // still being built
    const QSize size(widthBox()->value(), heightBox()->value());
    m_frame->setFixedSize(size);
    // QBuffer ignores setData while it is open, so it is closed first. Emptying it keeps the
    // previous drawing out of the new one.
    m_buffer.close();
    m_buffer.setData(QByteArray());
    m_buffer.open(QIODevice::ReadWrite);
    QSvgGenerator generator;
    generator.setOutputDevice(&m_buffer);
    generator.setSize(size);
    // This box exists because the constructor asks the base for a resolution field; without one
    // the pointer is null.
    generator.setResolution(resolutionBox()->value());
    {
        // The inner scope ends the painter before the buffer is read, as the generator writes the
        // document out only when painting ends.
        QPainter painter(&generator);
        QwtPlotRenderer().render(m_plot, &painter, QRectF(QPointF(0, 0), size));
    }
    m_view->load(m_buffer.data());
}

// True is returned only after a successful export, and accept() closes the dialog only then.
// Choosing no name returns false without a message.
bool ExportSVG::selectAndSaveToFile()
{
    QSettings settings("KAVRO", "ZORAL");
    const QString name =
        plotexport::chooseExportFileName(settings, {"svg"}, "svg", "FileFormats/svg_format",
                                         plotexport::exportBaseOf(m_plot->title().text(), "plot"), QString(), askName);
    if (name.isEmpty())
        return false;
    QString error;
    if (plotexport::exportSvg(*m_plot, name, QSize(widthBox()->value(), heightBox()->value()), error))
        return true;
    // The dialog stays open, so that another file can be chosen.
    zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", error);
    return false;
}

}  // namespace zoral::plot
