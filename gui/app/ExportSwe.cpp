// ExportSwe.cpp — the SWE export dialog and its sizing rules.
#include "ExportSwe.h"

#include "AnalysisGeometry.h"
#include "AnalysisManager.h"
#include "AnalysisValues.h"
#include "AppInfo.h"
#include "ChannelCom.h"
#include "ExportFileName.h"
#include "FieldGuard.h"
#include "GeometryFactory.h"
#include "HornProject.h"
#include "LoadedGeometry.h"
#include "LogCategories.h"
#include "MirrorFactory.h"
#include "ProgressReport.h"
#include "TError.h"
#include "ValueLineEdits.h"
#include "ZoralProxy.h"
#include "base/platform/memory_bound.h"
#include "wire_bytes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;
using namespace zoral::views;
using namespace zoral::geometry;
using zoral::count_text;

namespace zoral::app {

using analysis::itemAt;
using analysis::referenceAt;
using analysis::referencesAt;
using analysis::setIntegerAt;
using analysis::setItemAt;
using analysis::setRealAt;
using analysis::setReferenceAt;
using analysis::setReferencesAt;
using analysis::setTextAt;

namespace {

// Shows a horn's outline with a movable phase centre and has the analysis program write the
// expansion about that point to a file. Construction and each new analysis or mode run preview,
// which reloads m_geometry, redraws the scene and bounds the offset field. On OK, accept checks
// the field, asks for a file and calls exportTo, which sizes the sphere from the same geometry,
// writes the objects and runs the calculation. The free functions hold the arithmetic and the
// record decoding that both paths share. Once the dialog is built, a TError ends it through
// guarded, which keeps the message.
constexpr std::size_t kRecordBytes = 32;

// One decoded plot record: radial is the distance from the horn's axis, axial the position along
// it, and kind tells whether the point starts a stroke or continues one.
struct PlotPoint {
    double radial, axial;
    int kind;
};

// Reads up to byte 28 of the record without a length of its own, so callers must pass a whole
// record. The two coordinates arrive as 32-bit patterns, and bit_cast reinterprets them as floats
// rather than converting the integers.
PlotPoint pointAt(const char* record)
{
    return {std::bit_cast<float>(static_cast<std::uint32_t>(wire::readInt32(record + 4))),
            std::bit_cast<float>(static_cast<std::uint32_t>(wire::readInt32(record + 8))),
            wire::readInt32(record + 24)};
}

// The request refers to both objects by name only, so they must have been written to the analysis
// program before it is sent.
std::string plotRequest(const ClassBasePtr& plotSet, const ClassBasePtr& plot)
{
    return "command object " + plotSet->name() + " get_xyz_plot  (plot_objects:sequence(ref(" + plot->name() + ")))";
}

}  // namespace

// Kind 3 lifts the pen and kind 2 draws to the point; records of another kind are skipped. Axial
// becomes x and radial y, so the horn lies along the scene's horizontal axis.
QPainterPath sweOutline(const char* records, std::size_t size)
{
    QPainterPath path;
    // Only whole records are read: with 70 bytes the loop takes those at 0 and 32 and leaves the
    // last 6 bytes alone.
    for (std::size_t i = 0; i + kRecordBytes <= size; i += kRecordBytes) {
        const PlotPoint p = pointAt(records + i);
        if (p.kind == 2)
            path.lineTo(p.axial, p.radial);
        else if (p.kind == 3)
            path.moveTo(p.axial, p.radial);
    }
    return path;
}

// Gives the radius of the sphere about the axis point x0 that encloses every record, whatever its
// kind. A point at radial 3 and axial 6 with x0 = 2 lies hypot(3, 4) = 5 away. No records give 0.
double sweFarthestDistance(const char* records, std::size_t size, double x0)
{
    double farthest = 0;
    for (std::size_t i = 0; i + kRecordBytes <= size; i += kRecordBytes) {
        const PlotPoint p = pointAt(records + i);
        farthest = std::max(farthest, std::hypot(p.radial, p.axial - x0));
    }
    return farthest;
}

namespace {
// k = 2 pi f / c with c = 299 792 458 m/s.
constexpr double kWavenumberPerHertz = 2.0958450219516816e-8;
// Stands for a count too large to represent; callers compare it with kMaxCount as they would a
// real count.
constexpr long long kLargestSamples = std::numeric_limits<long long>::max();
}  // namespace

// The count is always odd: an even number of steps plus the closing sample. At 10 GHz and a radius
// of 0.1 m, 1.1 k r is about 23.05, so n is 34 and the result 35; at 0.105 m n is 35, is raised to
// 36 and gives 37.
long long sweThetaSamples(double frequency, double radius)
{
    const double n = std::ceil(1.1 * frequency * kWavenumberPerHertz * radius + 10);
    // The test is negated so that NaN, which fails every comparison, is caught too. It must
    // precede the cast, which is undefined for a double outside the range of long long, and the
    // bound leaves room for the two increments below.
    if (!(n < 9.2e18))  // no count holds it (or no number at all)
        return kLargestSamples;
    long long whole = static_cast<long long>(n);
    if (whole % 2 != 0)
        ++whole;
    return whole + 1;
}

// Inverts sweThetaSamples: first the largest radius whose count still fits kMaxCount, then how far
// the centre may move along the axis before the aperture rim lies beyond that radius.
double sweLargestOffset(double frequency, double aperture)
{
    // N + 1 <= kMaxCount with N even: ceil(1.1 k r + 10) <= kMaxCount - 1.
    const double k = frequency * kWavenumberPerHertz;
    // A frequency of zero, below zero or NaN sets no bound on the sampling, and dividing by k
    // would give no usable radius.
    if (!(k > 0))
        return kavro::kRealMax;
    double r = (static_cast<double>(zoral::kMaxCount - 1) - 10) / (1.1 * k);
    // The count is checked with the very function exportTo uses, so that an offset at the limit is
    // not refused there for a last-digit difference.
    while (r > 0 && sweThetaSamples(frequency, r) > zoral::kMaxCount)  // the rounding of the division
        r = std::nextafter(r, 0.0);
    // The rim is taken at axial position 0, which makes a right triangle: r = 5 and aperture = 3
    // allow an offset of 4. The product form keeps digits that r * r - aperture * aperture would
    // lose when the two are close. An aperture already beyond r leaves 0 as the only offset.
    return r > aperture ? std::sqrt((r - aperture) * (r + aperture)) : 0.0;
}

// Both conditions must hold: a TE21 tracking mode kept in an analysis with another excitation
// still gets 4.
int swePhiSamples(const QString& excitation, const QString& trackingMode)
{
    return excitation == "tracking_mode" && trackingMode == "TE21" ? 8 : 4;
}

QRectF swePreviewRect(const QRectF& outline, double offset)
{
    QRectF r = outline;
    if (offset < r.left())
        r.setLeft(offset);
    else if (offset > r.right())
        r.setRight(offset);
    const double dx = 0.08 * r.width(), dy = 0.08 * r.height();
    return r.adjusted(-dx, -dy, dx, dy);
}

// Returns exactly two names, the analysis and its mode, so that the members can index m_choice
// without checks. Nothing chosen means the last analysis with its first mode; with no analysis at
// all it throws.
QStringList sweChoice(QStringList choice, const analysis::AnalysisManager& tree)
{
    if (choice.isEmpty()) {
        const QStringList names = tree.setup()->analysisNames();
        if (names.isEmpty())
            throw TError(QObject::tr("No analyses"));
        choice << names.last();
        const QStringList modes = tree.setup()->subAnalysisNames(names.last());
        if (!modes.isEmpty())
            choice << modes.first();
    }
    // An analysis without modes stands for its own mode, so {"A"} and {"A", ""} both become {"A",
    // "A"}.
    if (choice.size() == 1)
        choice << choice.first();
    if (choice[1].isEmpty())
        choice[1] = choice[0];
    return choice.mid(0, 2);
}

// The tree must not be null, since the initialiser already dereferences it to settle the choice. A
// TError from sweChoice or from the first preview leaves the constructor, so the opener has to
// catch it.
ExportSwe::ExportSwe(analysis::AnalysisManager* tree, QStringList choice, QWidget* parent,
                     std::shared_ptr<HornProject> project, std::shared_ptr<ZoralProxy> proxy)
    : QDialog(parent),
      m_project(std::move(project)),
      m_tree(tree),
      m_choice(sweChoice(std::move(choice), *tree)),
      m_proxy(std::move(proxy)),
      m_scene(new QGraphicsScene(this))
{
    // Comes first because the lines below fill widgets it creates.
    buildForm();
    const QStringList names = m_tree->setup()->analysisNames();
    comboBoxAnalysis->addItems(names);
    comboBoxAnalysis->setCurrentIndex(names.indexOf(m_choice[0]));
    const QStringList modes = m_tree->setup()->subAnalysisNames(m_choice[0]);
    comboBoxMode->addItems(modes);
    if (!modes.isEmpty())
        comboBoxMode->setCurrentIndex(modes.indexOf(m_choice[1]));

    // Starts at 0 m with limits as wide as a double, so that offsets on both sides of the origin
    // are taken. limitOffset narrows them once a horn and its frequency are known.
    kavro::Unit value("m", 0);
    value.setMinimum(-std::numeric_limits<double>::max());
    value.setMaximum(std::numeric_limits<double>::max());
    tUnitLineEdit->setUnit(value);

    // Connected only after the fields are filled; otherwise filling the combo boxes would itself
    // start previews.
    connect(tUnitLineEdit, &TUnitLineEdit::valueChanged, this, &ExportSwe::offsetChanged);
    connect(comboBoxAnalysis, &QComboBox::currentTextChanged, this, &ExportSwe::analysisChanged);
    connect(comboBoxMode, &QComboBox::currentTextChanged, this, &ExportSwe::subAnalysisChanged);
    graphicsViewHorn->setScene(m_scene);
    preview();
}

ExportSwe::~ExportSwe()
{
    // The preview items go before the scene; the loaded objects leave the analysis program.
    m_geometry.reset();
}

void ExportSwe::buildForm()
{
    setObjectName("ExportSwe");
    resize(524, 416);
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    graphicsViewHorn = new QGraphicsView(this);
    graphicsViewHorn->setObjectName("graphicsViewHorn");
    // The drawing's radial axis grows upwards.
    graphicsViewHorn->scale(1, -1);
    layout->addWidget(graphicsViewHorn);

    auto* row = new QHBoxLayout;
    auto* form3 = new QFormLayout;
    form3->setObjectName("formLayout_3");
    form3->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_labelAnalysis = new QLabel(this);
    m_labelAnalysis->setObjectName("labelAnalysis");
    comboBoxAnalysis = new QComboBox(this);
    comboBoxAnalysis->setObjectName("comboBoxAnalysis");
    m_labelMode = new QLabel(this);
    m_labelMode->setObjectName("labelMode");
    comboBoxMode = new QComboBox(this);
    comboBoxMode->setObjectName("comboBoxMode");
    form3->addRow(m_labelAnalysis, comboBoxAnalysis);
    form3->addRow(m_labelMode, comboBoxMode);
    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* form2 = new QFormLayout;
    form2->setObjectName("formLayout_2");
    form2->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_label = new QLabel(this);
    m_label->setObjectName("label");
    tUnitLineEdit = new TUnitLineEdit(this);
    tUnitLineEdit->setObjectName("tUnitLineEdit");
    tUnitLineEdit->setFocusPolicy(Qt::ClickFocus);
    form2->addRow(m_label, tUnitLineEdit);
    row->addLayout(form3);
    row->addWidget(line);
    row->addLayout(form2);
    layout->addLayout(row);
    // The offset's refusals are told here, beside the field, as the other dialogs' fields tell them.
    m_refusal = new widgets::RefusalLine(this);
    layout->addWidget(m_refusal);
    m_guard = new FieldGuard(tUnitLineEdit, tr("Phase center offset"));
    m_guard->tellIn(m_refusal);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ExportSwe::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    // The labels have no text until this call; the same method serves a later change of language.
    retranslate();
}

void ExportSwe::retranslate()
{
    setWindowTitle(tr("ZORAL - Export SWE"));
    m_labelAnalysis->setText(tr("Analysis"));
    m_labelMode->setText(tr("Fundamental mode"));
    m_label->setText(tr("Phase center offset"));
}

double ExportSwe::offset() const { return tUnitLineEdit->unit().value(); }

// Has the analysis program draw the given sections, above and below the axis, and returns the raw
// records for sweOutline or sweFarthestDistance. The result is empty when the reply is.
std::vector<char> ExportSwe::plotRecords(const ClassBasePtr& sections)
{
    const ClassBasePtr plotSet = createMirror("plot_settings", "plotset", 0);
    const ClassBasePtr plot = createMirror("horn_section_plot", "horn_plot", 0);
    if (!plotSet || !plot)
        throw TError(tr("The analysis program cannot make the preview objects."));
    setItemAt(plot, "upper_lower", "upper_and_lower");
    setReferencesAt(plot, "horn_section_names", {sections});
    m_proxy->writeObjects({plotSet, plot});
    std::vector<char> reply = m_proxy->channel()->request(plotRequest(plotSet, plot));
    // The channel ends every reply with a zero byte; the records come before it.
    if (!reply.empty())
        reply.pop_back();
    return reply;
}

// Rebuilds everything that depends on m_choice. It throws TError, so slots call it through
// guarded.
void ExportSwe::preview()
{
    const QString prefix = m_proxy->uniquePrefix("exportSwe");
    // The old geometry is released before the new one is loaded; by assignment alone it would go
    // only after the load. If the load throws, m_geometry stays null, which limitOffset allows
    // for.
    m_geometry.reset();
    m_geometry = analysis::loadGeometryFromAnalysis(this, *m_tree, m_choice, prefix, m_proxy);
    m_outline = QPainterPath();
    if (const ClassBasePtr horn = m_geometry->geometry()) {
        const std::vector<char> records = plotRecords(horn);
        m_outline = sweOutline(records.data(), records.size());
    }
    // clear deletes the previous outline and cross, so both item pointers are replaced right after
    // it. The pens have width 0, which Qt draws one pixel wide at any zoom.
    m_scene->clear();
    m_outlineItem = m_scene->addPath(m_outline, QPen(Qt::black, 0));
    const QRectF box = m_outline.boundingRect();
    // The cross is drawn about (0, 0) so that setPos places its centre. Its arms reach 5% of the
    // outline's smaller side: a box of 0.4 by 0.2 gives 0.01 each way.
    const double s = 0.05 * std::min(box.width(), box.height());
    QPainterPath cross;
    cross.moveTo(-s, -s);
    cross.lineTo(s, s);
    cross.moveTo(-s, s);
    cross.lineTo(s, -s);
    m_cross = m_scene->addPath(cross, QPen(Qt::red, 0));
    // Runs before the cross is placed, because the offset is read from the field whose limits it
    // sets.
    limitOffset();
    m_cross->setPos(offset(), box.center().y());
    fit();
}

// Sets the field's limits from the rim alone; exportTo checks again with any exterior or reflector
// included.
void ExportSwe::limitOffset()
{
    // The sphere of the expansion reaches from the phase centre to the aperture rim at least; its
    // sampling grows with its radius at the analysis's highest frequency.
    const ClassBasePtr analysisObject = m_geometry ? m_geometry->findAnalysis(m_choice[1]) : nullptr;
    const ClassBasePtr horn = m_geometry ? m_geometry->geometry() : nullptr;
    // Without an analysis or a horn there is nothing to bound the sphere by, and the field keeps
    // the limits it has.
    if (!analysisObject || !horn)
        return;
    double aperture = 0;
    const std::vector<ClassBasePtr> sections = referencesAt(horn, "horn_sections");
    // The last section ends at the aperture, so the height of its output point is the aperture
    // radius. If no module can be made for it, the aperture counts as 0.
    if (!sections.empty())
        if (const HornModulePtr module = GeometryFactory::createModuleForObject(nullptr, sections.back()))
            aperture = std::abs(module->outputPoint().y().value());
    const double f = analysis::endFrequency(analysis::frequencyRangeOf(analysisObject)).value();
    const double largest = sweLargestOffset(f, aperture);
    // Signals are held back so that setting the limits does not run offsetChanged; preview places
    // the cross itself afterwards. The earlier blocking state is put back rather than simply
    // cleared.
    const bool wasBlocked = tUnitLineEdit->signalsBlocked();
    tUnitLineEdit->blockSignals(true);
    kavro::Unit value = tUnitLineEdit->unit();
    value.setLimits(-largest, largest);
    tUnitLineEdit->setUnit(value);
    tUnitLineEdit->blockSignals(wasBlocked);
}

// The rectangle takes in the offset, so the cross stays visible when it lies outside the horn.
// With no outline and offset 0 the rectangle is null, and fitInView does nothing.
void ExportSwe::fit()
{
    const QRectF r = swePreviewRect(m_outline.boundingRect(), offset());
    graphicsViewHorn->setSceneRect(r);
    graphicsViewHorn->fitInView(r, Qt::KeepAspectRatio);
}

void ExportSwe::offsetChanged(double value)
{
    if (m_cross)
        m_cross->setPos(value, m_outline.boundingRect().center().y());
    fit();
}

// Moves to another analysis and to the first of its modes. The empty text a combo box reports when
// it is cleared is no choice and is ignored.
void ExportSwe::analysisChanged(QString name)
{
    if (name.isEmpty())
        return;
    m_choice[0] = name;
    const QStringList modes = m_tree->setup()->subAnalysisNames(name);
    {
        // Without the blocker, clear and addItems would trigger subAnalysisChanged and load a
        // preview of their own before the one below.
        const QSignalBlocker blocker(comboBoxMode);
        comboBoxMode->clear();
        comboBoxMode->addItems(modes);
    }
    // Qt selects the first item added to an empty combo box, so currentText is the first mode
    // here.
    m_choice[1] = modes.isEmpty() ? name : comboBoxMode->currentText();
    guarded([this] { preview(); });
}

void ExportSwe::subAnalysisChanged(QString name)
{
    if (name.isEmpty())
        return;
    m_choice[1] = name;
    guarded([this] { preview(); });
}

// Three outcomes: a refused offset or a cancelled chooser leaves the dialog open, a failed export
// has already rejected it inside guarded, and only a finished exportTo accepts it.
void ExportSwe::accept()
{
    // An offset typed but not finished is checked as a finished one; one refused as OK was pressed
    // is read before anything is exported with the offset the field kept.
    if (!FieldGuard::confirmAll({m_guard}))
        return;
    QSettings settings;
    // Without a project the name is empty, so no base name is proposed and only the last used
    // export folder is tried.
    const QString project = m_project ? m_project->fileName() : QString();
    const QString file = getExportFileName(settings, {"sph"}, "sph", {}, exportBaseName(project),
                                           chooserFolder(settings, key::exportPath, project));
    // Cancel in the chooser goes back to the dialog with its values, so that another file can be
    // chosen or the dialog cancelled as a whole.
    if (file.isEmpty() || !guarded([&] { exportTo(file); }))
        return;
    QDialog::accept();
}

// Measures the sphere, links a shifted coordinate system and the expansion object to the loaded
// analysis, writes them and runs the calculation in the analysis's folder. Problems are thrown as
// TError for guarded to report.
void ExportSwe::exportTo(const QString& file)
{
    // Both paths are checked before the loaded analysis is altered or anything is written.
    requireCommandPath(file.toLocal8Bit().toStdString());
    const QString folder = m_tree->setup()->projectSubDir(m_choice[0]).absolutePath();
    requireCommandPath(folder.toLocal8Bit().toStdString());
    const ClassBasePtr analysisObject = m_geometry->findAnalysis(m_choice[1]);
    if (!analysisObject)
        throw TError(tr("The analysis \"%1\" holds no analysis for the mode \"%2\".").arg(m_choice[0], m_choice[1]));

    const double x0 = offset();
    const ClassBasePtr horn = m_geometry->geometry();
    // The radius starts at the rim's distance from the phase centre: a rim at 0.3 m and an offset
    // of 0.4 m give 0.5 m. Exterior and reflector can only enlarge it.
    double radius = 0;
    if (horn) {
        const std::vector<ClassBasePtr> sections = referencesAt(horn, "horn_sections");
        if (!sections.empty())
            if (const HornModulePtr module = GeometryFactory::createModuleForObject(nullptr, sections.back()))
                radius = std::hypot(module->outputPoint().y().value(), x0);
        const ClassBasePtr exterior = referenceAt(horn, "horn_exterior");
        const ClassBasePtr reflector = referenceAt(horn, "reflector");
        if (exterior || reflector) {
            // A temporary section object gathers the parts to be measured; it serves only this
            // plot request.
            const ClassBasePtr dist = createMirror("combined_horn_section", "dist_horn_section", 0);
            if (!dist)
                throw TError(tr("The analysis program cannot make the preview objects."));
            // The analysis program places an exterior or a reflector against the horn's sections:
            // without them it draws nothing and the sphere would miss those outlines.
            setReferencesAt(dist, "horn_sections", sections);
            if (exterior)
                setReferenceAt(dist, "horn_exterior", exterior);
            if (reflector)
                setReferenceAt(dist, "reflector", reflector);
            const std::vector<char> records = plotRecords(dist);
            // The maximum keeps the rim's distance when the plot returns no records, for which the
            // farthest distance is 0.
            radius = std::max(radius, sweFarthestDistance(records.data(), records.size(), x0));
        }
    }

    const ClassBasePtr origin = createMirror("coor_sys", "offset", 0);
    const ClassBasePtr swe = createMirror("swe", "swe", 0);
    if (!origin || !swe)
        throw TError(tr("The analysis program cannot make the export objects."));
    // The phase centre becomes the origin of the analysis's coordinates, so the expansion is taken
    // about that point instead of the horn's own origin.
    setRealAt(origin, "origin:z", x0);
    setReferenceAt(analysisObject, "coor_sys", origin);

    // Shares the analysis's own frequency object, so the expansion covers the same frequencies.
    setReferenceAt(swe, "frequency", referenceAt(analysisObject, "frequency"));
    setIntegerAt(swe, "sphere_sample:n_phi",
                 swePhiSamples(itemAt(analysisObject, "excitation"), itemAt(analysisObject, "tracking_mode:mode")));
    const QString offsetText = tUnitLineEdit->unit().toString();
    if (horn) {
        // The highest frequency needs the most samples, so a count sufficient there covers the
        // rest of the range.
        const double f = analysis::endFrequency(analysis::frequencyRangeOf(analysisObject)).value();
        const long long samples = sweThetaSamples(f, radius);
        // An exterior or a subreflector may lie farther from the phase centre than the rim.
        if (samples > zoral::kMaxCount)
            throw TError(tr("The phase center offset %1 is not exported: the sphere about it (radius %2 m) needs %3 "
                            "theta values at %4 GHz, more than the %5 zoral-analysis samples. Choose an offset "
                            "nearer the horn.")
                             .arg(offsetText, QString::number(radius, 'g', 6),
                                  QString::fromStdString(count_text(static_cast<double>(samples))),
                                  QString::number(f / 1e9, 'g', 6), QString::number(zoral::kMaxCount)));
        // The narrowing to int comes only after the count has been checked against kMaxCount.
        setIntegerAt(swe, "sphere_sample:n_theta", static_cast<int>(samples));
    } else {  // no horn to size the sphere by: the coarsest sampling
        qCDebug(logApp, "Could not find horn!!!!");
        setIntegerAt(swe, "sphere_sample:n_theta", 10);
    }
    setItemAt(swe, "obsolete_near_far", "far");
    setRealAt(swe, "obsolete_sphere_radius", 10);
    setTextAt(swe, "file_name", file);
    setItemAt(swe, "file_format", "KAVRO");

    // The analysis is written again because its coordinate system was replaced above.
    std::vector<ClassBasePtr> written{origin, analysisObject, swe};
    if (horn)
        written.push_back(horn);
    try {
        // An object zoral-analysis refuses (a sampling beyond its memory) ends the export with its
        // reason, and with the offset that made it.
        const ZoralProxy::FailedWritesThrown thrown(*m_proxy);
        // The thrown object lives only to the end of this try block, so it covers this write and
        // not the calls that follow.
        m_proxy->writeObjects(written);
    } catch (const TError& e) {
        throw TError(tr("The phase center offset %1 is not exported: the sphere about it (radius %2 m) is refused.\n")
                         .arg(offsetText, QString::number(radius, 'g', 6)) +
                     e.message);
    }
    // The folder is set before the function is created and run.
    m_proxy->customizeDirectory(folder.toLocal8Bit().toStdString());
    // Functions left from earlier work are removed first, so that get_swe stands alone when
    // execute runs. The second call below removes it again, also after a run that failed or was
    // stopped.
    m_proxy->deleteFunctions();
    m_proxy->createFunction(swe->name(), "get_swe", "source: ref(" + analysisObject->name() + ")");
    analysis::ProgressReport progress;
    const bool done = progress.execute(true, m_proxy->channel());
    m_proxy->deleteFunctions();
    // A run that ends early without an error text is not reported: exportTo returns normally and
    // the dialog is accepted.
    if (!done && !progress.errorText().isEmpty())
        throw TError(progress.errorText());
}

// Returns true when work finished. After false the dialog is already rejected, so the caller must
// not accept it. Only TError is caught.
bool ExportSwe::guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const TError& e) {
        // An error may not cross Qt's event loop: the dialog ends and its opener shows the text.
        m_error = e.message;
        QDialog::reject();
        return false;
    }
}

void ExportSwe::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Return and Enter are kept from QDialog, which would click the default button and start the
// export. Other keys, Escape among them, behave as usual.
void ExportSwe::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Return commits a typed offset (its editor loses the focus) and leaves the dialog open.
    QWidget* focus = focusWidget();
    // The focus may be on the field or on a child editor inside it; with the focus elsewhere the
    // key does nothing.
    if (focus && (focus == tUnitLineEdit || tUnitLineEdit->isAncestorOf(focus)))
        buttonBox->setFocus(Qt::OtherFocusReason);
}

void ExportSwe::resizeEvent(QResizeEvent* event)
{
    // fitInView scales to the viewport's present size, so the fit is repeated after each resize
    // and once more when the dialog is shown.
    QDialog::resizeEvent(event);
    fit();
}

void ExportSwe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fit();
}

}  // namespace zoral::app
