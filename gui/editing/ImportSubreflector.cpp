// ImportSubreflector.cpp — the form of the subreflector import and the module it builds.
#include "ImportSubreflector.h"

#include "GeometryFactory.h"
#include "Horn.h"
#include "HornModuleSubreflector.h"
#include "MirrorAccess.h"
#include "WholeEntrySpinBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpacerItem>
#include <QToolButton>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::editing {

// Ok and Cancel merely close the dialog and the fields keep their contents, so
// createSubreflector() can read them after the dialog was accepted. The widgets have the dialog as
// parent and are deleted with it. An empty chooser is a valid state: chooseSurfaceFile() then
// turns to the platform's dialog.
ImportSubreflector::ImportSubreflector(QWidget* parent, FileChooser chooser)
    : QDialog(parent), m_chooser(std::move(chooser))
{
    setObjectName("ImportSubreflector");
    resize(275, 239);
    setWindowIcon(QIcon(":/icons/Resources/zoral-icon.png"));
    setWindowTitle(tr("Import Subreflector"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    auto* fileLabel = new QLabel(tr("Select reflector file"), this);
    fileLabel->setObjectName("label_2");
    grid->addWidget(fileLabel, 0, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->setObjectName("hboxLayout");
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName("lineEditFileName");
    m_open = new QToolButton(this);
    m_open->setObjectName("toolButtonOpen");
    m_open->setText("...");
    m_open->setIcon(QIcon(":/icons/Resources/start-selectproject.png"));
    row->addWidget(m_fileName);
    row->addWidget(m_open);
    grid->addLayout(row, 1, 0, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    m_link = new QCheckBox(tr("Link to external file"), this);
    m_link->setObjectName("checkBox");
    m_link->setChecked(true);
    m_link->setEnabled(false);  // the reflector always reads its file; nothing is copied
    grid->addWidget(m_link, 2, 0);
    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 2);
    auto* unitLabel = new QLabel(tr("Length unit"), this);
    unitLabel->setObjectName("label");
    grid->addWidget(unitLabel, 4, 0);
    m_unit = new QComboBox(this);
    m_unit->setObjectName("comboBoxUnit");
    grid->addWidget(m_unit, 4, 1);
    auto* offsetLabel = new QLabel(tr("Z-Offset"), this);
    offsetLabel->setObjectName("label_3");
    grid->addWidget(offsetLabel, 5, 0);
    m_offset = new zoral::widgets::WholeEntryDoubleSpinBox(this);
    m_offset->setObjectName("doubleSpinBoxZOrigin");
    offsetLabel->setBuddy(m_offset);
    m_offset->setRange(-9999.99, 9999.99);
    grid->addWidget(m_offset, 5, 1);
    grid->addItem(new QSpacerItem(20, 41, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    grid->addWidget(m_buttons, 7, 0, 1, 3);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each call puts its second widget right behind its first, so the calls must follow the chain
    // from start to end; a field added in the middle needs a pair on both sides. The Tab key
    // passes over the disabled check box.
    setTabOrder(m_fileName, m_open);
    setTabOrder(m_open, m_link);
    setTabOrder(m_link, m_unit);
    setTabOrder(m_unit, m_offset);
    setTabOrder(m_offset, m_buttons);

    // The length series in its own order; the default unit chosen when it names one of them.
    m_unit->addItems(kavro::Unit("m", 0).availableUnits());
    // The box must be filled before this lookup, which searches its items. With no stored setting
    // the lookup is for "mm".
    m_unit->setCurrentIndex(m_unit->findText(QSettings().value("Model/defaultlengthunit", "mm").toString(),
                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(m_open, &QToolButton::clicked, this, &ImportSubreflector::selectFile);
}

// The field takes whatever the chooser returns, so a cancelled choice, which is an empty string,
// empties it.
void ImportSubreflector::selectFile() { m_fileName->setText(chooseSurfaceFile(this, m_chooser)); }

// Needs no instance of the form, only a parent for the dialog. The start folder is read from the
// settings and not written back here.
QString ImportSubreflector::chooseSurfaceFile(QWidget* parent, const FileChooser& chooser)
{
    const QString start = QSettings().value("MainWindow/CurrentPath", QDir::homePath()).toString();
    const QString filter("Rotationally symmetric surface (*.rsf *.sfc);;(*.*)");
    // A supplied chooser gets the same caption, folder and filter as the platform's dialog, and
    // its answer is returned as it is.
    if (chooser)
        return chooser(parent, tr("Open File"), start, filter);
    return QFileDialog::getOpenFileName(parent, tr("Open File"), start, filter);
}

// Reads the form as it stands at the time of the call. The factory makes the module and its object
// first; the units and the offset are then written into that object, and the outline is fetched
// last.
std::shared_ptr<HornModuleSubreflector> ImportSubreflector::createSubreflector(const EditingProjectPtr& project)
{
    // A missing project is treated like a project without a horn.
    const std::shared_ptr<Horn> horn = project ? project->horn() : nullptr;
    const std::shared_ptr<HornModuleSubreflector> module =
        GeometryFactory::createTabulatedSubreflector(m_fileName->text(), horn);
    // Without an object there is nothing to write the units into, so the factory's result goes
    // back unchanged.
    if (!module || !module->object())
        return module;
    const ClassBasePtr object = module->object();
    const QString unit = m_unit->currentText();
    // One choice serves both units: the form cannot describe a file whose two coordinates are in
    // different units.
    geometry::members::member(object, "r_unit").item.setCurrent(unit);
    geometry::members::member(object, "z_unit").item.setCurrent(unit);
    // The unit is fixed before the number is set, so the entry counts in the chosen unit: 12.5
    // with "mm" chosen is an offset of 12.5 mm, not 12.5 m.
    kavro::Unit offset = geometry::members::lengthIn(unit, 0.0);
    offset.setValueInUnit(m_offset->value());
    geometry::members::unitOf(object, "z_offset") = offset;
    geometry::members::unitOf(object, "thickness").setUnit(unit);  // still 5 mm, shown in the chosen unit
    // Must stay behind the assignments above, so that the outline is fetched with the chosen units
    // and offset.
    module->reload();
    return module;
}

}  // namespace zoral::editing
