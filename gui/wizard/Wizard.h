// Wizard.h — the modal "Horn Wizard": ten pages along a fixed page graph, Previous and Next, the
// illustration (an SVG picture or the profile plot) and the description of the current page, and at
// Finish the combined horn section "wizard_horn_sections" holding the sections of the chosen path.
#pragma once
#include "GeneratedObject.h"
#include "KavroValues.h"

#include <QDialog>
#include <QStackedWidget>
#include <QSvgWidget>

#include <functional>

#include <qwt_scale_draw.h>

class QLabel;
class QPushButton;
class QTextBrowser;
class QFrame;
class QwtPlot;
class QwtPlotCurve;
namespace zoral::widgets {
class RefusalLine;
}  // namespace zoral::widgets

namespace zoral::wizard {

class TPageBase;
class TPageGeometry;
class Page_Frequency;
class Page_Taper;
class Page_Waveguide;
class Page_HornType;
class Page_Corrugated;
class Page_Corrugated_Dual;
class Page_Smooth;
class Page_Transition;
class Page_ModeConverter;
class Page_Summary;

// An SVG picture that keeps a margin inside its parent on every resize.
class TSvgWidget : public QSvgWidget {
    Q_OBJECT
public:
    explicit TSvgWidget(QWidget* parent);
    void setMargin(int margin) { m_margin = margin; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_margin = 6;
};

// Scale labels of lengths held in metres, shown in a display unit; optionally only at the ends.
class LengthScaleDraw : public QwtScaleDraw {
public:
    LengthScaleDraw(const QString& unit, double rotation, bool endsOnly);
    QwtText label(double value) const override;

private:
    QString m_unit;
    bool m_endsOnly;
};

class Wizard : public QDialog {
    Q_OBJECT
public:
    // The yes/no question of quitting (a warning box, default No); replaceable so that tests answer.
    using Question = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    static Question setQuestionHandler(Question handler);

    Wizard(QWidget* parent, Qt::WindowFlags flags);
    ~Wizard() override;

    zoral::link::ClassBasePtr hornSections() const { return m_hornSections; }
    // Finish hands the design frequency to the project here before the sections are built, so that
    // what the project sizes later (new sections, steps) is for the wizard's band.
    void setDesignFrequencyTarget(std::function<void(const zoral::kavro::Unit&)> target)
    {
        m_designFrequencyTarget = std::move(target);
    }
    zoral::kavro::Unit lowerFrequency() const;
    zoral::kavro::Unit upperFrequency() const;
    zoral::kavro::Unit designFrequency() const;
    zoral::kavro::Unit outputFrequency() const;
    zoral::kavro::Unit apertureRadius() const { return m_apertureRadius; }
    void setApertureRadius(const zoral::kavro::Unit& radius) { m_apertureRadius = radius; }

    // Looking back along a page's history (the page before, and so on to the first page).
    zoral::kavro::Unit previousOutputRadius(TPageBase* page) const;
    zoral::kavro::Unit previousAngle(TPageBase* page) const;
    zoral::kavro::Unit accumulatedLength(TPageBase* page) const;

    TPageBase* currentPage() const;
    QPushButton* nextButton() const { return m_next; }
    QPushButton* previousButton() const { return m_previous; }
    QLabel* titleLabel() const { return m_title; }
    // Says why the last entry in a field of the current page was not taken, with the field's
    // limits; hidden while there is none.
    widgets::RefusalLine* refusalLabel() const { return m_refusal; }
    QTextBrowser* descriptionBrowser() const { return m_description; }
    QWidget* plot() const;  // the profile plot (a QwtPlot)
    QSvgWidget* svgView() const { return m_svg; }
    // The pages, by class, for callers that drive the wizard (the tests, the main window).
    template <class T>
    T* page() const
    {
        return m_stack->findChild<T*>(QString(), Qt::FindDirectChildrenOnly);
    }

public slots:
    void on_button_Previous_clicked();
    void on_button_Cancel_clicked();
    void on_button_Next_clicked();
    void on_Title_Changed(const QString& title);
    void on_Illustration_Changed(const QString& file);
    void on_Illustration_Changed(double* z, double* r, int n);
    void on_Description_Changed(const QString& html);
    void on_PagePosition_Changed(int position);
    void on_Update_Illustrations();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void buildIllustration();
    void showPage(TPageBase* page, bool forward);
    // Grows the dialog to what the current page needs now (a framed section page adds its rows when
    // it is shown), so that no part of the page or the button row lies beyond the dialog's edge.
    void fitCurrentPage();
    void updateButtons(int position);
    void buildHornSections(TPageBase* from);
    void showRefusal(const QString& text);
    // True when a field of the current page holds or just had an entry it refused.
    bool pageRefusedAnEntry() const;
    void askToQuit();
    zoral::kavro::Unit lookBack(TPageBase* page, bool angle) const;

    bool m_closeAllowed = false;
    bool m_finishState = false;
    bool m_asking = false;
    zoral::link::ClassBasePtr m_hornSections;
    std::function<void(const zoral::kavro::Unit&)> m_designFrequencyTarget;
    zoral::kavro::Unit m_apertureRadius{"m", 0};
    QString m_titleText = "Wizard", m_nextText, m_finishText;

    QLabel* m_title = nullptr;
    widgets::RefusalLine* m_refusal = nullptr;
    QFrame* m_graphics = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTextBrowser* m_description = nullptr;
    QPushButton *m_cancel = nullptr, *m_previous = nullptr, *m_next = nullptr;
    TSvgWidget* m_svg = nullptr;
    QwtPlot* m_plot = nullptr;
    QwtPlotCurve* m_curve = nullptr;

    Page_Frequency* m_frequency = nullptr;
    TPageBase* m_current = nullptr;
};

}  // namespace zoral::wizard
