// CurrentPlotDialog.h — the window of one 3D result plot ("CurrentView3D"): the plot view, the
// bitmap export whose size follows the view's aspect ratio, the settings of the plot kind and how
// to use the mouse. It writes itself as a "Plot3d" element for the project's list of windows.
#pragma once
#include "CurrentPlotWidget.h"
#include "ViewStateXml.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zoral::analysis {

class CurrentPlotDialog : public QDialog, public ViewStateSerializable {
    Q_OBJECT
public:
    explicit CurrentPlotDialog(QWidget* parent = nullptr);

    // Builds the window for the kind (0 surface currents, 1 3D radiation pattern, 2 field inside
    // the horn; any other kind has no settings) and hands the plot to the view, which asks for it.
    void loadPlot(int kind, const QStringList& names, int frequencyIndex, AnalysisManager* tree,
                  std::shared_ptr<zoral::link::ZoralProxy> proxy);
    void loadPlot(int kind, const QStringList& names, int frequencyIndex, AnalysisManager* tree, double maxRadius,
                  std::shared_ptr<zoral::link::ZoralProxy> proxy);
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // The run the plot is of (empty before a plot was loaded).
    QString run() const { return m_names.value(0); }
    CurrentPlotWidget* plotWidget() const { return m_widget; }
    QSpinBox* exportWidthBox() const { return m_width; }
    QSpinBox* exportHeightBox() const { return m_height; }

    // A "Plot3d" state with the title, the plot kind, the frequency and the run and analysis the
    // plot is of ("analysis", "subanalysis"); a window read back whose plot could not be made gives
    // the state it was read from, unchanged.
    ViewState viewState() const override;
    // Builds and loads the window from such a state, titled as saved; false (nothing asked)
    // when the state names no run, as elements written before the run was kept do not. A plot
    // that could not be made leaves the window empty: it keeps the state, and its title says so.
    bool loadSaved(const ViewState& state, AnalysisManager* tree, std::shared_ptr<zoral::link::ZoralProxy> proxy);
    // Whether the window's plot could not be made (CurrentPlotWidget::plotRefused).
    bool plotRefused() const;
    // Passes the state to the view, which asks for the plot again; always false (the title is
    // not read back).
    bool restoreViewState(const ViewState& state) override;

    // Where the program's own services come in: the export file chooser (given the parent, it
    // answers a file name or nothing) and the filter that opens the manual on F1.
    using FileChooser = std::function<QString(QWidget* parent)>;
    static void setExportFileChooser(FileChooser chooser);
    static void setHelpFilter(QObject* filter);
    // Whether bitmaps can be rendered off screen; replaceable so that tests can take it away.
    static void setOffscreenCheck(std::function<bool(CurrentPlotWidget*)> check);

public slots:
    void exportBitmap();
    void calculateExportWidth();
    void calculateExportHeight();
    void viewerResized();

protected:
    // Every key goes to the plot view, so that '+' and '-' zoom while the dialog has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm(int kind);
    void buildSurfaceCurrentsSettings();
    void buildRadiationPatternSettings();
    void buildFieldsInsideHornSettings();
    QGroupBox* scaleChoice(QWidget* parent);

    CurrentPlotWidget* m_widget = nullptr;
    QSpinBox *m_width = nullptr, *m_height = nullptr;
    QWidget* m_settingsPlaceHolder = nullptr;
    QComboBox* m_components = nullptr;
    QCheckBox *m_lines = nullptr, *m_transparency = nullptr;
    QRadioButton *m_log = nullptr, *m_lin = nullptr;
    QString m_title;
    QStringList m_names;               // the run and the analysis the plot is of
    std::optional<ViewState> m_saved;  // the state read back, while its plot could not be made
};

}  // namespace zoral::analysis
