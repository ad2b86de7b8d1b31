// SectionDialogs.h — the dialogs that create a new section of one kind: smooth, single depth, dual
// depth, single depth with mode converter, axial corrugations. Each builds, on Create, a combined
// horn section holding one new section (with a new profile for the profiled kinds), sized from the
// project's design frequency; the caller inserts it into the horn.
#pragma once
#include "EditingProject.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

namespace zoral::editing {

// What differs between the four profiled dialogs.
struct ProfiledKind {
    const char* formName;  // the form's object name, also its translation context
    const char* windowTitle;
    const char* heading;
    const char *combinedName, *sectionName, *profileName;  // base names of the new objects
    double lengthInWavelengths;                            // of the new profile
    bool modeConverter;
};

// The scaffold and Create of the four profiled dialogs.
class ProfiledSectionDialog : public QDialog {
    Q_OBJECT
public:
    link::ClassBasePtr section() const { return m_section; }
    QComboBox* profileComboBox() const { return m_profile; }
    QSpinBox* splineSpinBox() const { return m_spline; }
    QLabel* splineLabel() const { return m_splineLabel; }

public slots:
    void profileChanged(const QString& text);
    void accept() override;

protected:
    ProfiledSectionDialog(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project, const ProfiledKind& kind);
    // The new section object, named after name (made unique), with its defaults; null for no name.
    virtual link::ClassBasePtr createSection(const QString& name) const = 0;
    // The kind's attributes, from the wavelength in metres and the length unit shown.
    virtual void setAttributes(const link::ClassBasePtr& section, double lambda, const QString& unit) const = 0;
    const EditingProjectPtr& project() const { return m_project; }
    QComboBox* m_type = nullptr;  // the converter kind, mode converter only

private:
    void build();
    QString translated(const char* text) const;
    EditingProjectPtr m_project;
    const ProfiledKind& m_kind;
    QComboBox* m_profile = nullptr;
    QSpinBox* m_spline = nullptr;
    QLabel* m_splineLabel = nullptr;
    link::ClassBasePtr m_section;
};

class CreateSmoothSection : public ProfiledSectionDialog {
    Q_OBJECT
public:
    CreateSmoothSection(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project);
    static link::ClassBasePtr createSectionObject(const QString& name);

protected:
    link::ClassBasePtr createSection(const QString& name) const override { return createSectionObject(name); }
    void setAttributes(const link::ClassBasePtr&, double, const QString&) const override {}
};

class CreateSingleDepthSection : public ProfiledSectionDialog {
    Q_OBJECT
public:
    CreateSingleDepthSection(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project);
    static link::ClassBasePtr createSectionObject(const QString& name);

protected:
    link::ClassBasePtr createSection(const QString& name) const override { return createSectionObject(name); }
    void setAttributes(const link::ClassBasePtr& section, double lambda, const QString& unit) const override;
};

class CreateDualDepthSection : public ProfiledSectionDialog {
    Q_OBJECT
public:
    CreateDualDepthSection(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project);
    static link::ClassBasePtr createSectionObject(const QString& name);

protected:
    link::ClassBasePtr createSection(const QString& name) const override { return createSectionObject(name); }
    void setAttributes(const link::ClassBasePtr& section, double lambda, const QString& unit) const override;
};

class CreateSingleDepthModeConverter : public ProfiledSectionDialog {
    Q_OBJECT
public:
    CreateSingleDepthModeConverter(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project);
    static link::ClassBasePtr createSectionObject(const QString& name);
    QComboBox* typeComboBox() const { return m_type; }
    static QString variableDepthSlotsName();
    static QString ringLoadedSlotsName();
    static QString variableWidthToPitchSlotName();

protected:
    link::ClassBasePtr createSection(const QString& name) const override { return createSectionObject(name); }
    void setAttributes(const link::ClassBasePtr& section, double lambda, const QString& unit) const override;
};

class CreateAxialCorrugations : public QDialog {
    Q_OBJECT
public:
    CreateAxialCorrugations(QWidget* parent, Qt::WindowFlags flags, EditingProjectPtr project);
    static link::ClassBasePtr createSectionObject(const QString& name);
    link::ClassBasePtr section() const { return m_section; }
    QSpinBox* slotsSpinBox() const { return m_slots; }

public slots:
    void accept() override;

private:
    EditingProjectPtr m_project;
    QSpinBox* m_slots = nullptr;
    link::ClassBasePtr m_section;
};

// The free-space wavelength in metres at a frequency (its value in hertz).
double wavelength(const kavro::Unit& frequency);
// The input radius of every new profiled section: 3 wavelengths over 2 pi.
double newSectionInputRadius(double lambda);
// The length unit new lengths are shown in (setting "Model/defaultlengthunit", "mm" when unset).
QString defaultLengthUnit();

}  // namespace zoral::editing
