// PageWaveguide.cpp — the feeding waveguide: its radius, the TE11 and TM11 cut-offs, the smallest
// radius that carries TE11 at the lower band limit, and the caution line.
#include "Pages.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"
#include "Wizard.h"
#include "WizardMath.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::widgets;

namespace zoral::wizard {

namespace {
constexpr double kTE11 = 551971877.82044;  // 1.84118 c
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLight = 299792458.0;

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(96);
    return l;
}

// Gives the Bessel function the signature findRoot is called with; the second argument is not
// used.
double j1(double x, void*) { return Service_Math::besselJ1(x); }
}  // namespace

// Computes the TM11 root before connecting the slots that need it. The radius is still 0 at this
// point, and both slots skip their figures for 0, so real values first appear in showEvent.
Page_Waveguide::Page_Waveguide(QWidget* wizard) : TPageGeometry(wizard)
{
    setObjectName("Page_WaveguideClass");
    setWindowTitle(tr("Feeding Waveguide Set-up"));
    setWhatsThis(tr("Wizard page for specifying the input radius to the horn via a waveguide."));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto addRow = [&](const QString& text, QWidget* w) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    Waveguide_Radius = new TUnitLineEdit(this);
    Waveguide_Radius->setObjectName("Waveguide_Radius");
    addRow(tr("Waveguide radius"), Waveguide_Radius);
    grid->addWidget(new QLabel(tr("For this waveguide radius,"), this), row++, 0, 1, 2);
    value_Waveguide_Frequency_Cutoff = valueLabel(this, "value_Waveguide_Frequency_Cutoff");
    addRow(tr("the TE11 cut-off frequency is"), value_Waveguide_Frequency_Cutoff);
    value_Waveguide_Frequency_TM11 = valueLabel(this, "value_Waveguide_Frequency_TM11");
    addRow(tr("and the TM11 cut-off frequency is"), value_Waveguide_Frequency_TM11);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, row++, 0, 1, 2);
    value_Waveguide_Frequency_Min = valueLabel(this, "value_Waveguide_Frequency_Min");
    addRow(tr("Lower limit of frequency band"), value_Waveguide_Frequency_Min);
    value_Waveguide_Frequency_Max = valueLabel(this, "value_Waveguide_Frequency_Max");
    addRow(tr("Upper limit of frequency band"), value_Waveguide_Frequency_Max);
    grid->addWidget(new QLabel(tr("The minimum waveguide radius, for TE11 to propagate"), this), row++, 0, 1, 2);
    value_Waveguide_Radius_Min = valueLabel(this, "value_Waveguide_Radius_Min");
    addRow(tr("at the lower limit of the frequency band is"), value_Waveguide_Radius_Min);
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    grid->addWidget(line2, row++, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Potential problems with this choice of waveguide radius:"), this), row++, 0, 1, 2);
    label_Caution = new QLabel(this);
    label_Caution->setObjectName("label_Caution");
    // caution writes a font tag for the colour, which plain text would show literally.
    label_Caution->setTextFormat(Qt::RichText);
    label_Caution->setWordWrap(true);
    grid->addWidget(label_Caution, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    illustrationFile = ":/wizard/Resources/waveguide.svg";
    descriptionFile = ":/html/Resources/page_waveguide.html";
    // The interval from 3.6 to 4.1 encloses a single zero of J1, about 3.8317, which fixes the
    // TM11 cut-off.
    m_x11 = Service_Math::findRoot(j1, 3.6, 4.1, 1e-10);
    // Qt calls slots in the order of connection. The TE11 slot may raise the radius, so it must
    // come first for the TM11 slot to read the corrected value.
    connect(Waveguide_Radius, &TUnitLineEdit::valueChanged, this, &Page_Waveguide::_update_Cutoff_Frequency);
    connect(Waveguide_Radius, &TUnitLineEdit::valueChanged, this, &Page_Waveguide::_update_Frequency_TM11);
    // Once typed, the radius stays the user's: the edited flag itself ends with the focus.
    connect(Waveguide_Radius->lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    Waveguide_Radius->setUnit(kavro::Unit(defaultLengthUnit(), 0));
    guardField(Waveguide_Radius, tr("Waveguide radius"), kavro::OpenEnds::Minimum);
    caution();
}

// Reads the frequencies of the earlier pages again on each visit. The minimum radius is computed
// before the cut-off update, which may set the field to it.
void Page_Waveguide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reportPage();
    Wizard* w = wizard();
    if (!w)
        return;
    m_design = w->designFrequency();
    m_lower = w->lowerFrequency();
    value_Waveguide_Frequency_Min->setText(unitText(w->lowerFrequency()));
    value_Waveguide_Frequency_Max->setText(unitText(w->upperFrequency()));
    _update_Cutoff_Radius();
    // A proposal is made as long as the user has typed no radius, so it follows a changed design
    // frequency. A frequency of 0 would divide by zero and gives no proposal.
    if (!m_typed && !Waveguide_Radius->manuallyEdited() && m_design.value() != 0) {
        // The radius falls as the design frequency rises: 10 GHz gives 0.0899377 / 6.28319, about
        // 0.01431 m.
        m_proposed = 899377374.0 / m_design.value() / kTwoPi;
        // Blocked so that the slots do not run from the write; both are called by hand below.
        const QSignalBlocker block(Waveguide_Radius);
        Waveguide_Radius->setDisplayValueInBaseUnit(m_proposed);
    }
    _update_Cutoff_Frequency(0);
    _update_Frequency_TM11(0);
}

// Computes the smallest radius whose TE11 cut-off does not exceed the lower band limit, in the
// unit the radius field now shows. For 13.5 GHz it is about 6.507 mm.
void Page_Waveguide::_update_Cutoff_Radius()
{
    const QSignalBlocker blockRadius(Waveguide_Radius), blockTM(value_Waveguide_Frequency_TM11);
    m_minimumRadius = kavro::Unit(Waveguide_Radius->currentUnit(), 0);
    // A lower band limit of 0 gives the largest radius the value accepts.
    m_minimumRadius.setValue(m_lower.value() == 0 ? kavro::kRealMax : kTE11 / (m_lower.value() * kTwoPi));
    m_minimumKnown = true;
    value_Waveguide_Radius_Min->setText(unitText(m_minimumRadius));
    caution();
}

void Page_Waveguide::_update_Cutoff_Frequency(double)
{
    const double r = Waveguide_Radius->unit().value();
    // An empty radius would divide by zero, so the last figures stay.
    if (r == 0)
        return;
    // Copying the lower limit first gives the cut-off its unit for display; the value is then
    // replaced.
    m_te11 = m_lower;
    m_te11.setValue(kTE11 / (r * kTwoPi));
    {
        // The radius may be rewritten here, and without the block that write would start this
        // method again.
        const QSignalBlocker blockRadius(Waveguide_Radius), blockTM(value_Waveguide_Frequency_TM11);
        // No radius carries TE11 at 0 Hz: the caution line says so, and the radius stays as it is
        // rather than growing to the largest length a field holds.
        if (m_lower.value() > 0 && m_te11.value() > m_lower.value()) {
            Waveguide_Radius->setDisplayValueInBaseUnit(m_minimumRadius.value());
            // The radius is corrected in any case, but the user is told only if the two
            // frequencies differ as text. A mere rounding difference raises no message.
            if (m_lower.toStringWithDigits(0, false) != m_te11.toStringWithDigits(0, false))
                zoral::values::showUserMessage(zoral::values::MessageKind::Information, tr("Waveguide radius warning"),
                                               "The waveguide radius entered does not\nallow TE11 to propagate at the "
                                               "lowest\nfrequency. The radius will be changed\nto the minimum radius "
                                               "permissible.");
            // Computed again from the field, so the label matches the radius now in use.
            m_te11.setValue(kTE11 / (Waveguide_Radius->unit().value() * kTwoPi));
        }
        m_te11Known = true;
        value_Waveguide_Frequency_Cutoff->setText(unitText(m_te11));
        setOutputRadius(Waveguide_Radius->unit());
    }
    // Run after the output radius is stored, because the caution line compares it with the
    // minimum. It also brings the minimum into the field's present unit.
    _update_Cutoff_Radius();
}

// Computes the TM11 cut-off in the unit of the lower band limit. A radius of 10 mm gives about
// 18.28 GHz. A radius of 0 keeps the last figure, but the caution line is refreshed either way.
void Page_Waveguide::_update_Frequency_TM11(double)
{
    {
        const QSignalBlocker blockRadius(Waveguide_Radius), blockTM(value_Waveguide_Frequency_TM11);
        const double r = Waveguide_Radius->unit().value();
        if (r != 0) {
            m_tm11 = m_lower;
            m_tm11.setValue(m_x11 * kLight / (r * kTwoPi));
            m_tm11Known = true;
            value_Waveguide_Frequency_TM11->setText(unitText(m_tm11));
        }
    }
    caution();
}

// Shows one message at most, with the TE11 case first. Until both the minimum radius and the TM11
// cut-off are known it stays at "None", as it does in the constructor.
void Page_Waveguide::caution()
{
    QString colour = "black", text = tr("None");
    Wizard* w = wizard();
    if (m_minimumKnown && m_tm11Known && w) {
        // A lower band limit of 0 sets the minimum to the largest value, so this case then applies
        // to any smaller radius.
        if (m_minimumRadius.value() > outputRadius().value()) {
            colour = "red";
            text = tr("TE11 cannot propagate within the waveguide at the lowest frequency.");
        } else if (m_tm11.value() < w->upperFrequency().value()) {
            colour = "red";
            text = tr("TM11 can propagate at the frequencies inside the frequency band.");
        }
    }
    label_Caution->setText(QString("<font color=\"%1\">%2</font>").arg(colour, text));
}

}  // namespace zoral::wizard
