// SplineConversion.h — a section's profile replaced by another as one undo step: a spline fitted by
// the analysis program to the old profile, or a profile of another type with the same dimensions;
// and the dialog that asks for the number of spline points.
#pragma once
#include "EditingProject.h"
#include "HornModule.h"

#include <QDialog>
#include <QUndoCommand>

class QSpinBox;

namespace zoral::editing {

class CommandConvertToSpline : public QUndoCommand {
public:
    // "Convert section profile to spline": a spline of n points that the analysis program fits to
    // the section's profile. Null, with nothing changed, when the user refused to lose optimisation
    // variables, when the spline could not be written (logged) or when the fit failed (a warning).
    static QUndoCommand* create(int n, const EditingProjectPtr& project, const geometry::HornModulePtr& module,
                                const geometry::SectionProfilePtr& oldProfile);
    // "Convert section profile": a profile of another type with the old one's radii and length.
    // TError (an unknown type name, the link) reaches the caller.
    static QUndoCommand* createForSection(const EditingProjectPtr& project, const geometry::HornModulePtr& module,
                                          const geometry::SectionProfilePtr& oldProfile, const QString& typeName);
    // The text of the fit request: spline object, profile it is fitted to, number of points.
    static QString reshapeCommand(const QString& spline, const QString& profile, int n);

    void redo() override { exchange(m_old, m_new); }
    void undo() override { exchange(m_new, m_old); }

    geometry::SectionProfilePtr newProfile() const { return m_new; }
    geometry::SectionProfilePtr oldProfile() const { return m_old; }

private:
    CommandConvertToSpline(const EditingProjectPtr& project, geometry::HornModulePtr module,
                           geometry::SectionProfilePtr oldProfile, const QString& text, QUndoCommand* parent);
    void exchange(const geometry::SectionProfilePtr& out, const geometry::SectionProfilePtr& in);

    geometry::SectionProfilePtr m_new, m_old;
    geometry::HornModulePtr m_module;
    std::weak_ptr<EditingProject> m_project;
};

// "Convert to spline": the number of control points, 4 to 99.
class ConvertToSpline : public QDialog {
    Q_OBJECT
public:
    explicit ConvertToSpline(QWidget* parent = nullptr);
    QSpinBox* spinBox() const { return m_points; }
    int pointCount() const;

private:
    QSpinBox* m_points;
};

}  // namespace zoral::editing
