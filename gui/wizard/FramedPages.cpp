// FramedPages.cpp — the mode converter and transition pages: a check box switches a framed section
// page on or off; the host mirrors its geometry and adds its section only when switched on.
#include "Pages.h"
#include "Wizard.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

using namespace zoral::values;
using namespace zoral::link;

namespace zoral::wizard {

// Builds the host around a section page that the derived class hands in. The framed page's signals
// are relayed through the _Catch_ slots, so whoever follows the host's signals also hears the
// framed page.
TFramedPage::TFramedPage(QWidget* wizard, TSectionPage* framed, const QString& checkText, bool checked, bool angle)
    : TPageGeometry(wizard), m_framed(framed), m_angle(angle)
{
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    m_check = new QCheckBox(checkText, this);
    // Set before the derived constructors connect toggled, so the starting state switches nothing
    // yet; enterPage applies it through frameSwitch.
    m_check->setChecked(checked);
    layout->addWidget(m_check);
    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    m_frame = new QFrame(this);
    auto* grid = new QGridLayout(m_frame);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame, 1);
    // Gives the zero length the default unit and also raises its set flag, which stays up until
    // the page is left with the box off.
    setLength(kavro::Unit(defaultLengthUnit(), 0));

    connect(framed, qOverload<double*, double*, int>(&TPageBase::illustrationHasChanged), this,
            qOverload<double*, double*, int>(&TFramedPage::_Catch_FramedPage_IllustrationHasChanged));
    connect(framed, qOverload<QString>(&TPageBase::illustrationHasChanged), this,
            qOverload<const QString&>(&TFramedPage::_Catch_FramedPage_IllustrationHasChanged));
    connect(framed, &TPageBase::descriptionHasChanged, this, &TFramedPage::_Catch_FramedPage_DescriptionHasChanged);
    // The frame's stand-in until the section page takes its place, as a form designer leaves it.
    auto* placeHolder = new QLabel(tr("Placeholder text label"), m_frame);
    placeHolder->setObjectName("label_PlaceHolder");
    grid->addWidget(placeHolder, 0, 0);
    placeHolder->hide();
    // The layout makes m_frame the parent of the framed page, so disabling the frame disables the
    // page too, and its wizard() has to rely on the pointer kept at construction, not on the
    // parent.
    grid->addWidget(framed, 0, 0);
    framed->pushHistory(this);
    framed->hide();
    if (framed->layout())
        framed->layout()->setContentsMargins(0, 0, 0, 0);
}

void TFramedPage::_Catch_FramedPage_IllustrationHasChanged(double* z, double* r, int n)
{
    emit illustrationHasChanged(z, r, n);
}

void TFramedPage::_Catch_FramedPage_IllustrationHasChanged(const QString& file) { emit illustrationHasChanged(file); }

// Qt also sends show events when a minimised window comes back, so enterPage can run more than
// once in a visit and must bear repeating.
void TFramedPage::showEvent(QShowEvent* event)
{
    enterPage();
    QWidget::showEvent(event);
}

// The setters raise the set flags too, so copying also marks the values as given. m_angle is this
// class's bool, not the base's private unit of that name.
void TFramedPage::copyFramedValues()
{
    setInputRadius(m_framed->inputRadius());
    setOutputRadius(m_framed->outputRadius());
    setLength(m_framed->length());
    if (m_angle)
        setAngle(m_framed->angle());
}

void TFramedPage::enterPage()
{
    emit titleHasChanged(title());
    // The framed page looks back past this host, as if it stood in its place.
    if (m_framed->history.size() > 1)
        m_framed->history.removeLast();
    // The newest entry of the host's history goes last in the framed page's, or the host itself
    // when it has none. The former last entry was removed first, so repeated visits replace it: a
    // list of two stays at two.
    m_framed->history.append(history.isEmpty() ? this : history.last());
    if (m_check->isChecked()) {
        m_framed->show();
        copyFramedValues();
    }
    frameSwitch(m_check->isChecked());
}

// Copies again because the framed page may have been edited, or the box ticked, since entry. With
// the box off only the flags drop; the stored values stay.
void TFramedPage::leavePage()
{
    if (m_check->isChecked())
        copyFramedValues();
    else
        clearSetFlags(m_angle);
}

void TFramedPage::appendSections(const zoral::link::ClassBasePtr& hornSections)
{
    if (m_check->isChecked())
        m_framed->appendSections(hornSections);
}

Page_ModeConverter::Page_ModeConverter(QWidget* wizard)
    : TFramedPage(wizard, new Page_Corrugated(wizard, true), tr("Use a mode converter"), true, true)
{
    setObjectName("Page_ModeConverterClass");
    setWindowTitle(tr("Section with Mode Converter"));
    setWhatsThis(tr("Wizard page assisting in setting up a horn section with mode converter."));
    m_check->setObjectName("checkBox_ModeConverter");
    m_frame->setObjectName("frame_ModeConverter");
    m_sectionType = "single_depth_mode_converter";
    descriptionFile = ":/html/Resources/page_modeconverter.html";
    connect(m_check, &QCheckBox::toggled, this, &Page_ModeConverter::_ModeConverterFrame_Enabled);
}

// The unchecked cast holds because the constructor passes in a Page_Corrugated; the two must
// change together.
Page_Corrugated* Page_ModeConverter::corrugated() const { return static_cast<Page_Corrugated*>(m_framed); }

// The order given to setNextPages matters: entry 0 follows a used converter, entry 1 a skipped
// one. Without that entry the result is null.
TPageBase* Page_ModeConverter::nextPage() { return candidate(m_check->isChecked() ? 0 : 1); }

QString Page_ModeConverter::description() { return m_framed->description(); }

int Page_ModeConverter::pagePosition() const { return m_check->isChecked() ? 2 : 1; }

void Page_ModeConverter::_Catch_FramedPage_DescriptionHasChanged(const QString& html)
{
    emit descriptionHasChanged(html);
}

void Page_ModeConverter::frameSwitch(bool on)
{
    m_frame->setEnabled(on);
    if (on) {
        m_framed->show();
    } else {
        m_framed->hide();
        emit illustrationHasChanged(illustration());
    }
    emit descriptionHasChanged(description());
    emit pagePositionHasChanged(pagePosition());
}

Page_Transition::Page_Transition(QWidget* wizard)
    : TFramedPage(wizard, new Page_Smooth(wizard), tr("Use a smooth transition"), false, false)
{
    setObjectName("Page_TransitionClass");
    setWindowTitle(tr("Transition"));
    setWhatsThis(tr("Wizard page for defining a transition from a waveguide to the horn proper."));
    m_check->setObjectName("checkBox_Transition");
    m_frame->setObjectName("frame_Transition");
    m_sectionType = "smooth_walled_section";
    descriptionFile = ":/html/Resources/page_transition.html";
    connect(m_check, &QCheckBox::toggled, this, &Page_Transition::_TransitionFrame_Enabled);
}

void Page_Transition::_Catch_FramedPage_DescriptionHasChanged(const QString& html)
{
    emit descriptionHasChanged(description() + "<br>" + html);
}

void Page_Transition::frameSwitch(bool on)
{
    m_frame->setEnabled(on);
    if (on) {
        m_framed->show();
        // Calling show() on a visible page does nothing, so hiding it first gives it a fresh show
        // event; repaint() then draws at once instead of waiting for the event loop.
        m_framed->hide();
        m_framed->show();
        m_framed->repaint();
    } else {
        m_framed->hide();
        emit illustrationHasChanged(illustration());
        emit descriptionHasChanged(description());
    }
}

}  // namespace zoral::wizard
