// Wizard.cpp — the wizard dialog: form, illustration, page graph, moves, Finish and quitting.
#include "Wizard.h"

#include "FieldGuard.h"
#include "GeometryFactory.h"
#include "MirrorAccess.h"
#include "Pages.h"
#include "Sequences.h"
#include "UserMessage.h"
#include "ValueLineEdits.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

using namespace zoral::values;
using namespace zoral::geometry;

// Resources of a static library are registered by hand, outside any namespace.
static void initWizardResources() { Q_INIT_RESOURCE(wizard); }

namespace zoral::wizard {

// The picture copies its parent's size limits and policy and then watches the parent's events,
// because it fits itself to the parent in eventFilter. With a null parent there is nothing to copy
// or watch, and the picture stays a plain QSvgWidget.
TSvgWidget::TSvgWidget(QWidget* parent) : QSvgWidget(parent)
{
    if (parent) {
        setMinimumSize(parent->minimumSize());
        setMaximumSize(parent->maximumSize());
        setSizePolicy(parent->sizePolicy());
        parent->installEventFilter(this);
    }
}

bool TSvgWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only a resize of the parent moves the picture. With a margin of 9, a parent of 300 x 200
    // gives a picture at (9, 9) of 282 x 182. The event goes on to the base class afterwards, so
    // the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect().adjusted(m_margin, m_margin, -m_margin, -m_margin));
    return QSvgWidget::eventFilter(watched, event);
}

LengthScaleDraw::LengthScaleDraw(const QString& unit, double rotation, bool endsOnly)
    : m_unit(unit), m_endsOnly(endsOnly)
{
    kavro::Unit(unit, 0);  // a unit outside the catalogue is refused here (BadUnitError)
    setLabelRotation(rotation);
}

QwtText LengthScaleDraw::label(double value) const
{
    // With m_endsOnly set, a tick strictly between the two bounds gets an empty text. On a scale
    // from 0 to 0.2 with ticks every 0.05, only 0 and 0.2 are labelled, since both comparisons are
    // strict.
    const QwtScaleDiv& div = scaleDiv();
    if (m_endsOnly && value > div.lowerBound() && value < div.upperBound())
        return QwtText();
    kavro::Unit v(m_unit, 0);
    v.setValue(value);
    return QwtText(v.toStringWithDigits(0, false));
}

namespace {
// The handler is a function-local static returned by reference, so setQuestionHandler can replace
// it in place. One handler serves every Wizard in the process, not just the dialog that is open.
Wizard::Question& question()
{
    static Wizard::Question handler = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return handler;
}
}  // namespace

// Returns the handler it replaces, so a caller can put it back later. The new handler must be
// callable: askToQuit calls it without a check, and an empty std::function throws when called.
Wizard::Question Wizard::setQuestionHandler(Question handler)
{
    Question previous = question();
    question() = std::move(handler);
    return previous;
}

Wizard::Wizard(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // The resources must be registered before the form and the illustration are built, since both
    // load icons and pictures by ":/" paths.
    initWizardResources();
    buildForm();
    buildIllustration();

    m_frequency = new Page_Frequency(this);
    // Position 0 marks the start of the path. lookBack, accumulatedLength and buildHornSections
    // stop there, and updateButtons disables Previous for it. Position 2, given to the summary
    // page below, turns Next into Finish.
    m_frequency->setPagePosition(0);
    auto* taper = new Page_Taper(this);
    auto* waveguide = new Page_Waveguide(this);
    auto* hornType = new Page_HornType(this);
    auto* corrugated = new Page_Corrugated(this, false);
    auto* dual = new Page_Corrugated_Dual(this);
    auto* smooth = new Page_Smooth(this);
    auto* transition = new Page_Transition(this);
    auto* modeConverter = new Page_ModeConverter(this);
    auto* summary = new Page_Summary(this);
    summary->setPagePosition(2);

    // Each entry pairs a page with the pages that may follow it. The graph has no cycles, and
    // every route ends at the summary page, for example frequency, waveguide, horn type, taper,
    // smooth, corrugated, summary.
    const QList<QPair<TPageBase*, QList<TPageBase*>>> graph = {
        {m_frequency, {waveguide}},
        {waveguide, {hornType}},
        {hornType, {taper}},
        {taper, {modeConverter, smooth, transition}},
        {transition, {modeConverter, dual}},
        {modeConverter, {summary, corrugated}},
        {corrugated, {summary}},
        {dual, {summary}},
        {smooth, {corrugated, dual, summary}},
        {summary, {}},
    };
    for (const auto& [page, next] : graph) {
        // Each history starts with the page itself, so it is not empty, and a last entry equal to
        // the page means that nothing comes before it. pageBefore and the walks back rely on this
        // seed, and Previous takes an entry off only while there is more than one.
        page->history = {page};
        page->setNextPages(next);
        // Adding a page makes it a direct child of the stack. page<T>() searches direct children
        // only, and the search for field guards below also starts at the stack, so both need this
        // step first.
        m_stack->addWidget(page);
    }
    m_previous->setEnabled(false);

    m_closeAllowed = false;
    // The dialog filters its own events, so that eventFilter sees Escape, Close and Hide before
    // QDialog acts on them.
    installEventFilter(this);
    m_finishState = false;
    // The button's own text is kept, because updateButtons has to restore it when the user goes
    // back from a page that showed Finish.
    m_nextText = m_next->text();
    m_finishText = tr("&Finish");

    // Every page's fields take only what the horn's sections take; a refused entry is told here.
    for (widgets::FieldGuard* guard : m_stack->findChildren<widgets::FieldGuard*>()) {
        connect(guard, &widgets::FieldGuard::refused, this, &Wizard::showRefusal);
        connect(guard, &widgets::FieldGuard::taken, this, [this] { showRefusal({}); });
    }

    // This one object lasts as long as the wizard. buildHornSections refills its list instead of
    // making a new object, so a pointer taken from hornSections() keeps showing the current
    // result.
    m_hornSections = GeometryFactory::createAnalysisObject("combined_horn_section", "wizard_horn_sections");
    showPage(m_frequency, true);
}

Wizard::~Wizard() = default;

void Wizard::buildForm()
{
    setObjectName("wizardClass");
    resize(750, 450);
    setWindowTitle(tr("Horn Wizard"));
    // The grid has two columns: title (row 0) and pages (rows 1 and 2) on the left, illustration
    // (rows 0 and 1) and description (row 2) on the right. The refusal line and the buttons span
    // both columns in rows 3 and 4.
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);

    m_title = new QLabel(this);
    m_title->setObjectName("label_StepTitle");
    m_title->setMaximumHeight(32);
    QFont bold = m_title->font();
    bold.setPointSize(12);
    bold.setWeight(75);
    m_title->setFont(bold);
    m_title->setFrameShape(QFrame::Box);
    grid->addWidget(m_title, 0, 0, 1, 1);

    m_graphics = new QFrame(this);
    m_graphics->setObjectName("frame_Graphics");
    m_graphics->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_graphics->setMinimumSize(16, 128);
    m_graphics->setFrameShape(QFrame::StyledPanel);
    m_graphics->setFrameShadow(QFrame::Plain);
    grid->addWidget(m_graphics, 0, 1, 2, 1);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("stackedWidget_Step");
    m_stack->setFrameShape(QFrame::Box);
    // An empty page is added first and so becomes the stack's current one. Nothing else is shown
    // until showPage selects a real page.
    auto* empty = new QWidget(m_stack);
    empty->setObjectName("page_empty");
    m_stack->addWidget(empty);
    grid->addWidget(m_stack, 1, 0, 2, 1);

    m_description = new QTextBrowser(this);
    m_description->setObjectName("textBrowser_Step");
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont small = m_description->font();
    small.setPointSize(10);
    m_description->setFont(small);
    grid->addWidget(m_description, 2, 1, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName("hboxLayout");
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName("button_Cancel");
    m_cancel->setIcon(QIcon(":/icons/Resources/wizard-cancel.png"));
    m_previous = new QPushButton(tr("Previous"), this);
    m_previous->setObjectName("button_Previous");
    m_previous->setIcon(QIcon(":/icons/Resources/wizard-previous.png"));
    m_next = new QPushButton(tr("&Next"), this);
    m_next->setObjectName("button_Next");
    m_next->setIcon(QIcon(":/icons/Resources/wizard-next.png"));
    // The reversed direction puts the icon to the right of the text.
    m_next->setLayoutDirection(Qt::RightToLeft);
    // As the default button, Next is also pressed by Enter in a field, so the key that ends an
    // entry can arrive here as a click.
    m_next->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addItem(new QSpacerItem(341, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    m_refusal = new widgets::RefusalLine(this, 3, "label_Refusal");
    m_refusal->setStyleSheet("color: red");
    grid->addWidget(m_refusal, 3, 0, 1, 2);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // The clicks are connected by hand. The object and slot names also fit Qt's automatic naming
    // pattern, so calling connectSlotsByName as well would run each slot twice per click.
    connect(m_cancel, &QPushButton::clicked, this, &Wizard::on_button_Cancel_clicked);
    connect(m_previous, &QPushButton::clicked, this, &Wizard::on_button_Previous_clicked);
    connect(m_next, &QPushButton::clicked, this, &Wizard::on_button_Next_clicked);
}

void Wizard::buildIllustration()
{
    auto* layout = new QGridLayout(m_graphics);
    layout->setObjectName("graphicLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    m_svg = new TSvgWidget(m_graphics);
    m_svg->setMargin(9);
    m_svg->load(QString(":/wizard/Resources/blank.svg"));
    // Picture and plot share one grid cell. The two illustration slots show one and hide the
    // other; the plot starts hidden.
    layout->addWidget(m_svg, 0, 0);

    m_plot = new QwtPlot(m_graphics);
    // Replotting is off while the items and axes are set up and is switched on again at the end,
    // so the plot is not redrawn for each setting.
    m_plot->setAutoReplot(false);
    m_plot->setCanvasBackground(QBrush(QColor(225, 225, 225)));
    m_plot->setContentsMargins(6, 6, 6, 6);
    m_curve = new QwtPlotCurve;
    m_curve->setPen(QPen(Qt::black, 1));
    // Attaching hands the curve to the plot, which deletes it; m_curve is only a borrowed pointer.
    // The grid, scale engines and scale draws pass to the plot in the same way.
    m_curve->attach(m_plot);
    auto* grid = new QwtPlotGrid;
    grid->enableXMin(true);
    grid->enableYMin(true);
    grid->setMajorPen(QPen(Qt::gray, 0, Qt::DashLine));
    grid->setMinorPen(QPen(Qt::lightGray, 0, Qt::DotLine));
    grid->attach(m_plot);
    m_plot->setAxisTitle(QwtPlot::xBottom, tr("Length"));
    m_plot->setAxisTitle(QwtPlot::yLeft, tr("Radius"));
    m_plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine);
    m_plot->setAxisScaleEngine(QwtPlot::yLeft, new QwtLinearScaleEngine);
    m_plot->setAxisScaleDraw(QwtPlot::yLeft, new LengthScaleDraw(defaultLengthUnit(), 0, false));
    m_plot->setAxisScaleDraw(QwtPlot::xBottom, new LengthScaleDraw(defaultLengthUnit(), 0, true));
    m_plot->setAutoReplot(true);
    layout->addWidget(m_plot, 0, 0);
    m_plot->hide();
}

// These four read the fields of the frequency page at each call, so they follow later edits.
// m_frequency is null until that page's constructor returns, so that constructor must not call
// them.
kavro::Unit Wizard::lowerFrequency() const { return m_frequency->frequency_minimum->unit(); }
kavro::Unit Wizard::upperFrequency() const { return m_frequency->frequency_maximum->unit(); }
kavro::Unit Wizard::designFrequency() const { return m_frequency->frequency_center->unit(); }
kavro::Unit Wizard::outputFrequency() const { return m_frequency->frequency_output->unit(); }

TPageBase* Wizard::currentPage() const { return m_current; }

namespace {
TPageBase* pageBefore(TPageBase* x) { return x->history.isEmpty() ? x : x->history.last(); }
}  // namespace

// Walks back from p and returns the angle or output radius of the nearest earlier geometry page
// that has it set. If none has, the result is the value of the last geometry page met, set or not,
// and a default Unit if there was no geometry page.
kavro::Unit Wizard::lookBack(TPageBase* p, bool angle) const
{
    kavro::Unit result;
    bool found = false;
    TPageBase* last = nullptr;
    TPageBase* x = p;
    // The bound ends the walk when a history's last entry is the page itself, because x then no
    // longer moves.
    for (int guard = 0; guard < 1000; ++guard) {
        if (auto* b = qobject_cast<TPageGeometry*>(pageBefore(x))) {
            result = angle ? b->angle() : b->outputRadius();
            found = angle ? b->angleSet() : b->outputRadiusSet();
            last = b;
        }
        if (!x->history.isEmpty())
            x = x->history.last();
        // The page x has just moved to was already read in this pass as pageBefore, so stopping at
        // position 0 skips no value. last equals p when p has only itself in its history; a
        // geometry page then gets its own value.
        if (last == p || found || x->pagePosition() == 0)
            break;
    }
    return result;
}

kavro::Unit Wizard::previousOutputRadius(TPageBase* page) const { return lookBack(page, false); }
kavro::Unit Wizard::previousAngle(TPageBase* page) const { return lookBack(page, true); }

// Adds up the set lengths of the geometry pages before p; p's own length is left out. With earlier
// pages of 40 mm and 25 mm the result is 65 mm, and a page without a set length adds nothing.
kavro::Unit Wizard::accumulatedLength(TPageBase* p) const
{
    kavro::Unit result("mm", 0);
    TPageBase* x = p;
    for (int guard = 0; guard < 1000; ++guard) {
        TPageBase* before = pageBefore(x);
        if (auto* b = qobject_cast<TPageGeometry*>(before)) {
            if (b == p)
                break;
            // The values are added without a conversion here, so the sum relies on value() having
            // the same unit for every page, whatever unit a field displays.
            if (b->lengthSet())
                result.setValue(result.value() + b->length().value());
            x = b;
        } else if (!x->history.isEmpty()) {
            x = x->history.last();
        }
        if (x->pagePosition() == 0)
            break;
    }
    return result;
}

void Wizard::showPage(TPageBase* page, bool forward)
{
    if (m_current) {
        TPageBase* a = m_current;
        // The old page is left while it is still connected, so whatever it sends from leavePage
        // still reaches the dialog. After the disconnects, only the current page can change the
        // title, illustration, description and buttons.
        a->leavePage();
        disconnect(a, &TPageBase::titleHasChanged, this, &Wizard::on_Title_Changed);
        disconnect(a, qOverload<QString>(&TPageBase::illustrationHasChanged), this,
                   qOverload<const QString&>(&Wizard::on_Illustration_Changed));
        disconnect(a, qOverload<double*, double*, int>(&TPageBase::illustrationHasChanged), this,
                   qOverload<double*, double*, int>(&Wizard::on_Illustration_Changed));
        disconnect(a, &TPageBase::descriptionHasChanged, this, &Wizard::on_Description_Changed);
        disconnect(a, &TPageBase::pagePositionHasChanged, this, &Wizard::on_PagePosition_Changed);
        a->leftForward = forward;
    }
    connect(page, &TPageBase::titleHasChanged, this, &Wizard::on_Title_Changed);
    connect(page, qOverload<QString>(&TPageBase::illustrationHasChanged), this,
            qOverload<const QString&>(&Wizard::on_Illustration_Changed));
    connect(page, qOverload<double*, double*, int>(&TPageBase::illustrationHasChanged), this,
            qOverload<double*, double*, int>(&Wizard::on_Illustration_Changed));
    connect(page, &TPageBase::descriptionHasChanged, this, &Wizard::on_Description_Changed);
    connect(page, &TPageBase::pagePositionHasChanged, this, &Wizard::on_PagePosition_Changed);
    // m_current must be set before enterPage, because on_Description_Changed asks it for the text
    // when the page sends an empty description. The connections come first for the same reason:
    // signals sent while entering would otherwise be lost.
    m_current = page;
    showRefusal({});
    page->enterPage();
    m_stack->setCurrentWidget(page);
    fitCurrentPage();
}

void Wizard::fitCurrentPage()
{
    QLayout* grid = layout();
    if (!grid)
        return;
    // The pages' own layout requests are still queued: the minimum they add is known only after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    grid->activate();
    const QSize need = grid->totalMinimumSize();
    // The dialog only grows, and each side is treated separately. If 800 x 430 is needed and the
    // dialog is 750 x 450, it becomes 800 x 450.
    if (width() < need.width() || height() < need.height())
        resize(size().expandedTo(need));
}

void Wizard::updateButtons(int position)
{
    switch (position) {
    case 0:
    case 1:
        // m_finishState decides what the next click on Next does, so it must change together with
        // the button's text and icon.
        m_finishState = false;
        m_previous->setEnabled(position == 1);
        m_next->setText(m_nextText);
        m_next->setIcon(QIcon(":/icons/Resources/wizard-next.png"));
        break;
    case 2:
        m_finishState = true;
        m_previous->setEnabled(true);
        m_next->setText(m_finishText);
        m_next->setIcon(QIcon(":/icons/Resources/wizard-completed.png"));
        break;
    default:
        break;
    }
}

void Wizard::on_PagePosition_Changed(int position)
{
    updateButtons(position);
    fitCurrentPage();  // a page's check box that frames a section page sends its new position
}

void Wizard::showRefusal(const QString& text)
{
    m_refusal->tell(text);
    fitCurrentPage();
}

bool Wizard::pageRefusedAnEntry() const
{
    // Every guard is asked, so that each spends its pending refusal.
    bool refused = false;
    // In the expression below, refused stands last on purpose. In front, the first refusal would
    // cut off the calls on the remaining guards.
    for (widgets::FieldGuard* guard : m_current->findChildren<widgets::FieldGuard*>())
        refused = !guard->confirm() || guard->takePendingRefusal() || refused;
    return refused;
}

void Wizard::on_button_Next_clicked()
{
    if (!m_current)
        return;
    // An entry refused as Next or Finish was pressed is read first; the page stays.
    if (pageRefusedAnEntry())
        return;
    if (const auto* frequency = qobject_cast<Page_Frequency*>(m_current); frequency && frequency->noteJustRaised())
        return;  // the key that finished a moved value stays on the page that says so
    if (m_finishState) {
        if (m_designFrequencyTarget)
            m_designFrequencyTarget(designFrequency());
        buildHornSections(m_current);
        // This must come before accept(), which hides the dialog; otherwise eventFilter would take
        // the Hide event for an attempt to leave and ask the quit question.
        m_closeAllowed = true;
        accept();
        return;
    }
    TPageBase* a = m_current;
    if (TPageBase* n = a->nextPage()) {
        updateButtons(n->pagePosition());
        // The history is extended before the page is shown, so that a look back during enterPage
        // finds the page just left.
        n->pushHistory(a);
        showPage(n, true);
        // The sections are already built on arrival at a finishing page and again at Finish.
        // buildHornSections clears the list first, so nothing is entered twice.
        if (m_finishState)
            buildHornSections(n);
    } else {
        // With no page to follow, the current page stays and the button turns into Finish; a
        // second press then completes the wizard.
        m_finishState = true;
        m_next->setText(m_finishText);
        m_next->setIcon(QIcon(":/icons/Resources/wizard-completed.png"));
        buildHornSections(a);
    }
}

void Wizard::on_button_Previous_clicked()
{
    if (!m_current)
        return;
    TPageBase* a = m_current;
    TPageBase* p = nullptr;
    // Taking the entry off lets the page be reached later by another route. From {summary,
    // smooth}, smooth is taken and {summary} remains. With only the seed left, the page itself is
    // entered again.
    if (a->history.size() > 1)
        p = a->history.takeLast();
    else if (!a->history.isEmpty())
        p = a->history.first();
    if (!p)
        return;
    updateButtons(p->pagePosition());
    m_next->setEnabled(true);
    showPage(p, false);
}

// Walks back from the given page, which is included, and appends the sections in the order of the
// path. For pages visited as A, B, C the walk collects C, B, A, and the last loop runs backwards
// to append A, B, C.
void Wizard::buildHornSections(TPageBase* from)
{
    if (!m_hornSections)
        return;
    auto& sections = zoral::geometry::members::member(m_hornSections, "horn_sections").references;
    sections->clear();
    QList<TPageGeometry*> collected;
    TPageBase* x = from;
    for (int guard = 0; guard < 1000; ++guard) {
        // A geometry page with an empty section type contributes nothing.
        if (auto* g = qobject_cast<TPageGeometry*>(x); g && !g->sectionType().isEmpty())
            collected.append(g);
        if (x->history.isEmpty() || x->history.last() == x)
            break;
        x = x->history.last();
        // The page at position 0 is not collected, as the walk stops on reaching it. This differs
        // from lookBack, which still reads that page.
        if (x->pagePosition() == 0)
            break;
    }
    for (int i = collected.size() - 1; i >= 0; --i)
        collected[i]->appendSections(m_hornSections);
}

void Wizard::askToQuit()
{
    // The message box runs its own event loop, so another Close or Escape can arrive while it is
    // open. The flag keeps that from opening a second question.
    if (m_asking)
        return;
    m_asking = true;
    const bool yes = question()(this, m_titleText, tr("Do you want to quit the wizard?"));
    m_asking = false;
    if (yes) {
        // Closing must be allowed before reject(), whose Hide event would otherwise start the
        // question again.
        m_closeAllowed = true;
        reject();
    }
}

void Wizard::on_button_Cancel_clicked() { askToQuit(); }

bool Wizard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        // Hide and Close are held back only until m_closeAllowed is set, while Escape always asks.
        // An ignored Close event tells Qt to keep the window, and returning true keeps QDialog
        // from handling the event itself.
        const bool leaving = !m_closeAllowed && (event->type() == QEvent::Hide || event->type() == QEvent::Close);
        if (escape || leaving) {
            event->ignore();
            askToQuit();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Wizard::closeEvent(QCloseEvent* event)
{
    if (!m_closeAllowed) {
        event->ignore();
        askToQuit();
        return;
    }
    QDialog::closeEvent(event);
}

void Wizard::on_Title_Changed(const QString& title) { m_title->setText(title); }

void Wizard::on_Illustration_Changed(const QString& file)
{
    if (m_plot->isVisible())
        m_plot->hide();
    if (m_svg->isHidden())
        m_svg->show();
    m_svg->load(file);
}

void Wizard::on_Illustration_Changed(double* z, double* r, int n)
{
    // isHidden() reads the widget's own flag, so this also works before the dialog is on screen,
    // when isVisible() is false for every child.
    if (!m_svg->isHidden())
        m_svg->hide();
    if (m_plot->isHidden())
        m_plot->show();
    // setRawSamples keeps the pointers and copies nothing, so the sender must keep both arrays
    // alive, with n values each, as long as the curve may be drawn. With no samples, the curve
    // keeps its previous points.
    if (n && z && r)
        m_curve->setRawSamples(z, r, n);
    m_plot->replot();
}

void Wizard::on_Description_Changed(const QString& html)
{
    m_description->clear();
    // An empty text means that the page's own description() is shown, inserted as plain text so
    // that any markup characters appear as written.
    if (html.isEmpty()) {
        if (m_current)
            m_description->insertPlainText(m_current->description());
    } else {
        m_description->insertHtml(html);
    }
}

// Redraws whichever illustration is showing, without new data.
void Wizard::on_Update_Illustrations()
{
    if (!m_svg->isHidden())
        m_svg->update();
    if (!m_plot->isHidden())
        m_plot->replot();
}

// Defined here because the conversion to QWidget* needs the full QwtPlot type, which the header
// only declares.
QWidget* Wizard::plot() const { return m_plot; }

}  // namespace zoral::wizard
