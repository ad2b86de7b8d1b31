// SubPages.cpp — the eight profile sub-pages as one table-driven class.
#include "SubPages.h"

#include "FieldGuard.h"
#include "GeometryFactory.h"
#include "WholeEntrySpinBoxes.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::geometry;

namespace zoral::wizard {

namespace {
// One row for each Kind, used as an index by the constructor. The keys must agree with the spin
// boxes the constructor makes: it reads a key only if the matching box exists, so a kind with a
// box needs a key other than -1.
struct KindSpec {
    const char* title;
    const char* form;
    const char* objectName;
    const char* type;
    const char* description;
    int firstKey;   // parameter key of the first spin box, -1 for none
    int secondKey;  // parameter key of the second spin box, -1 for none
};

// In the order of ProfileSubPage::Kind.
const KindSpec kKinds[] = {
    {"Asymmetric Sine-Square", "SubPage_ASineSquareClass", "wiz_module_ass", "asymmetric_sine_squared_profile",
     ":/html/Resources/subpage_asinesquare.html", 0, -1},
    {"Exponential", "SubPage_ExponentialClass", "wiz_module_exp", "exponential_profile",
     ":/html/Resources/subpage_exponential.html", -1, -1},
    {"Hyperbolic", "SubPage_HyperbolicClass", "wiz_module_hyp", "hyperbolic_profile",
     ":/html/Resources/subpage_hyperbolic.html", -1, -1},
    {"Linear", "SubPage_LinearClass", "wiz_module_lin", "linear_profile", ":/html/Resources/subpage_linear.html", -1,
     -1},
    {"Polynomial", "SubPage_PolynomialClass", "wiz_module_pol", "polynomial_profile",
     ":/html/Resources/subpage_polynomial.html", 1, -1},
    {"Sinusoid", "SubPage_SinusoidClass", "wiz_module_sin", "sinusoidal_profile",
     ":/html/Resources/subpage_sinusoid.html", 2, 3},
    {"Tangential", "SubPage_TangentialClass", "wiz_module_tan", "tangential_profile",
     ":/html/Resources/subpage_tangential.html", 2, 3},
    {"Simple Polynomial", "SubPage_XPClass", "wiz_module_simpol", "simple_polynomial_profile",
     ":/html/Resources/subpage_xp.html", 1, 3},
};

QDoubleSpinBox* spinBox(QWidget* parent, const char* name, double min, double max, double step, double value)
{
    auto* s = new zoral::widgets::WholeEntryDoubleSpinBox(parent);
    s->setObjectName(name);
    // Comes before the range and the value because QDoubleSpinBox rounds both to the decimals in
    // force when they are set.
    s->setDecimals(3);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(96);
    return l;
}
}  // namespace

ProfileSubPage::ProfileSubPage(Kind kind, TPageGeometry* host) : TPageProfile(host), m_kind(kind), m_host(host)
{
    const KindSpec& spec = kKinds[kind];
    setObjectName(spec.form);
    resize(400, 300);
    setWindowTitle(tr(spec.title));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Holds row by reference, so each call moves on to the next line of the grid. Only spin boxes
    // get a FieldGuard; labels pass through the cast as null.
    auto addRow = [&](const QString& text, QWidget* w) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(w, row++, 1);
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(w))
            new widgets::FieldGuard(spin, text);
    };
    // Kinds other than the first two fall through to "Linear", but the prefix is used only by the
    // three kinds that show radii.
    const char* radiusPrefix = kind == Exponential ? "Exponential" : kind == Hyperbolic ? "Hyperbolic" : "Linear";
    switch (kind) {
    case ASineSquare: {
        // The lower bound of 0 keeps q + 1 at 1 or more, which update_Page divides by.
        firstParameter = spinBox(this, "doubleSpinBox_Ratio", 0, 1e15, 0.05, 1);
        addRow(tr("Ratio of subsections (L2/L1)"), firstParameter);
        auto* line = new QFrame(this);
        line->setObjectName("line");
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        grid->addWidget(line, row++, 0, 1, 2);
        firstValue = valueLabel(this, "value_Subsection_L1");
        addRow(tr("Subsection (start section) length L1"), firstValue);
        secondValue = valueLabel(this, "value_Subsection_L2");
        addRow(tr("Subsection (end section) length L2"), secondValue);
        break;
    }
    case Exponential:
    case Hyperbolic:
    case Linear:
        // The temporary string behind qPrintable lives until the end of this full expression, long
        // enough for valueLabel to use the name.
        firstValue = valueLabel(this, qPrintable(QString("value_%1_Radius_Start").arg(radiusPrefix)));
        addRow(tr("Profile start radius"), firstValue);
        secondValue = valueLabel(this, qPrintable(QString("value_%1_Radius_Exit").arg(radiusPrefix)));
        addRow(tr("Profile exit radius"), secondValue);
        break;
    case Polynomial:
        firstParameter = spinBox(this, "doubleSpinBox_Coefficient", 0.5, 5, 0.5, 2);
        addRow(tr("Polynomium degree"), firstParameter);
        break;
    case Sinusoid:
    case Tangential:
    case XP:
        firstParameter = spinBox(this, "doubleSpinBox_Power", 0.5, 5, 0.5, 2);
        addRow(kind == Sinusoid     ? tr("Power of the sine function")
               : kind == Tangential ? tr("Power of the tangent function")
                                    : tr("Degree of the polynomial"),
               firstParameter);
        secondParameter = spinBox(this, "doubleSpinBox_Constant", 0, 1, 0.05, 1);
        addRow(tr("Profile constant"), secondParameter);
        break;
    }
    grid->setRowStretch(row, 1);

    // The host's geometry is copied first because the profile object below is created from these
    // values.
    setInputRadius(host->inputRadius());
    setOutputRadius(host->outputRadius());
    setLength(host->length());
    GeometryFactory::ProfileParameters parameters;
    // Kinds without a spin box have key -1 and must not write an entry, hence the test of the box
    // itself.
    if (firstParameter)
        parameters[spec.firstKey] = firstParameter->value();
    if (secondParameter)
        parameters[spec.secondKey] = secondParameter->value();
    m_object = GeometryFactory::createProfileObject(spec.objectName, spec.type, parameters, inputRadius(),
                                                    outputRadius(), length());
    // If no object was created, m_profile stays empty. The page can still be shown, but
    // update_Page then stops after the labels and sampleProfile does nothing.
    if (m_object)
        m_profile = GeometryFactory::createProfile(m_object);
    // Sized once here; sampleProfile writes by index and relies on both arrays having m_pointCount
    // elements.
    m_z.assign(static_cast<std::size_t>(m_pointCount), 0.0);
    m_r.assign(static_cast<std::size_t>(m_pointCount), 0.0);
    descriptionFile = spec.description;

    // Connected last, so the starting values cannot call a slot before the profile exists. The
    // length ratio has its own slot because it changes the two length labels as well as the curve.
    if (kind == ASineSquare)
        connect(firstParameter, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &ProfileSubPage::_update_Length_Ratio);
    else if (firstParameter)
        connect(firstParameter, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &ProfileSubPage::_update_Exponent);
    if (secondParameter)
        connect(secondParameter, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &ProfileSubPage::_update_Weight);
}

ProfileSubPage::~ProfileSubPage() = default;

void ProfileSubPage::showEvent(QShowEvent* event)
{
    // The host's radii and length may have changed while this sub-page was hidden, so they are
    // fetched again on each showing.
    QWidget::showEvent(event);
    update_Page();
}

// Updates first, so the host's present geometry has been passed on even if this sub-page was never
// shown. The result is null when the constructor could not create the object.
zoral::link::ClassBasePtr ProfileSubPage::profile()
{
    update_Page();
    return m_object;
}

void ProfileSubPage::setShapeParameter(double x)
{
    // The cast gives null both for an empty m_profile and for a profile of another class; either
    // way the value is ignored.
    auto* analytic = dynamic_cast<AnalyticProfile*>(m_profile.get());
    if (!analytic)
        return;
    if (m_kind == ASineSquare)
        analytic->setLengthRatio(x);
    else
        analytic->setExponent(x);
}

// Brings everything in line with the host in a fixed order: geometry, labels, profile, and
// sampling last, so the curve is computed only once all parameters are in place.
void ProfileSubPage::update_Page()
{
    TPageGeometry* host = m_host;
    setInputRadius(host->inputRadius());
    setOutputRadius(host->outputRadius());
    setLength(host->length());
    if (m_kind == ASineSquare) {
        const double q = firstParameter->value(), L = length().value();
        // Splits L so that l1 + l2 = L and l2 / l1 = q. With L = 60 mm and q = 2 this gives 20 mm
        // and 40 mm; with q = 0 the first part takes the whole length.
        const double l1 = L / (q + 1), l2 = q * l1;
        kavro::Unit shown = length();
        shown.setValue(l1);
        firstValue->setText(unitText(shown));
        shown.setValue(l2);
        secondValue->setText(unitText(shown));
    } else if (firstValue) {
        // The constructor creates firstValue and secondValue together, so testing the first is
        // enough for both.
        firstValue->setText(unitText(inputRadius()));
        secondValue->setText(unitText(outputRadius()));
    }
    if (!m_profile)
        return;
    m_profile->setProfileLength(length());
    m_profile->setInputRadius(inputRadius());
    m_profile->setOutputRadius(outputRadius());
    if (firstParameter)
        setShapeParameter(firstParameter->value());
    // Only the sinusoid, tangential and simple polynomial kinds have this box; for the others the
    // weight is left alone.
    if (secondParameter)
        if (auto* analytic = dynamic_cast<AnalyticProfile*>(m_profile.get()))
            analytic->setWeight(secondParameter->value());
    sampleProfile();
}

void ProfileSubPage::sampleProfile()
{
    if (!m_profile)
        return;
    const int n = m_pointCount;
    // n points enclose n - 1 intervals: 101 points over 50 mm lie 0.5 mm apart. The point count
    // must therefore be at least 2.
    const double step = length().value() / (n - 1);
    double z = 0;
    // A copy of the length, so each position passed to radiusAt has the same unit as the length;
    // only its value changes in the loop.
    kavro::Unit u = length();
    for (int i = 0; i < n; ++i) {
        m_z[static_cast<std::size_t>(i)] = z;
        u.setValue(z);
        m_r[static_cast<std::size_t>(i)] = m_profile->radiusAt(u);
        z += step;
    }
    // Sent after both arrays are filled, so a receiver never finds new positions beside old radii.
    emit profileHasChanged();
}

// Needs the full update, since L1 and L2 on the page depend on the ratio.
void ProfileSubPage::_update_Length_Ratio(double) { update_Page(); }

// No label depends on the exponent, so the profile keeps the geometry of the last update_Page and
// only the curve is computed again.
void ProfileSubPage::_update_Exponent(double x)
{
    setShapeParameter(x);
    sampleProfile();
}

void ProfileSubPage::_update_Weight(double x)
{
    // The cast also covers an empty m_profile, for which sampleProfile returns without a signal.
    if (auto* analytic = dynamic_cast<AnalyticProfile*>(m_profile.get()))
        analytic->setWeight(x);
    sampleProfile();
}

}  // namespace zoral::wizard
