// LoadedGeometry.cpp — collecting a stored geometry, the selection dialog and the level colour.
#include "LoadedGeometry.h"

#include "Horn.h"
#include "MirrorAccess.h"
#include "Renderer.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::views {

namespace {

QStringList sorted(QSet<QString> names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// The static is built on the first call and shared by setChooser and choose. It starts empty,
// which makes choose show the dialog; the two slots below follow the same pattern for
// SubreflectorRepair.
ItemSelector::Chooser& chooserSlot()
{
    static ItemSelector::Chooser chooser;
    return chooser;
}

SubreflectorRepair::Question& questionSlot()
{
    static SubreflectorRepair::Question question;
    return question;
}

SubreflectorRepair::FileChooser& fileChooserSlot()
{
    static SubreflectorRepair::FileChooser chooser;
    return chooser;
}

}  // namespace

// ---- LoadedGeometry -------------------------------------------------------------------------------

LoadedGeometry::LoadedGeometry(Deferred, QWidget* dialogParent, const QString& prefix,
                               std::shared_ptr<zoral::link::ZoralProxy> proxy)
    : m_proxy(std::move(proxy)), m_prefix(prefix), m_dialogParent(dialogParent)
{
}

// Collects from what the proxy already holds. The delegated constructor has finished when load()
// runs, so if load() throws, the destructor still runs for this object.
LoadedGeometry::LoadedGeometry(QWidget* dialogParent, const QString& prefix,
                               std::shared_ptr<zoral::link::ZoralProxy> proxy)
    : LoadedGeometry(Deferred{}, dialogParent, prefix, std::move(proxy))
{
    load();
}

LoadedGeometryPtr LoadedGeometry::loadFromFile(QWidget* dialogParent, const QString& objectFile, const QString& prefix,
                                               std::shared_ptr<zoral::link::ZoralProxy> proxy)
{
    const std::string file = objectFile.toLocal8Bit().toStdString();
    // The fitted prefix, not the requested one, serves for reading, for browsing and for the
    // deletion in the destructor; the three must agree or objects would be missed or left behind.
    const QString fitted = proxy->prefixFitting(prefix, file);
    // The proxy is moved into the holder here, so the lines below reach it through
    // holder->m_proxy.
    LoadedGeometryPtr holder(new LoadedGeometry(Deferred{}, dialogParent, fitted, std::move(proxy)));
    holder->m_proxy->readFilesWithPrefix(file, fitted.toStdString());
    // From here on the objects are ours to delete, whatever the collection finds.
    holder->m_loadedWithPrefix = true;
    // If this throws, the holder goes out of scope with its flag already set, and its destructor
    // deletes what was read.
    holder->load();
    return holder;
}

LoadedGeometry::~LoadedGeometry()
{
    if (!m_loadedWithPrefix)
        return;
    // A destructor is noexcept by default, so a TError leaving it would end the program.
    try {
        m_proxy->deleteObjectsWithPrefix(m_prefix.toStdString());
    } catch (const TError&) {
        // A lost link has already been reported by the proxy; nothing is left to delete then.
    }
}

// An empty result means either that nothing is stored under the prefix or that the choice was
// cancelled; load() treats both as no geometry. The user is asked only when there are at least
// two.
QString LoadedGeometry::chooseGeometry()
{
    const QSet<QString> geometries = m_proxy->browseRealObjects("combined_horn_section", m_prefix);
    if (geometries.size() == 1)
        return *geometries.begin();
    if (geometries.isEmpty())
        return {};
    return ItemSelector::choose(m_dialogParent, QStringList(geometries.begin(), geometries.end()),
                                "The project contains multiple geometry definitions.\nPlease select one.");
}

// Prefers the managers that share references with the geometry. Of three managers, a single one
// that shares is returned without a question; if none shares, or there is no geometry, all three
// are offered.
QString LoadedGeometry::chooseOptimisation(const QString& geometry)
{
    const QSet<QString> all = m_proxy->browseRealObjects("optimisation_manager", m_prefix);
    QSet<QString> candidates;
    if (!geometry.isEmpty())
        for (const QString& o : all)
            if (m_proxy->sharesReferences(o, geometry))
                candidates.insert(o);
    const QSet<QString>& offered = candidates.isEmpty() ? all : candidates;
    if (offered.size() == 1)
        return *offered.begin();
    if (offered.isEmpty())
        return {};
    return ItemSelector::choose(m_dialogParent, QStringList(offered.begin(), offered.end()),
                                "Multiple optimisation objects found in the project.\nPlease select one.");
}

// The geometry comes first because it decides which analyses and which optimisation belong to it.
// All type checks come before the first findObject, so an aborted load has not filled any of the
// members.
void LoadedGeometry::load()
{
    m_proxy->refreshObjects();
    const QString geometry = chooseGeometry();

    QSet<QString> analyses = m_proxy->browseRealObjects("corrugated_horn_mode_matching", m_prefix);
    const QSet<QString> users = geometry.isEmpty() ? QSet<QString>() : m_proxy->browseReferencesTo(geometry);
    // Keeps just the analyses that refer to the chosen geometry: from {A, B} with users {B, C}, B
    // remains. Without a geometry the users are empty, and so no analysis is kept.
    analyses.intersect(users);

    // Only frequency ranges are understood by the result views; any other kind aborts the load.
    QSet<QString> others;
    QSet<QString> types = zoral::link::ZoralProxy::subTypes("wavelength");
    // The base type is added so that objects of exactly this type are looked for too; in a set a
    // repeated name changes nothing.
    types.insert("wavelength");
    for (const QString& type : types)
        if (type != "frequency_range")
            others.unite(m_proxy->browseRealObjects(type, m_prefix));
    // An object of another kind aborts the load only if one of the kept analyses refers to it; one
    // that lies unused in the project does no harm.
    if (!others.isEmpty())
        for (const QString& a : analyses)
            if (m_proxy->browseReferencesFrom(a).intersects(others))
                throw TError(
                    "Unknown frequency object type(s) used in project (not 'frequency_range'), loading "
                    "aborted.");

    const QString optimisation = chooseOptimisation(geometry);
    if (!optimisation.isEmpty())
        m_optimisation = m_proxy->findObject(optimisation.toStdString(), 1);
    // Objects that are not found are left out, so m_analyses holds no null and findAnalysis can
    // dereference its entries. Their order is that of a QSet, which is unspecified.
    for (const QString& a : analyses)
        if (zoral::link::ClassBasePtr o = m_proxy->findObject(a.toStdString(), 1))
            m_analyses.push_back(std::move(o));
    if (!geometry.isEmpty())
        m_geometry = m_proxy->findObject(geometry.toStdString(), 1);
    // Has to follow the assignment of m_geometry, since it returns at once without one.
    repairSubreflectorFile();
}

// A stored project may name a subreflector data file that has since gone. The user either points at
// the file again or drops the subreflector; only the mirror objects change here, the analysis
// program hears of it with the next update.
void LoadedGeometry::repairSubreflectorFile()
{
    if (!m_geometry)
        return;
    // Bound as a reference on purpose: setting it to null below clears the geometry's own member,
    // where a copy would leave the subreflector in place.
    zoral::link::ClassBasePtr& reflector = zoral::geometry::members::referenceOf(m_geometry, "reflector");
    if (!reflector || reflector->type() != "tabulated_circ_sym_reflector")
        return;
    zoral::values::String& fileName = zoral::geometry::members::member(reflector, "file_name").text;
    // A relative name is resolved against the working directory of the process; the question shows
    // the absolute path, so the user sees where the file was looked for.
    const QFileInfo file(fileName.textQString());
    if (file.exists())
        return;
    // The answer is the position in the button list: 0 selects a file, 1 removes the subreflector.
    // Any other value leaves the file name and the reflector as they are. Reordering the buttons
    // means changing the tests below.
    const int answer = SubreflectorRepair::ask(m_dialogParent, "ZORAL",
                                               "Could not find subreflector file!\n" + file.absoluteFilePath() + "\n",
                                               {QObject::tr("Select File"), QObject::tr("Remove Subreflector")});
    if (answer == 0) {
        const QString chosen = SubreflectorRepair::chooseFile(m_dialogParent);
        // Selecting without a result falls through to the removal, and the warning tells the user
        // so.
        if (!chosen.isEmpty()) {
            fileName = zoral::values::String(chosen);
            return;
        }
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", "Removing subreflector!\n");
        reflector = nullptr;
    } else if (answer == 1) {
        reflector = nullptr;
    }
}

// An empty name stands for the sole analysis when there is exactly one. In every other case the
// prefix is put before the name and the stored names must match exactly; null means no match.
zoral::link::ClassBasePtr LoadedGeometry::findAnalysis(const QString& name) const
{
    if (name.isEmpty() && m_analyses.size() == 1)
        return m_analyses.front();
    const std::string wanted = ZoralProxy::prefixedName(m_prefix, name).toStdString();
    for (const zoral::link::ClassBasePtr& a : m_analyses)
        if (a->name() == wanted)
            return a;
    return nullptr;
}

// Reads the file under a prefix of its own, so that its names stay apart from objects already
// loaded, and deletes them again after success and after a TError. A horn that cannot be made is
// told through the returned text, not by an exception.
QString exportStoredHornSvg(ZoralProxy& proxy, const QString& objectFile, const std::string& horn,
                            const QString& svgFile)
{
    const std::string file = objectFile.toLocal8Bit().toStdString();
    const std::string prefix = proxy.prefixFitting(proxy.uniquePrefix("storedHorn"), file).toStdString();
    proxy.readFilesWithPrefix(file, prefix);
    QString error;
    try {
        // The pointer lives only inside the try block, so our hold on the horn is released before
        // the objects behind it are deleted.
        const std::shared_ptr<Horn> drawn =
            Horn::create(nullptr, proxy.findObject(ZoralProxy::prefixedName(prefix, horn), 1));
        error = drawn ? writeSvgDrawing(drawn, svgFile)
                      : QObject::tr("%1 holds no horn %2").arg(objectFile, QString::fromStdString(horn));
    } catch (const TError&) {
        try {
            proxy.deleteObjectsWithPrefix(prefix);
        } catch (const TError&) {
            // the first failure is the one to tell
        }
        // The inner handler is finished by now, so this rethrows the outer TError, not one from
        // the clean-up.
        throw;
    }
    proxy.deleteObjectsWithPrefix(prefix);
    return error;
}

// ---- ItemSelector ---------------------------------------------------------------------------------

ItemSelector::ItemSelector(const QStringList& names, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName("ItemSelectorDialog");
    resize(400, 300);
    setWindowTitle(tr("ZORAL - Geometry Selection"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    m_label = new QLabel(tr("The project contains multiple geometry definitions\nPlease select one"), this);
    m_label->setObjectName("labelText");
    layout->addWidget(m_label);
    auto* frame = new QFrame(this);
    frame->setObjectName("CommandFrame");
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    m_commands = new QVBoxLayout(frame);
    m_commands->setObjectName("CommandFrameLayout");
    layout->addWidget(frame);
    layout->addItem(new QSpacerItem(20, 166, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Cancel is the only standard button; the dialog is accepted through onClick alone.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Replaces the text given to the label above, so the caller's wording is what the user sees.
    m_label->setText(text);
    for (const QString& name : names) {
        // The button's text is the object name itself, and onClick reads it back as the selection;
        // a decorated text would break the lookup by name.
        auto* button = new QCommandLinkButton(name, tr("Select this geometry"), frame);
        m_commands->addWidget(button);
        connect(button, &QCommandLinkButton::clicked, this, &ItemSelector::onClick);
    }
}

void ItemSelector::onClick()
{
    // sender() is null outside a signal call, and then nothing is selected and the dialog stays
    // open.
    if (auto* button = qobject_cast<QCommandLinkButton*>(sender())) {
        m_selection = button->text();
        accept();
    }
}

// Hands back the chooser replaced, so that a caller can put it back later; an empty one restores
// the dialog.
ItemSelector::Chooser ItemSelector::setChooser(Chooser chooser)
{
    Chooser previous = std::move(chooserSlot());
    chooserSlot() = std::move(chooser);
    return previous;
}

QString ItemSelector::choose(QWidget* parent, QStringList names, const QString& text)
{
    // The names come from sets without a fixed order; sorting gives an installed chooser and the
    // dialog the same stable list.
    names.sort();
    if (chooserSlot())
        return chooserSlot()(parent, names, text);
    ItemSelector dialog(names, text, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.selection() : QString();
}

// ---- SubreflectorRepair ---------------------------------------------------------------------------

SubreflectorRepair::Question SubreflectorRepair::setQuestion(Question question)
{
    Question previous = std::move(questionSlot());
    questionSlot() = std::move(question);
    return previous;
}

SubreflectorRepair::FileChooser SubreflectorRepair::setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(fileChooserSlot());
    fileChooserSlot() = std::move(chooser);
    return previous;
}

int SubreflectorRepair::ask(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    if (questionSlot())
        return questionSlot()(parent, title, text, buttons);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    for (const QString& b : buttons)
        added.append(box.addButton(b, QMessageBox::ActionRole));
    // The first button answers the Enter key. The cast holds because addButton with a text returns
    // a QPushButton.
    if (!added.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    // No escape button: Esc must not pick one of the repairs.
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    // Gives -1 when the clicked button is not one of those added.
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

QString SubreflectorRepair::chooseFile(QWidget* parent)
{
    // Without an installed chooser the result is empty, the same as a choice not made.
    return fileChooserSlot() ? fileChooserSlot()(parent) : QString();
}

// ---- level colour ---------------------------------------------------------------------------------

void setLevelColor(QColor& colour, const kavro::Real& value)
{
    // Limiting to 1..6 keeps the brightness within 55..221: 1 gives 5 / 6 * 200 + 55 = 221 after
    // truncation, 3.5 gives 138 and 6 gives 55. Higher values are darker, while hue and saturation
    // stay the same.
    const double v = std::clamp(value.value(), 1.0, 6.0);
    colour.setHsv(150, 250, static_cast<int>((6 - v) / 6 * 200 + 55), 255);
}

}  // namespace zoral::views
