// ProgressOptimisation.h — the modal dialog that follows an optimisation run of zoral-analysis:
// the variables and the residuals drawn against the iteration, the log of the progress texts,
// Save (the best solution so far into an object file, also once Stop has ended the run), Stop (end
// and keep the best design) and Cancel (break off); OK on the finished run writes both plots into the
// iteration data file.
#pragma once
#include "AnalysisWarningBox.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zoral::link {
class ChannelCom;
}  // namespace zoral::link

class QAbstractButton;
class QDialogButtonBox;
class QErrorMessage;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QwtPlotItem;

namespace zoral::analysis {

class SummaryPlot;
struct CompositeCurve;

class ProgressOptimisation : public QDialog {
    Q_OBJECT
public:
    explicit ProgressOptimisation(const QString& plotFile, QWidget* parent = nullptr);
    ~ProgressOptimisation() override;

    void setStatusText(const QString& text);
    // Sends "compute" and runs the dialog; true when it ended accepted (the best design is kept).
    bool attachChannel(std::shared_ptr<link::ChannelCom> channel);

    // Asks for the object file the best solution goes to; tests answer in place of the dialog.
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

    SummaryPlot* variablesPlot() const { return m_variables; }
    SummaryPlot* residualsPlot() const { return m_residuals; }
    QTextEdit* log() const { return m_log; }
    QProgressBar* progressBar() const { return m_bar; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* stopButton() const { return m_stopButton; }
    QErrorMessage* warningWindow() const { return m_warnings; }
    // The run ended without its result: the dialog names the first error and offers only Close.
    bool failed() const { return m_failed; }
    QString errorText() const { return m_errorText; }
    // The run failed on an error of zoral-analysis after it had reported at least one complete
    // evaluation (an iteration's values): the program holds the best point it saw and has written
    // its summary, so the run is kept, as failed. Not after Cancel or a lost connection.
    bool keepsBestDesign() const;
    // Why the run failed, as the dialog shows it. For a run kept: the first report of the last
    // warning before the error, the analysis's own account of the evaluation it refused (the error
    // itself when no warning came). Otherwise the first error, then the run's first warning.
    QString failureReason() const;

    // Both plots into the iteration data file (OK does it on a finished run; a kept failed run's
    // launch does it as well). Failures are told.
    void writePlotsFile();

public slots:
    void info(QString text);
    void info2(QString text);
    void error(QString text);
    void warning(QString text);
    void ok(std::vector<char> reply);
    void receiveNamesResiduals(QStringList names);
    void receiveNamesVariables(QStringList names);
    void receiveResiduals(double iteration, QList<double> values);
    void receiveVariables(double iteration, QList<double> values);
    void showCurveVariables(QwtPlotItem* item, bool on);
    void showCurveResiduals(QwtPlotItem* item, bool on);
    void onButtonClicked(QAbstractButton* button);
    void reject() override;
    void accept() override;
    void saveCurrentDesign();
    void ok_save_best_solutionReceived();
    void stop();
    void connectionClosed(QString text);

private:
    void sendBreak();
    // After a run that Stop ended: the objects zoral-analysis holds, the design kept, into the file.
    void saveKeptDesign(const QString& name);
    void fail(const QString& text);
    void receiveValues(SummaryPlot* plot, QList<CompositeCurve*>& curves, double iteration,
                       const QList<double>& values);

    QTabWidget* m_tabs;
    QTextEdit* m_log;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_save;
    QPushButton* m_stopButton;
    QDialogButtonBox* m_buttons;
    widgets::AnalysisWarningBox* m_warnings;
    std::shared_ptr<link::ChannelCom> m_channel;
    bool m_cancel = false, m_received = false, m_stop = false, m_savePlots = false, m_lost = false;
    bool m_failed = false;
    bool m_evaluated = false;        // an iteration's values arrived: a complete evaluation was made
    bool m_stoppedRunEnded = false;  // Stop ended the run and its final answer came
    QString m_errorText, m_firstWarning, m_lastWarning;
    int m_anchor = -1;
    SummaryPlot* m_variables;
    SummaryPlot* m_residuals;
    QList<CompositeCurve*> m_variableCurves, m_residualCurves;
    QString m_plotFile;
    std::function<QString()> m_chooseFile;
};

}  // namespace zoral::analysis
