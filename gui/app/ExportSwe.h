// ExportSwe.h — the dialog that writes the spherical wave expansion of a finished analysis to a
// coefficient file (.sph): analysis and mode, phase centre offset with a preview of the horn, and
// the export through the analysis program's get_swe.
#pragma once
#include "MirrorBase.h"

#include <QDialog>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
namespace zoral::views {
class LoadedGeometry;
}  // namespace zoral::views

namespace zoral::widgets {
class FieldGuard;
class RefusalLine;
class TUnitLineEdit;
}  // namespace zoral::widgets

namespace zoral::link {
class ZoralProxy;
}  // namespace zoral::link

namespace zoral::analysis {
class AnalysisManager;
}

namespace zoral::app {

class HornProject;

// The horn outline of 32-byte plot records (float radial at byte 4, float axial at byte 8, kind at
// byte 24: 3 moves, 2 draws, others are skipped); bytes past the last whole record are ignored.
QPainterPath sweOutline(const char* records, std::size_t size);
// The farthest distance of any record point from the phase centre at axial position x0.
double sweFarthestDistance(const char* records, std::size_t size, double x0);
// Samples along a half polar circle for a sphere of radius r (m) at frequency f (Hz):
// N = ceil(1.1 k r + 10) made even, plus one; counted in 64 bits (a sphere no count holds gives
// the largest 64-bit count).
long long sweThetaSamples(double frequency, double radius);
// The largest distance of the phase centre from the aperture plane (m) whose sphere, reaching the
// aperture rim at radius aperture (m), zoral-analysis can sample at frequency f (Hz): its theta
// samples are at most the largest count the program numbers.
double sweLargestOffset(double frequency, double aperture);
// 8 for a tracking-mode analysis in TE21, 4 otherwise.
int swePhiSamples(const QString& excitation, const QString& trackingMode);
// The outline's rectangle widened along the axis to reach the offset, plus 8 % on every side.
QRectF swePreviewRect(const QRectF& outline, double offset);
// The analysis and mode to show: the caller's choice completed (empty: the last analysis and its
// first mode; one text or an empty mode: the analysis name repeated). Throws TError "No analyses".
QStringList sweChoice(QStringList choice, const analysis::AnalysisManager& tree);

class ExportSwe : public QDialog {
    Q_OBJECT
public:
    ExportSwe(analysis::AnalysisManager* tree, QStringList choice, QWidget* parent,
              std::shared_ptr<HornProject> project, std::shared_ptr<link::ZoralProxy> proxy);
    ~ExportSwe() override;

    QStringList choice() const { return m_choice; }
    const QPainterPath& outline() const { return m_outline; }
    QGraphicsPathItem* cross() const { return m_cross; }
    // The analysis program's error that ended the dialog, empty otherwise.
    QString errorText() const { return m_error; }

    QGraphicsView* graphicsViewHorn;
    QComboBox* comboBoxAnalysis;
    QComboBox* comboBoxMode;
    widgets::TUnitLineEdit* tUnitLineEdit;
    QDialogButtonBox* buttonBox;

public slots:
    void offsetChanged(double offset);
    void analysisChanged(QString name);
    void subAnalysisChanged(QString name);
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void retranslate();
    void preview();
    void fit();
    double offset() const;
    // The offset field's limits for the chosen analysis: what its sphere can be sampled at.
    void limitOffset();
    std::vector<char> plotRecords(const link::ClassBasePtr& sections);
    void exportTo(const QString& file);
    // Runs work; a TError is kept as the error text and ends the dialog (false).
    bool guarded(const std::function<void()>& work);

    std::shared_ptr<HornProject> m_project;
    analysis::AnalysisManager* m_tree;
    QStringList m_choice;
    std::shared_ptr<link::ZoralProxy> m_proxy;
    std::shared_ptr<views::LoadedGeometry> m_geometry;
    QPainterPath m_outline;
    QGraphicsPathItem* m_outlineItem = nullptr;
    QGraphicsScene* m_scene;
    QGraphicsPathItem* m_cross = nullptr;
    QLabel* m_labelAnalysis;
    QLabel* m_labelMode;
    QLabel* m_label;
    widgets::RefusalLine* m_refusal;      // why the offset typed was not taken
    zoral::widgets::FieldGuard* m_guard;  // the offset's refusals and the OK they hold
    QString m_error;
};

}  // namespace zoral::app
