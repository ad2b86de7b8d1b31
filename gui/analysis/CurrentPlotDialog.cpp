// CurrentPlotDialog.cpp — the 3D result window: its forms, the export size coupling, the bitmap
// export and the window's XML element.
#include "CurrentPlotDialog.h"

#include "MirrorAccess.h"
#include "MirrorFactory.h"
#include "UserMessage.h"
#include "WholeEntrySpinBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLFramebufferObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::geometry;

namespace zoral::analysis {

namespace {

// Builds the window around one 3D plot view and connects its controls to it. loadPlot has to come
// first: it creates the view and the form, then hands the plot to the view. The settings controls
// act directly on the view, while the two export size boxes drive each other through the view's
// aspect ratio. The file chooser, help filter and off-screen check are static and shared by all
// windows. A saved state whose plot was refused is kept and given back by viewState until a later
// request succeeds.
CurrentPlotDialog::FileChooser& fileChooser()
{
    // Made at first use and empty until set; exportBitmap then opens Qt's own file dialog.
    static CurrentPlotDialog::FileChooser chooser;
    return chooser;
}

// Returns a reference to the pointer so that setHelpFilter can assign through it. The filter is
// not owned: it must stay alive while windows are still being built, or be set back to null.
QObject*& helpFilter()
{
    static QObject* filter = nullptr;
    return filter;
}

bool canRenderOffscreen(CurrentPlotWidget* widget)
{
    // The framebuffer query looks at the current context, so the view's context has to be made
    // current first. A view that has none yet counts as unable to render.
    widget->makeCurrent();
    const bool can = widget->context() && QOpenGLFramebufferObject::hasOpenGLFramebufferObjects();
    widget->doneCurrent();
    return can;
}

std::function<bool(CurrentPlotWidget*)>& offscreenCheck()
{
    static std::function<bool(CurrentPlotWidget*)> check = canRenderOffscreen;
    return check;
}

// The nearest whole pixel count, an exact half taken down.
int roundedHalfDown(double value) { return static_cast<int>(std::ceil(value - 0.5)); }

// Hands back the widget under its own type, so that creating, naming and storing it fit in one
// expression.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace

void CurrentPlotDialog::setExportFileChooser(FileChooser chooser) { fileChooser() = std::move(chooser); }
void CurrentPlotDialog::setHelpFilter(QObject* filter) { helpFilter() = filter; }
void CurrentPlotDialog::setOffscreenCheck(std::function<bool(CurrentPlotWidget*)> check)
{
    // An empty function brings the default back. exportBitmap calls the check without testing it,
    // so it must never be empty.
    offscreenCheck() = check ? std::move(check) : canRenderOffscreen;
}

// The view and the controls stay null until loadPlot; the methods that may run earlier, such as
// viewState and keyPressEvent, test for that.
CurrentPlotDialog::CurrentPlotDialog(QWidget* parent) : QDialog(parent) {}

// The form is built before the plot is set because it creates the view. The view has no proxy
// during that time, so settings applied while building start no request. Each call builds a
// complete form, so a window takes one call.
void CurrentPlotDialog::loadPlot(int kind, const QStringList& names, int frequencyIndex, AnalysisManager* tree,
                                 std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    m_names = names;
    buildForm(kind);
    m_widget->setPlot(names, frequencyIndex, tree, kind, std::move(proxy));
}

// The radius goes on to the view, which uses it for the 3D radiation pattern.
void CurrentPlotDialog::loadPlot(int kind, const QStringList& names, int frequencyIndex, AnalysisManager* tree,
                                 double maxRadius, std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    m_names = names;
    buildForm(kind);
    m_widget->setPlot(names, frequencyIndex, tree, kind, maxRadius, std::move(proxy));
}

void CurrentPlotDialog::setTitle(const QString& title)
{
    // Kept apart from the window title, which may carry a note that the plot failed; viewState
    // saves this one.
    m_title = title;
    setWindowTitle(title);
}

void CurrentPlotDialog::buildForm(int kind)
{
    // Only windows built after setHelpFilter get the filter.
    if (helpFilter())
        installEventFilter(helpFilter());
    setObjectName("CurrentView3D");
    resize(800, 600);
    setWindowIcon(QIcon(":/icons/Resources/3d_icon.png"));
    setWindowTitle(tr("Surface Currents"));

    auto* layout = named(new QVBoxLayout(this), "verticalLayout");
    auto* frame = named(new QFrame(this), "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    QSizePolicy framePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    framePolicy.setHorizontalStretch(200);
    framePolicy.setVerticalStretch(200);
    frame->setSizePolicy(framePolicy);
    auto* frameLayout = named(new QHBoxLayout(frame), "hboxLayout");
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_widget = named(new CurrentPlotWidget(frame), "widget");
    m_widget->setMinimumSize(200, 200);
    QSizePolicy widgetPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    widgetPolicy.setHorizontalStretch(200);
    widgetPolicy.setVerticalStretch(200);
    m_widget->setSizePolicy(widgetPolicy);
    frameLayout->addWidget(m_widget);
    layout->addWidget(frame);

    auto* frame2 = named(new QFrame(this), "frame_2");
    frame2->setFrameShape(QFrame::NoFrame);
    frame2->setFrameShadow(QFrame::Plain);
    frame2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = named(new QHBoxLayout(frame2), "horizontalLayout");
    row->setContentsMargins(0, 0, 0, 0);

    auto* exportBox = named(new QGroupBox(tr("Export Bitmap"), frame2), "groupBox_3");
    auto* exportLayout = named(new QVBoxLayout(exportBox), "verticalLayout_2");
    auto* grid = named(new QGridLayout, "gridLayout");
    grid->addWidget(named(new QLabel(tr("Width"), exportBox), "label_2"), 0, 0);
    m_width = named(new zoral::widgets::WholeEntrySpinBox(exportBox), "spinBox_width");
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(named(new QLabel(tr("Height"), exportBox), "label_3"), 1, 0);
    m_height = named(new zoral::widgets::WholeEntrySpinBox(exportBox), "spinBox_height");
    grid->addWidget(m_height, 1, 1);
    for (QSpinBox* box : {m_width, m_height}) {
        // The range comes before the value because a spin box clamps: within its default range of
        // 0 to 99, the 512 would become 99. Both boxes are filled before they are connected, so
        // neither recalculates the other here.
        box->setRange(1, 20000);
        box->setValue(512);
    }
    exportLayout->addLayout(grid);
    exportLayout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* exportButton = named(new QPushButton(tr("&Export..."), exportBox), "pushButtonExport");
    exportLayout->addWidget(exportButton);
    row->addWidget(exportBox);

    // Has no layout of its own: the settings form is a plain child, sized by hand at the end of
    // this method.
    m_settingsPlaceHolder = named(new QWidget(frame2), "settingsPlaceHolder");
    m_settingsPlaceHolder->setMinimumSize(10, 0);
    row->addWidget(m_settingsPlaceHolder);

    auto* usage = named(new QGroupBox(tr("Usage"), frame2), "groupBox_Usage");
    auto* usageLayout = named(new QGridLayout(usage), "gridLayout_3");
    auto* text = named(new QLabel(usage), "label_4");
    text->setTextFormat(Qt::RichText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setText(
        tr("<p><b>Zoom</b> by using the scroll wheel or </p><p>  by pressing '+' or '-'</p><p></p>"
           "<p><b>Pan</b> by holding down the right mouse</p><p>  button and dragging the mouse</p><p></p>"
           "<p><b>Rotate</b> by holding down the left mouse </p><p>  button and dragging the mouse</p>"));
    usageLayout->addWidget(text, 0, 0);
    auto* zoomAll = named(new QPushButton(tr("Zoom All"), usage), "pushButton_ZoomAll");
    usageLayout->addWidget(zoomAll, 1, 0);
    row->addWidget(usage);
    layout->addWidget(frame2);
    setTabOrder(exportButton, m_width);
    setTabOrder(m_width, m_height);

    connect(zoomAll, &QPushButton::clicked, m_widget, &CurrentPlotWidget::zoomAll);
    // Each box sets the other. The two slots block the signals of the box they write, which ends
    // the chain after one step.
    connect(m_width, qOverload<int>(&QSpinBox::valueChanged), this, &CurrentPlotDialog::calculateExportHeight);
    connect(m_height, qOverload<int>(&QSpinBox::valueChanged), this, &CurrentPlotDialog::calculateExportWidth);
    connect(exportButton, &QPushButton::clicked, this, &CurrentPlotDialog::exportBitmap);
    connect(m_widget, &CurrentPlotWidget::resized, this, &CurrentPlotDialog::viewerResized);
    // A window read back whose plot could not be made shows its state again once a request of its
    // settings makes it.
    connect(m_widget, &CurrentPlotWidget::plotAnswered, this, [this] {
        // The signal also follows a failed request, hence the second test. Setting the title again
        // removes the note that loadSaved added. During the first load m_saved is still empty and
        // nothing happens here.
        if (m_saved && !plotRefused()) {
            m_saved.reset();
            setTitle(m_title);
        }
    });

    // The settings forms read the view's current values, so they come after the view is made.
    // Another kind leaves the place holder empty.
    if (kind == SurfaceCurrents)
        buildSurfaceCurrentsSettings();
    else if (kind == RadiationPattern3D)
        buildRadiationPatternSettings();
    else if (kind == FieldInsideHorn)
        buildFieldsInsideHornSettings();
    // The settings form keeps its size unless its texts need more in this font, and the place
    // holder gives it that width, so that no label is cut.
    for (QWidget* form : m_settingsPlaceHolder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The larger of each dimension wins: a form of 192 x 300 whose hint is 210 x 250 becomes
        // 210 x 300, and the place holder's minimum width rises from 10 to 210.
        form->resize(form->sizeHint().expandedTo(form->size()));
        m_settingsPlaceHolder->setMinimumWidth(std::max(m_settingsPlaceHolder->minimumWidth(), form->width()));
    }
}

// Creates the dB and linear buttons for the two forms that offer a scale. Buttons with the same
// parent exclude each other, so listening to the dB button alone reports both directions. It is
// ticked before the callers connect it, so the view is not told of this first choice.
QGroupBox* CurrentPlotDialog::scaleChoice(QWidget* parent)
{
    auto* box = named(new QGroupBox(parent), "groupBox_2");
    auto* layout = named(new QVBoxLayout(box), "verticalLayout");
    m_log = named(new QRadioButton(tr("dB"), box), "radioButtonLog");
    m_lin = named(new QRadioButton(tr("Linear"), box), "radioButtonLin");
    m_log->setChecked(true);
    layout->addWidget(m_log);
    layout->addWidget(m_lin);
    return box;
}

void CurrentPlotDialog::buildSurfaceCurrentsSettings()
{
    auto* form = named(new QWidget(m_settingsPlaceHolder), "SettingsSurfaceCurrents");
    form->setWindowTitle(tr("Form"));
    form->resize(192, 300);
    auto* layout = named(new QVBoxLayout(form), "verticalLayout_3");
    auto* settings = named(new QGroupBox(tr("Settings"), form), "groupBox");
    auto* inner = named(new QVBoxLayout(settings), "verticalLayout_2");
    inner->addWidget(named(new QLabel(tr("Components"), settings), "label_4"));
    m_components = named(new QComboBox(settings), "comboBox_components");
    inner->addWidget(m_components);
    m_lines = named(new QCheckBox(tr("Show lines"), settings), "checkBox_lines");
    inner->addWidget(m_lines);
    inner->addWidget(scaleChoice(settings));
    layout->addWidget(settings);
    layout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The choices are the analysis program's own, through a mirror object without twin.
    if (const ClassBasePtr defaults = zoral::mirrors::createMirror("currents_colour_plot", "", 2))
        m_components->addItems(geometry::members::member(defaults, "component").item.choices());
    // The list is set to the view's component before the signal is connected, so that showing it
    // starts no request. A component missing from the choices leaves nothing selected.
    m_components->setCurrentIndex(
        m_components->findText(m_widget->component(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(m_components, &QComboBox::currentTextChanged, m_widget, &CurrentPlotWidget::setComponent);
    m_lines->setChecked(m_widget->linesEnabled());
    connect(m_lines, &QCheckBox::stateChanged, m_widget, &CurrentPlotWidget::setLinesEnabled);
    connect(m_log, &QRadioButton::toggled, m_widget, &CurrentPlotWidget::setLogaritmicScale);
}

void CurrentPlotDialog::buildRadiationPatternSettings()
{
    auto* form = named(new QWidget(m_settingsPlaceHolder), "SettingsRadiationPattern");
    form->setWindowTitle(tr("Form"));
    form->resize(150, 300);
    auto* layout = named(new QHBoxLayout(form), "horizontalLayout");
    auto* settings = named(new QGroupBox(tr("Settings"), form), "groupBox");
    auto* inner = named(new QVBoxLayout(settings), "verticalLayout_2");
    m_transparency = named(new QCheckBox(tr("Transparency"), settings), "checkBox_transparency");
    // Ticked before the connection is made: the view hears of later changes and starts from its
    // own value.
    m_transparency->setChecked(true);
    inner->addWidget(m_transparency);
    layout->addWidget(settings);
    layout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(m_transparency, &QCheckBox::stateChanged, m_widget, &CurrentPlotWidget::setTransparencyEnabled);
}

void CurrentPlotDialog::buildFieldsInsideHornSettings()
{
    auto* form = named(new QWidget(m_settingsPlaceHolder), "SettingsFieldsInsideHorn");
    form->setWindowTitle(tr("Widget"));
    form->resize(165, 300);
    auto* layout = named(new QVBoxLayout(form), "verticalLayout_2");
    auto* settings = named(new QGroupBox(tr("Settings"), form), "groupBox");
    auto* inner = named(new QVBoxLayout(settings), "verticalLayout_3");
    m_lines = named(new QCheckBox(tr("Show lines"), settings), "checkBox_lines");
    inner->addWidget(m_lines);
    inner->addWidget(scaleChoice(settings));
    layout->addWidget(settings);
    layout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_lines->setChecked(m_widget->linesEnabled());
    connect(m_lines, &QCheckBox::stateChanged, m_widget, &CurrentPlotWidget::setLinesEnabled);
    // Connected before the linear button is ticked below, because that tick has to reach the view.
    // As the view has no proxy yet, this changes its scale flag without asking for a plot.
    connect(m_log, &QRadioButton::toggled, m_widget, &CurrentPlotWidget::setLogaritmicScale);
    // The field inside the horn starts on the linear scale: the view is told so through the choice.
    m_lin->setChecked(true);
}

// Fits the height to the entered width. With a view of 800 x 400, a width of 513 gives 256.5,
// which is rounded down to 256.
void CurrentPlotDialog::calculateExportHeight()
{
    const int w = m_widget->width(), h = m_widget->height();
    // A view without width has no aspect ratio; the height is left alone rather than divided by
    // zero.
    if (w == 0)
        return;
    // Without the block the new height would recalculate the width just typed: 513 gives a height
    // of 256, and 256 would turn the width into 512.
    const QSignalBlocker blocker(m_height);
    m_height->setValue(roundedHalfDown(static_cast<double>(h) * m_width->value() / w));
}

// The counterpart of calculateExportHeight, with the height as the given side.
void CurrentPlotDialog::calculateExportWidth()
{
    const int w = m_widget->width(), h = m_widget->height();
    if (h == 0)
        return;
    const QSignalBlocker blocker(m_width);
    m_width->setValue(roundedHalfDown(static_cast<double>(w) * m_height->value() / h));
}

void CurrentPlotDialog::viewerResized()
{
    // The height is the base: with a view of 800 x 400, boxes of 512 x 512 become 1024 x 512. The
    // second step matters when the width hits its limit: a height of 20000 asks for 40000, gets
    // 20000, and the height then follows to 10000.
    calculateExportWidth();
    calculateExportHeight();
}

void CurrentPlotDialog::exportBitmap()
{
    // Asked before the file dialog, so that the user does not pick a name for an export that
    // cannot run.
    if (!offscreenCheck()(m_widget)) {
        zoral::values::showUserMessage(
            zoral::values::MessageKind::Warning, tr("ZORAL"),
            tr("The OpenGL implementation on your computer is missing a feature that is needed for this "
               "functionality (p-buffers). You can try to upgrade the graphics drivers on your computer..."));
        return;
    }
    QString file;
    if (fileChooser()) {
        file = fileChooser()(this);
    } else {
        QStringList filters;
        // One filter per format Qt can write, such as "png (*.png)"; two semicolons separate them
        // in the file dialog.
        for (const QByteArray& format : QImageWriter::supportedImageFormats())
            filters << QString("%1 (*.%1)").arg(QString::fromLatin1(format));
        file = QFileDialog::getSaveFileName(this, tr("Export Bitmap"), QString(), filters.join(";;"));
    }
    // No name means the choice was cancelled.
    if (file.isEmpty())
        return;
    m_widget->saveBitmap(file, QSize(m_width->value(), m_height->value()));
}

// QDialog's own handler is not called, so its handling of Escape and Enter does not take place
// here.
void CurrentPlotDialog::keyPressEvent(QKeyEvent* event)
{
    if (m_widget)
        m_widget->handleKeyPress(event);
}

bool CurrentPlotDialog::plotRefused() const { return m_widget && m_widget->plotRefused(); }

ViewState CurrentPlotDialog::viewState() const
{
    // The project keeps the window as it was saved until its plot can be made again.
    if (m_saved && plotRefused())
        return *m_saved;
    // The view adds its kind, radius and frequency to the same state, so that loadSaved finds
    // everything in one element.
    ViewState plot{"Plot3d", {}, {}};
    plot.set("title", m_title);
    if (m_widget)
        m_widget->writeState(plot);
    if (!m_names.isEmpty()) {
        // value() answers an empty string for an index that does not exist, so a list with the run
        // alone is accepted.
        plot.set("analysis", m_names.value(0));
        plot.set("subanalysis", m_names.value(1));
    }
    return plot;
}

bool CurrentPlotDialog::loadSaved(const ViewState& state, AnalysisManager* tree,
                                  std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    const QString run = state.value("analysis");
    const ViewState* path = state.child("Path");
    // Tested before anything is built, so a false answer leaves the window without form or view.
    if (run.isEmpty() || !path)
        return false;
    const QStringList names = {run, state.value("subanalysis")};
    const int frequency = path->value("frequency", "1").toInt();
    // A missing type is read as surface currents, and so is an unknown one, through the last
    // branch below.
    const QString type = state.value("type", "surfacecurrents");
    if (type == "radiationpattern3d")
        loadPlot(RadiationPattern3D, names, frequency, tree, state.value("Max_Radius", "2.0").toDouble(),
                 std::move(proxy));
    else
        loadPlot(type == "fieldinsidehorn" ? FieldInsideHorn : SurfaceCurrents, names, frequency, tree,
                 std::move(proxy));
    m_title = state.value("title");
    // The request has finished when loadPlot returns, so its outcome can be read here. The state
    // is kept whole for viewState, and the note goes into the window title but not into m_title,
    // so it is never saved as part of the title.
    if (plotRefused()) {
        m_saved = state;
        setWindowTitle(m_title + " " + tr("[plot could not be made]"));
    } else {
        setTitle(m_title);
    }
    // True also for a refused plot: the window exists and holds its saved state.
    return true;
}

bool CurrentPlotDialog::restoreViewState(const ViewState& state)
{
    // Kind, radius and frequency come from the state; the run and analysis names stay those of
    // loadPlot.
    if (m_widget)
        m_widget->readState(state);
    return false;
}

}  // namespace zoral::analysis
