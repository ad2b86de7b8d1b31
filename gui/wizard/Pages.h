// Pages.h — the pages of the horn wizard: frequency band, waveguide, horn type, taper, the section
// pages (single-depth and dual-depth corrugated, smooth), the framed mode converter and transition
// pages, and the summary.
#pragma once
#include "PageBases.h"
#include "SingleDepthEstimation.h"
#include "WholeEntrySpinBoxes.h"

#include <QSet>
#include <QSpinBox>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QVBoxLayout;
namespace zoral::widgets {
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::wizard {

class ProfileSubPage;

class Page_Frequency : public TPageGeometry {
    Q_OBJECT
public:
    explicit Page_Frequency(QWidget* wizard);
    TPageBase* nextPage() override { return firstCandidate(); }

    zoral::widgets::TUnitLineEdit *frequency_minimum, *frequency_maximum, *frequency_center, *frequency_output;
    QComboBox* comboBox_FrequencyBand;
    QCheckBox* checkBox_c_naught;
    QDoubleSpinBox* doubleSpinBox_c_naught;
    QLabel *label_LowerLimitValue, *label_UpperLimitValue, *label_Bandwidth_Value, *label_Frequency_Ratio_Value;
    // Says which typed value the page has moved into its allowed range, and to what; hidden while
    // the last change moved none.
    QLabel* label_FrequencyNote;
    // True while the event that moved a typed value is still being handled: the Return key that
    // finished the edit then also presses the dialog's default button, and the page stays so that
    // its note is seen.
    bool noteJustRaised() const { return m_noteJustRaised; }

public slots:
    void frequency_Band_Changed(int index);
    void frequency_Minimum_Changed(double);
    void frequency_Maximum_Changed(double);
    void frequency_Center_Changed(double);
    void frequency_Multiplier_Automatic(int state);
    void frequency_Multiplier_Changed(double);
    void frequency_Output_Changed(double);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setField(zoral::widgets::TUnitLineEdit* field, double hz);
    // Moves a field to hz because its value lies beyond the bound named by `where` ("below the lower
    // frequency"); a value the user typed is named in the page's note.
    void moveInto(zoral::widgets::TUnitLineEdit* field, const QString& name, const QString& where, double hz);
    // Opens and closes one change of the page: the notes gathered meanwhile are shown at its end.
    void beginChange();
    void endChange();
    void clampCentre();
    void followUp();
    // The band box and its limits show the first band that holds the lower and upper frequency.
    void showBand();
    void showBandLimits(int index);
    void bandwidthLabel();
    void ratioLabel();
    void automaticDesignFrequency();
    void outputUpdate();
    std::vector<std::pair<double, double>> m_bands;
    int m_changeDepth = 0;
    QStringList m_notes;
    bool m_noteJustRaised = false;
    QSet<const zoral::widgets::TUnitLineEdit*> m_typed;  // the lower and upper frequency, once typed
};

class Page_HornType : public TPageBase {
    Q_OBJECT
public:
    explicit Page_HornType(QWidget* wizard);
    TPageBase* nextPage() override;
    QRadioButton *radioButton_Corrugated, *radioButton_Smooth, *radioButton_Corrugated_Dual;

protected:
    void showEvent(QShowEvent* event) override;
};

class Page_Waveguide : public TPageGeometry {
    Q_OBJECT
public:
    explicit Page_Waveguide(QWidget* wizard);
    TPageBase* nextPage() override { return firstCandidate(); }

    zoral::widgets::TUnitLineEdit* Waveguide_Radius;
    QLabel *value_Waveguide_Frequency_Cutoff, *value_Waveguide_Frequency_TM11, *value_Waveguide_Frequency_Min,
        *value_Waveguide_Frequency_Max, *value_Waveguide_Radius_Min, *label_Caution;
    zoral::kavro::Unit cutoffTE11() const { return m_te11; }
    zoral::kavro::Unit cutoffTM11() const { return m_tm11; }
    zoral::kavro::Unit minimumRadius() const { return m_minimumRadius; }

public slots:
    void _update_Cutoff_Frequency(double);
    void _update_Cutoff_Radius();
    void _update_Frequency_TM11(double);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void caution();
    double m_x11;
    zoral::kavro::Unit m_design, m_lower, m_te11, m_tm11, m_minimumRadius;
    bool m_te11Known = false, m_tm11Known = false, m_minimumKnown = false;
    double m_proposed = 0;
    bool m_typed = false;
};

class Page_Taper : public TPageGeometry {
    Q_OBJECT
public:
    explicit Page_Taper(QWidget* wizard);
    TPageBase* nextPage() override;
    QString description() override;

    QDoubleSpinBox *doubleSpinBox_Taper, *doubleSpinBox_TaperAngle;
    QTableView* tableView_Estimate;
    QLabel *label_Aperture_Est, *label_Aperture_Est_meter, *label_Directivity_Est;
    SingleDepthEstimationModel* model() const { return m_model; }
    EstimationRow selectedRow() const { return m_selected; }

public slots:
    void updateAllDerivedParameters(double);
    void selectedItemChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void aperture();
    QFrame* m_line2 = nullptr;
    QLabel* m_directivityLabel = nullptr;
    zoral::kavro::Unit m_outputFrequency, m_outputWavelength, m_designFrequency, m_designWavelength;
    SingleDepthEstimationModel* m_model;
    EstimationRow m_selected;
    double m_taper = -12, m_angle = 15;
};

// A spin box whose every change counts as a finished edit.
class TSpinBox : public zoral::widgets::WholeEntrySpinBox {
    Q_OBJECT
public:
    using WholeEntrySpinBox::WholeEntrySpinBox;
    void stepBy(int steps) override;

public slots:
    void setValue(int value);
};

// What the three section pages share: the profile chooser with the eight sub-pages, the switch
// between them and the wiring of the shown one to this page and the wizard's illustration.
class TSectionPage : public TPageGeometry {
    Q_OBJECT
public:
    explicit TSectionPage(QWidget* wizard);
    QComboBox* comboBox_Profile = nullptr;
    QStackedWidget* stackedWidget_Profile = nullptr;
    ProfileSubPage* currentSubPage() const;
    QList<ProfileSubPage*> subPages() const { return m_subPages; }

public slots:
    void _change_Page_Index(int index);
    void _change_Subpage_Connection(int index);
    void acknowledgeChangedProfile() override;

protected:
    // Builds the chooser rows into the layout and the eight sub-pages in stack order.
    void createSubPages(QGridLayout* layout, int row);
    // Makes the sub-page area as tall as the tallest sub-page, whichever is shown.
    void reserveSubPageSpace();
    void switchProfile();
    virtual QString wiringDescription();
    // A section of a type on the shown sub-page's profile, named from base, with a copper-like wall.
    zoral::link::ClassBasePtr createSection(const QString& type, const QString& base);
    zoral::widgets::TUnitLineEdit* lengthField(QGridLayout* layout, int row, const QString& label,
                                               QLabel** caption = nullptr);
    QLabel* valueLabel(QGridLayout* layout, int row, const QString& label);

private:
    QList<ProfileSubPage*> m_subPages;
    ProfileSubPage* m_connected = nullptr;
};

// What the single- and dual-depth corrugated pages share: the rows from the start radius to the
// number of corrugations, with the radio button that holds one of length, pitch and number while the
// other two follow, and the rows of the combined length and the width-to-pitch ratio.
class TCorrugatedPage : public TSectionPage {
    Q_OBJECT
public:
    using TSectionPage::TSectionPage;

    QLabel *value_Corrugated_Radius_Start = nullptr, *value_Design_Aperture_Radius = nullptr,
           *value_Sum_of_Lengths = nullptr;
    zoral::widgets::TUnitLineEdit *Section_Exit_Radius = nullptr, *Section_Length = nullptr,
                                  *Corrugation_Pitch = nullptr;
    QRadioButton *radioButton_Length = nullptr, *radioButton_Pitch = nullptr, *radioButton_Corrugations = nullptr;
    TSpinBox* spinBox_Corrugations = nullptr;  // every change a finished edit, as on the other pages
    QDoubleSpinBox* value_WidthToPitch = nullptr;

public slots:
    void _state_changed_Length(bool checked);
    void _state_changed_Pitch(bool checked);
    void _state_changed_Corrugations(bool checked);

protected:
    // Start radius, exit radius, suggested aperture radius, length, pitch (held at first) and number
    // of corrugations, from row on.
    void addCorrugationRows(QGridLayout* grid, int& row);
    // The combined horn length and the width-to-pitch ratio (0 to 1, 0.8 at first), from row on.
    void addLengthSumAndRatioRows(QGridLayout* grid, int& row);
    // The exit radius, the length and the pitch take only what the section takes.
    void guardCorrugationRows();
    void lengthFromPitch();
    void pitchFromLength();
    virtual void numberFromLength() = 0;  // the number of corrugations from length and pitch
    // What follows an edit of the length, the pitch or the number: of the other two, the one the
    // user does not hold.
    void followLength();
    void followPitch();
    void followNumber();
    QLabel *m_lengthLabel = nullptr, *m_pitchLabel = nullptr, *m_corrugationsLabel = nullptr;
};

class Page_Corrugated : public TCorrugatedPage {
    Q_OBJECT
public:
    Page_Corrugated(QWidget* wizard, bool modeConverter);
    TPageBase* nextPage() override { return firstCandidate(); }
    QString description() override;
    void enterPage() override;
    int pagePosition() const override { return 2; }
    void appendSections(const zoral::link::ClassBasePtr& hornSections) override;

    zoral::widgets::TUnitLineEdit *value_Start_Depth, *value_End_Depth;
    QSpinBox* spinBox_Modeconverter;
    QDoubleSpinBox* value_PercentageFactor_MC;
    QComboBox* comboBox_ModeConverter_Type;

public slots:
    void _update_Exit_Radius(double value);
    void _update_Section_Length(double value);
    void _update_Pitch(double);
    void _update_Corrugations(int);
    void _editing_Complete_Corrugations();
    void _suggest_LengthAndPitch(bool force);
    void _suggest_LengthAndPitch() { _suggest_LengthAndPitch(false); }
    void _mc_slottype_changed(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void numberFromLength() override;
    bool m_modeConverter;
    QFrame *m_frameMcCorrugations, *m_frameMcFactor, *m_frameMcType, *m_frameStart, *m_frameEnd;
};

class Page_Corrugated_Dual : public TCorrugatedPage {
    Q_OBJECT
public:
    explicit Page_Corrugated_Dual(QWidget* wizard);
    TPageBase* nextPage() override { return firstCandidate(); }
    void appendSections(const zoral::link::ClassBasePtr& hornSections) override;

    zoral::widgets::TUnitLineEdit *value_Shallow_Start, *value_Shallow_End, *value_Deep_Start, *value_Deep_End;

public slots:
    void _update_Exit_Radius(double value);
    void _update_Section_Length(double);
    void _update_Pitch(double);
    void _update_Corrugations(int);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void numberFromLength() override;
};

class Page_Smooth : public TSectionPage {
    Q_OBJECT
public:
    explicit Page_Smooth(QWidget* wizard);
    TPageBase* nextPage() override;
    int pagePosition() const override { return hornType == 2 ? 2 : 1; }
    void enterPage() override;
    void appendSections(const zoral::link::ClassBasePtr& hornSections) override;

    QLabel* value_Smooth_Radius_Start;
    zoral::widgets::TUnitLineEdit *Section_Exit_Radius, *Section_Length;
    QDoubleSpinBox* doubleSpinBox_Angle;
    QFrame* frame_Angle;

public slots:
    void _update_Exit_Radius(double value);
    void _update_Section_Length(double value);
    void _update_Flare_Angle(double angle);

protected:
    void showEvent(QShowEvent* event) override;
    QString wiringDescription() override;

private:
    void lengthFromAngle(double t);
};

// A host page that frames a section page and adds its section only when its check box is on.
class TFramedPage : public TPageGeometry {
    Q_OBJECT
public:
    TFramedPage(QWidget* wizard, TSectionPage* framed, const QString& checkText, bool checked, bool angle);
    void enterPage() override;
    void leavePage() override;
    void appendSections(const zoral::link::ClassBasePtr& hornSections) override;
    TSectionPage* framedPage() const { return m_framed; }
    QCheckBox* checkBox() const { return m_check; }

public slots:
    void _Catch_FramedPage_IllustrationHasChanged(double* z, double* r, int n);
    void _Catch_FramedPage_IllustrationHasChanged(const QString& file);
    virtual void _Catch_FramedPage_DescriptionHasChanged(const QString& html) = 0;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void frameSwitch(bool on) = 0;
    void copyFramedValues();
    QFrame* m_frame;
    TSectionPage* m_framed;
    QCheckBox* m_check;
    bool m_angle;
};

class Page_ModeConverter : public TFramedPage {
    Q_OBJECT
public:
    explicit Page_ModeConverter(QWidget* wizard);
    TPageBase* nextPage() override;
    QString description() override;
    int pagePosition() const override;
    Page_Corrugated* corrugated() const;

public slots:
    void _ModeConverterFrame_Enabled(bool on) { frameSwitch(on); }
    void _Catch_FramedPage_DescriptionHasChanged(const QString& html) override;

protected:
    void frameSwitch(bool on) override;
};

class Page_Transition : public TFramedPage {
    Q_OBJECT
public:
    explicit Page_Transition(QWidget* wizard);
    TPageBase* nextPage() override { return candidate(hornType == 0 ? 0 : 1); }

public slots:
    void _TransitionFrame_Enabled(bool on) { frameSwitch(on); }
    void _Catch_FramedPage_DescriptionHasChanged(const QString& html) override;

protected:
    void frameSwitch(bool on) override;
};

class Page_Summary : public TPageBase {
    Q_OBJECT
public:
    explicit Page_Summary(QWidget* wizard);
    QTreeWidget* summaryView;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shared by the section pages: the free-space wavelength (0 for no frequency), a section appended to
// the wizard's combined horn section.
double wavelength(const zoral::kavro::Unit& frequency);
void appendTo(const zoral::link::ClassBasePtr& hornSections, const zoral::link::ClassBasePtr& section);
// A length or frequency field of a page takes numbers from 0 (itself refused when open says so) to
// maximum in its base unit, and the wizard tells any other entry under the field's name.
void guardField(zoral::widgets::TUnitLineEdit* field, const QString& name, zoral::kavro::OpenEnds open,
                double maximum = 1e18);
// The held quantity of the corrugated pages: the length from pitch times number (with the combined
// horn length shown), the pitch from length over number, and a field with its label held or free.
void lengthFromPitch(TPageGeometry* page, zoral::widgets::TUnitLineEdit* length, zoral::widgets::TUnitLineEdit* pitch,
                     int number, QLabel* sum);
void pitchFromLength(zoral::widgets::TUnitLineEdit* length, zoral::widgets::TUnitLineEdit* pitch, int number);
// The sum of the earlier pages' lengths and this page's, in the unit of the length field.
void showCombinedLength(TPageGeometry* page, zoral::widgets::TUnitLineEdit* length, QLabel* sum);
void holdField(QWidget* field, QLabel* label, bool held);

}  // namespace zoral::wizard
