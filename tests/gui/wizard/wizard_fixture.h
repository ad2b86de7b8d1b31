// wizard_fixture.h — a horn wizard driven as a user would: shown (so that every page runs its show
// handling), numbers typed into the value fields, Next and Previous pressed, the quit question
// answered by the test.
#pragma once
#include "MirrorAccess.h"
#include "Pages.h"
#include "SubPages.h"
#include "ValueLineEdits.h"
#include "Wizard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace wizard_test {

// A number typed into the field in its shown unit, as a user would finish it, with the ten
// significant digits a field keeps.
inline void type(zoral::widgets::TUnitLineEdit* field, double valueInUnit)
{
    const QString text = QLocale::system().toString(valueInUnit, 'g', 10);
    field->lineEdit()->setText(text);
    emit field->lineEdit()->textEdited(text);
    field->field_EditingFinished();
}

inline double mm(zoral::widgets::TUnitLineEdit* field) { return field->unit().value() * 1000; }
inline double mm(const zoral::kavro::Unit& v) { return v.value() * 1000; }
inline double ghz(const zoral::kavro::Unit& v) { return v.value() / 1e9; }

class WizardDriver {
public:
    WizardDriver() : wizard(std::make_unique<zoral::wizard::Wizard>(nullptr, Qt::WindowFlags())) { wizard->show(); }
    ~WizardDriver()
    {
        // The test ends the run; no question is asked.
        const zoral::wizard::Wizard::Question previous =
            zoral::wizard::Wizard::setQuestionHandler([](QWidget*, const QString&, const QString&) { return true; });
        if (wizard->isVisible())
            wizard->on_button_Cancel_clicked();
        wizard.reset();
        zoral::wizard::Wizard::setQuestionHandler(previous);
    }
    void next() { wizard->nextButton()->click(); }
    void previous() { wizard->previousButton()->click(); }
    template <class T>
    T* page() const
    {
        return wizard->page<T>();
    }
    zoral::wizard::TPageBase* current() const { return wizard->currentPage(); }
    // From the frequency page to the taper page with a horn type: 0, 1 or 2.
    void toTaper(int hornType)
    {
        next();  // waveguide
        next();  // horn type
        zoral::wizard::Page_HornType* h = page<zoral::wizard::Page_HornType>();
        (hornType == 0   ? h->radioButton_Corrugated
         : hornType == 1 ? h->radioButton_Corrugated_Dual
                         : h->radioButton_Smooth)
            ->setChecked(true);
        next();  // taper
    }
    void setBand(double lowerGHz, double upperGHz, double designGHz)
    {
        zoral::wizard::Page_Frequency* f = page<zoral::wizard::Page_Frequency>();
        type(f->frequency_minimum, lowerGHz);
        type(f->frequency_maximum, upperGHz);
        type(f->frequency_center, designGHz);
    }
    std::unique_ptr<zoral::wizard::Wizard> wizard;
};

// The names of the sections the wizard collected, in order, without the counter suffix that twins
// of a repeated name get in the analysis program ("_0001").
inline std::vector<std::string> sectionNames(const zoral::link::ClassBasePtr& hornSections)
{
    std::vector<std::string> names;
    for (const zoral::link::ClassBasePtr& s :
         *zoral::geometry::members::member(hornSections, "horn_sections").references) {
        std::string n = s ? s->name() : std::string("(null)");
        const std::size_t cut = n.size() > 5 ? n.size() - 5 : 0;
        if (cut && n[cut] == '_' && n.find_first_not_of("0123456789", cut + 1) == std::string::npos)
            n.resize(cut);
        names.push_back(n);
    }
    return names;
}

}  // namespace wizard_test
