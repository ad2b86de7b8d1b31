// PageTaper.cpp — the pattern taper: candidate corrugated horns from the estimation table, or the
// closed formula of the smooth horn, give the aperture radius and the flare angle.
#include "FieldGuard.h"
#include "Pages.h"
#include "WholeEntrySpinBoxes.h"
#include "Wizard.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

#include <cmath>

using namespace zoral::values;
using zoral::widgets::FieldGuard;

namespace zoral::wizard {

namespace {
constexpr double kPi = 3.141592653589793;
}

// The page owns the model. Both boxes get their values before the signals are connected, so no
// estimate is made until the page is shown and the frequencies are known.
Page_Taper::Page_Taper(QWidget* wizard) : TPageGeometry(wizard), m_model(new SingleDepthEstimationModel(this))
{
    setObjectName("Page_TaperClass");
    setWindowTitle(tr("Taper Set-up"));
    setWhatsThis(
        tr("Wizard page assisting in choosing the basic design parameters for the horn via the taper "
           "specifications."));
    auto* grid = new QGridLayout(this);
    int row = 0;
    doubleSpinBox_Taper = new zoral::widgets::WholeEntryDoubleSpinBox(this);
    doubleSpinBox_Taper->setObjectName("doubleSpinBox_Taper");
    doubleSpinBox_Taper->setSuffix(" dB");
    // The taper stays negative, which keeps the root of -m_taper in aperture real.
    doubleSpinBox_Taper->setRange(-1000, -0.1);
    doubleSpinBox_Taper->setValue(-12);
    grid->addWidget(new QLabel(tr("Pattern taper value"), this), row, 0);
    grid->addWidget(doubleSpinBox_Taper, row++, 1);
    doubleSpinBox_TaperAngle = new zoral::widgets::WholeEntryDoubleSpinBox(this);
    doubleSpinBox_TaperAngle->setObjectName("doubleSpinBox_TaperAngle");
    doubleSpinBox_TaperAngle->setSuffix(QStringLiteral(" %1").arg(QChar(0x00B0)));  // the degree sign
    // From 1 to 90 degrees the sine is above 0, so aperture can divide by it.
    doubleSpinBox_TaperAngle->setRange(1, 90);
    doubleSpinBox_TaperAngle->setValue(15);
    grid->addWidget(new QLabel(tr("Pattern taper angle"), this), row, 0);
    grid->addWidget(doubleSpinBox_TaperAngle, row++, 1);
    new FieldGuard(doubleSpinBox_Taper, tr("Pattern taper value"));
    new FieldGuard(doubleSpinBox_TaperAngle, tr("Pattern taper angle"));
    m_line2 = new QFrame(this);
    m_line2->setObjectName("line_2");
    m_line2->setFrameShape(QFrame::HLine);
    grid->addWidget(m_line2, row++, 0, 1, 2);
    tableView_Estimate = new QTableView(this);
    tableView_Estimate->setObjectName("tableView_Estimate");
    tableView_Estimate->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView_Estimate->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_Estimate->setModel(m_model);
    tableView_Estimate->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->addWidget(tableView_Estimate, row++, 0, 1, 2);
    auto* line3 = new QFrame(this);
    line3->setObjectName("line_3");
    line3->setFrameShape(QFrame::HLine);
    grid->addWidget(line3, row++, 0, 1, 2);
    label_Aperture_Est = new QLabel(this);
    label_Aperture_Est->setObjectName("label_Aperture_Est");
    grid->addWidget(new QLabel(tr("Suggested aperture radius in wavelengths"), this), row, 0);
    grid->addWidget(label_Aperture_Est, row++, 1);
    label_Aperture_Est_meter = new QLabel(this);
    label_Aperture_Est_meter->setObjectName("label_Aperture_Est_meter");
    grid->addWidget(new QLabel(tr("Suggested aperture radius"), this), row, 0);
    grid->addWidget(label_Aperture_Est_meter, row++, 1);
    m_directivityLabel = new QLabel(tr("Estimated directivity"), this);
    label_Directivity_Est = new QLabel(this);
    label_Directivity_Est->setObjectName("label_Directivity_Est");
    grid->addWidget(m_directivityLabel, row, 0);
    grid->addWidget(label_Directivity_Est, row++, 1);
    m_directivityLabel->hide();
    label_Directivity_Est->hide();

    illustrationFile = ":/wizard/Resources/taper.svg";
    connect(doubleSpinBox_Taper, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Page_Taper::updateAllDerivedParameters);
    connect(doubleSpinBox_TaperAngle, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Page_Taper::updateAllDerivedParameters);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the old one.
    connect(tableView_Estimate->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Page_Taper::selectedItemChanged);
}

// Picks the text at each call, because hornType is set by the previous page after this one was
// built and may differ on the next visit.
QString Page_Taper::description()
{
    descriptionFile =
        hornType == 2 ? ":/html/Resources/page_taper.smooth.html" : ":/html/Resources/page_taper.corrugated.html";
    return TPageBase::description();
}

TPageBase* Page_Taper::nextPage()
{
    // The smooth horn goes on to its section page, the dual-depth horn to the optional transition
    // before its own section page, the single-depth horn to the mode converter page.
    TPageBase* next = candidate(hornType == 2 ? 1 : hornType == 1 ? 2 : 0);
    if (next)
        next->hornType = hornType;
    return next;
}

// Takes over what the earlier pages determined and recomputes everything, since frequencies,
// throat or horn type may have changed since the last visit. Without a wizard it stops after
// setting up the display.
void Page_Taper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const bool corrugated = hornType == 0 || hornType == 1;
    // The smooth horn uses a closed formula, so the candidate table and the directivity taken from
    // it are hidden.
    for (QWidget* w :
         std::initializer_list<QWidget*>{tableView_Estimate, m_line2, m_directivityLabel, label_Directivity_Est})
        w->setVisible(corrugated);
    doubleSpinBox_Taper->setRange(-1000, -0.1);
    reportPage();
    Wizard* w = wizard();
    if (!w)
        return;
    m_outputFrequency = w->outputFrequency();
    m_designFrequency = w->designFrequency();
    // An input radius that is already set stays; otherwise the output radius of the preceding page
    // is used. This comes before the wavelengths, which borrow its length unit.
    if (!inputRadiusSet())
        setInputRadius(w->previousOutputRadius(this));
    m_outputWavelength = kavro::Unit(inputRadius().unit(), 0);
    m_designWavelength = kavro::Unit(inputRadius().unit(), 0);
    // Wavelength is the speed of light over the frequency: 10 GHz gives about 0.02998 m. At a
    // frequency of 0 the wavelength stays 0.
    if (m_outputFrequency.value() != 0)
        m_outputWavelength.setValue(299792458 / m_outputFrequency.value());
    if (m_designFrequency.value() != 0)
        m_designWavelength.setValue(299792458 / m_designFrequency.value());
    // Called by hand because no box has changed. The argument is unused; the values are read from
    // the boxes.
    updateAllDerivedParameters(0);
}

// Feeds the current inputs to the model, brings the chosen row up to date, and then decides
// whether the user may go on. Runs on each change of taper or angle and when the page is shown.
void Page_Taper::updateAllDerivedParameters(double)
{
    m_angle = doubleSpinBox_TaperAngle->value();
    m_taper = doubleSpinBox_Taper->value();
    Wizard* w = wizard();
    const kavro::Unit throat = w ? w->previousOutputRadius(this) : inputRadius();
    m_model->setParameters(m_taper, m_angle, m_designWavelength, throat);
    tableView_Estimate->resizeColumnsToContents();
    const QModelIndex current = tableView_Estimate->currentIndex();
    if (current.isValid()) {
        // The same row now holds sizes for the new parameters, so the stored copy has to be read
        // again.
        m_selected = m_model->row(current.row());
    } else {
        // With no row chosen yet, the middle one is proposed: of 7 rows, row 3. It is also stored
        // directly, because selectedItemChanged ignores a row that reaches no taper.
        const int middle = m_model->rowCount() / 2;
        tableView_Estimate->setCurrentIndex(m_model->index(middle, 0));
        m_selected = m_model->row(middle);
    }
    if (w)
        w->nextButton()->setEnabled(false);
    if (m_angle != 0) {
        aperture();
        label_Directivity_Est->setText(unitText(m_selected.directivity));
        // A corrugated horn needs a candidate that reaches the taper.
        if (w && (hornType == 2 || m_selected.defined))
            w->nextButton()->setEnabled(true);
    }
}

// Takes over a row the user moves to and passes its sizes on through aperture. An invalid index,
// as when the table has no current row, changes nothing.
void Page_Taper::selectedItemChanged(const QModelIndex& current, const QModelIndex&)
{
    if (!current.isValid())
        return;
    const EstimationRow row = m_model->row(current.row());
    // A row that reaches no taper is no choice: the horn keeps the sizes of the last one, and the
    // table's cursor goes back to it.
    if (!row.defined) {
        // Turns the stored column number back into a row, the two being 2 apart: column 5 belongs
        // to row 3.
        const int chosen = m_selected.column - 2;
        // Moving the cursor runs this method again, now with the chosen row. The comparison avoids
        // setting the row that is already current, and the column is kept so that the cursor jumps
        // only vertically.
        if (m_selected.defined && chosen != current.row())
            tableView_Estimate->setCurrentIndex(m_model->index(chosen, current.column()));
        return;
    }
    m_selected = row;
    aperture();
    label_Directivity_Est->setText(unitText(m_selected.directivity));
    // A candidate that reaches the taper may be taken on, also after one that did not.
    if (Wizard* w = wizard(); w && m_angle != 0)
        w->nextButton()->setEnabled(true);
}

// Computes the aperture radius in design wavelengths, shows it and hands it to the wizard as a
// length. Uses m_angle, m_taper, m_selected and the design wavelength, so these must be up to date
// before the call.
void Page_Taper::aperture()
{
    const double s = std::sin(m_angle * kPi / 180);
    double q;
    if (hornType == 2) {
        // A taper of -12 dB at 15 degrees gives 0.368 * 3.4641 = 1.2748, divided by 0.25882 and
        // halved about 2.4627 wavelengths. At 10 GHz that is a radius of about 0.0738 m.
        q = 0.368 * std::sqrt(-m_taper);
        q = s != 0 ? q / s * 0.5 : 0;
    } else {
        if (!m_selected.defined) {
            // Shows dashes and leaves, so the wizard keeps the last aperture radius and no flare
            // angle is set.
            label_Aperture_Est->setText(QString(QChar(0x2013)));
            label_Aperture_Est_meter->setText(QString(QChar(0x2013)));
            return;
        }
        // The table gives a diameter as a length; half of it over the design wavelength matches
        // the unit of the smooth formula.
        q = m_selected.diameter.value() * 0.5 / m_designWavelength.value();
    }
    // Without an angle there is no finite radius, so nothing is passed to the wizard.
    if (s == 0) {
        label_Aperture_Est->setText("inf");
        return;
    }
    label_Aperture_Est->setText(QLocale::system().toString(q, 'g', 5));
    // The result is shown in the same length unit as the input radius.
    kavro::Unit radius(inputRadius().unit(), 0);
    radius.setValue(m_designWavelength.value() * q);
    if (Wizard* w = wizard())
        w->setApertureRadius(radius);
    label_Aperture_Est_meter->setText(unitText(radius));
    // The flare angle comes from the chosen table row, which has no meaning for the smooth horn.
    if (hornType != 2)
        setAngle(m_selected.flareAngle);
}

}  // namespace zoral::wizard
