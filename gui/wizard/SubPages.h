// SubPages.h — the profile sub-pages of the section pages: one per analytic profile type, each owning
// its profile object (made with its twin when the sub-page is made), refreshed from the host page's
// radii and length and its own shape parameters, and sampled for the wizard's profile plot.
#pragma once
#include "PageBases.h"
#include "SectionProfile.h"

class QDoubleSpinBox;
class QLabel;

namespace zoral::wizard {

class ProfileSubPage : public TPageProfile {
    Q_OBJECT
public:
    enum Kind { ASineSquare, Exponential, Hyperbolic, Linear, Polynomial, Sinusoid, Tangential, XP };
    // host: the section page that shows this sub-page (a geometry page).
    ProfileSubPage(Kind kind, TPageGeometry* host);
    ~ProfileSubPage() override;

    Kind kind() const { return m_kind; }
    QString description() override { return TPageBase::description(); }
    zoral::link::ClassBasePtr profile() override;
    void sampleProfile() override;
    zoral::link::ClassBasePtr profileObject() const { return m_object; }

    QDoubleSpinBox* firstParameter = nullptr;   // ratio, degree or power
    QDoubleSpinBox* secondParameter = nullptr;  // the profile constant
    QLabel* firstValue = nullptr;               // L1, or the start radius
    QLabel* secondValue = nullptr;              // L2, or the exit radius

public slots:
    void update_Page() override;
    void _update_Length_Ratio(double);
    void _update_Exponent(double x);
    void _update_Weight(double x);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setShapeParameter(double x);
    Kind m_kind;
    TPageGeometry* m_host;  // the section page; the parent widget is its profile stack
    zoral::link::ClassBasePtr m_object;
    zoral::geometry::SectionProfilePtr m_profile;
};

}  // namespace zoral::wizard
