// ProgressOptimisation.cpp — the optimisation progress dialog.
#include "ProgressOptimisation.h"

#include "AnalysisWarningBox.h"
#include "ChannelCom.h"
#include "FixedScaleEngine.h"
#include "ProgressReport.h"
#include "SummaryPlot.h"
#include "TError.h"
#include "UserMessage.h"
#include "ViewStateXml.h"
#include "ZoralProxy.h"
#include "base/platform/atomic_file.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QErrorMessage>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace zoral::link;

namespace zoral::analysis {

namespace {
// A request record is 132 characters; "save_best_solution " leaves this much for the file name.
constexpr int kMaxSaveName = 132 - 19;
}  // namespace

ProgressOptimisation::ProgressOptimisation(const QString& plotFile, QWidget* parent)
    : QDialog(parent), m_plotFile(plotFile)
{
    setObjectName("ProgressOptimisationClass");
    setWindowModality(Qt::ApplicationModal);
    resize(561, 505);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowIcon(QIcon(":/icons/Resources/optimisation.png"));
    setWindowTitle(tr("ZORAL - Optimisation progress"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("tabWidget");
    auto* variablesTab = new QWidget;
    variablesTab->setObjectName("tab_Variables");
    auto* residualsTab = new QWidget;
    residualsTab->setObjectName("tab_Residuals");
    auto* logTab = new QWidget;
    logTab->setObjectName("tab");
    m_tabs->addTab(variablesTab, tr("Variables"));
    m_tabs->addTab(residualsTab, tr("Residuals"));
    m_tabs->addTab(logTab, tr("Log"));  // the geometry page of the form is not offered
    auto* logLayout = new QVBoxLayout(logTab);
    logLayout->setObjectName("verticalLayout_2");
    logLayout->setSpacing(6);
    logLayout->setContentsMargins(11, 11, 11, 11);
    m_log = makeProgressLog(logTab);
    m_log->setMinimumSize(415, 100);
    logLayout->addWidget(m_log);
    layout->addWidget(m_tabs);
    m_tabs->setCurrentWidget(logTab);

    auto* barLayout = new QHBoxLayout;
    barLayout->setObjectName("horizontalLayout");
    m_label = new QLabel(tr("Iterations completed:"), this);
    m_label->setObjectName("labelProgressBar");
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("progressBar_Iteration");
    m_bar->setMaximum(30);
    m_bar->reset();
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barLayout->addWidget(m_label);
    barLayout->addWidget(m_bar);
    layout->addLayout(barLayout);

    auto* buttonLayout = new QHBoxLayout;
    buttonLayout->setObjectName("horizontalLayout_3");
    m_save = new QPushButton(tr("&Save"), this);
    m_save->setObjectName("pushButtonSave");
    m_save->setToolTip(tr("Save the currently best solution"));
    m_stopButton = new QPushButton(tr("S&top"), this);
    m_stopButton->setObjectName("pushButtonStop");
    m_stopButton->setToolTip(tr("Stops the optimisation and loads the currently best design into the designer."));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBox");
    buttonLayout->addWidget(m_save);
    buttonLayout->addWidget(m_stopButton);
    buttonLayout->addWidget(m_buttons);
    layout->addLayout(buttonLayout);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ProgressOptimisation::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &ProgressOptimisation::reject);
    connect(m_buttons, &QDialogButtonBox::clicked, this, &ProgressOptimisation::onButtonClicked);

    m_warnings = new widgets::AnalysisWarningBox(this);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Cancel)->setEnabled(true);
    m_variables = new SummaryPlot(variablesTab);
    m_residuals = new SummaryPlot(residualsTab);
    (new QGridLayout(variablesTab))->addWidget(m_variables);
    (new QGridLayout(residualsTab))->addWidget(m_residuals);
    connect(m_variables, &SummaryPlot::legendChecked, this, &ProgressOptimisation::showCurveVariables);
    connect(m_residuals, &SummaryPlot::legendChecked, this, &ProgressOptimisation::showCurveResiduals);
    connect(m_save, &QPushButton::clicked, this, &ProgressOptimisation::saveCurrentDesign);
    connect(m_stopButton, &QPushButton::clicked, this, &ProgressOptimisation::stop);
    m_chooseFile = [] {
        const QString folder = QSettings("KAVRO", "ZORAL").value("currentExportPath").toString();
        return QFileDialog::getSaveFileName(nullptr, QString(), folder, "*.kob");
    };
}

ProgressOptimisation::~ProgressOptimisation() = default;

void ProgressOptimisation::setStatusText(const QString& text) { m_label->setText(text); }

bool ProgressOptimisation::attachChannel(std::shared_ptr<ChannelCom> channel)
{
    m_channel = std::move(channel);
    if (!m_channel || !m_channel->isConnected()) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL",
                                       "Lost connection to analysis engine");
        return false;
    }
    ChannelCom* c = m_channel.get();
    connect(c, &ChannelCom::okMessage, this, &ProgressOptimisation::ok);
    connect(c, &ChannelCom::errorMessage, this, &ProgressOptimisation::error);
    connect(c, &ChannelCom::warningMessage, this, &ProgressOptimisation::warning);
    connect(c, &ChannelCom::progressMessage, this, &ProgressOptimisation::info);
    connect(c, &ChannelCom::progressMessage2, this, &ProgressOptimisation::info2);
    connect(c, &ChannelCom::progressNamesResiduals, this, &ProgressOptimisation::receiveNamesResiduals);
    connect(c, &ChannelCom::progressNamesVariables, this, &ProgressOptimisation::receiveNamesVariables);
    connect(c, &ChannelCom::progressResiduals, this, &ProgressOptimisation::receiveResiduals);
    connect(c, &ChannelCom::progressVariables, this, &ProgressOptimisation::receiveVariables);
    connect(c, &ChannelCom::okSave, this, &ProgressOptimisation::ok_save_best_solutionReceived);
    // A lost link sends no final reply: the dialog ends with the link's error instead of waiting.
    connect(c, &ChannelCom::connectionClosed, this, &ProgressOptimisation::connectionClosed);
    c->clearBuffer();
    c->appendText("compute");
    c->sendBufferAsync();
    const int result = m_lost ? QDialog::Rejected : exec();
    disconnect(c, nullptr, this, nullptr);
    return result == QDialog::Accepted;
}

void ProgressOptimisation::info(QString text)
{
    m_received = true;
    appendProgressText(m_log, text);
}

void ProgressOptimisation::info2(QString text)
{
    m_received = true;
    replaceProgressText(m_log, m_anchor, text);
}

void ProgressOptimisation::error(QString text)
{
    m_received = true;
    if (m_cancel) {
        done(QDialog::Rejected);
        return;
    }
    if (m_stop) {  // ended by Stop: the best design so far stays valid
        ok({});
        return;
    }
    if (m_failed)
        return;
    // A run that made complete evaluations is kept, and its launch tells why it stopped together
    // with where its best design is: one message, not two. One that failed before is told here,
    // the reason (the analysis's report) before the program's closing error.
    const bool tell = !m_evaluated;
    fail(text);
    if (tell)
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", failureReason());
}

bool ProgressOptimisation::keepsBestDesign() const { return m_failed && m_evaluated && !m_lost && !m_cancel; }

QString ProgressOptimisation::failureReason() const
{
    if (keepsBestDesign() && !m_lastWarning.isEmpty()) {
        // A reply of warnings holds its reports one after the other, each behind its tag; the
        // first is the cause, the others what failed with it.
        static const QRegularExpression tag("(^| )WARNING: ");
        const QStringList reports = m_lastWarning.split(tag, Qt::SkipEmptyParts);
        if (!reports.isEmpty())
            return reports.front().trimmed();
    }
    // The first report is why the run failed; the program's error only closes it.
    QString reason = m_errorText.simplified();
    if (!m_firstWarning.isEmpty() && !m_lost && !keepsBestDesign())
        reason = m_firstWarning + "\n" + reason;
    return reason;
}

void ProgressOptimisation::fail(const QString& text)
{
    if (m_errorText.isEmpty())
        m_errorText = text;
    // The dialog stays, so that the run is seen to have failed and why. The run did not end as
    // asked: no OK, no full bar. What it found before the error is kept by its launch.
    m_failed = true;
    m_label->setWordWrap(true);
    QString label = tr("Failed: %1").arg(failureReason());
    if (keepsBestDesign())
        label += "\n" + tr("The best design found is kept under Results.");
    m_label->setText(label);
    if (m_bar->value() < m_bar->minimum())
        m_bar->setValue(m_bar->minimum());
    if (m_bar->value() >= m_bar->maximum() && m_bar->maximum() > m_bar->minimum())
        m_bar->setValue(m_bar->maximum() - 1);
    m_bar->setFormat(tr("Failed"));
    m_log->moveCursor(QTextCursor::End);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    QPushButton* close = m_buttons->button(QDialogButtonBox::Cancel);
    close->setText(tr("Close"));
    close->setEnabled(true);
    m_save->setEnabled(false);
    m_stopButton->setEnabled(false);
}

void ProgressOptimisation::warning(QString text)
{
    m_received = true;
    if (m_cancel || m_failed)
        return;  // a cancelled run's design is not kept, whatever it says on its way out
    // After Stop the analysis under way ends as asked ("Breaked by user"): the user is not asked to
    // click away what he asked for. The run's own end still comes as its final answer.
    if (m_stop)
        return;
    // Errors of the analyses a run makes arrive as warnings: the first one is why a failed run failed,
    // the last one why a run stopped that had made complete evaluations.
    if (m_firstWarning.isEmpty())
        m_firstWarning = text.simplified();
    m_lastWarning = text.simplified();
    m_warnings->setWindowTitle("ZORAL: Warning from analysis module");
    m_warnings->tell(text.simplified());
}

void ProgressOptimisation::ok(std::vector<char>)
{
    m_received = true;
    if (m_cancel) {
        // The run has stopped as asked: its design is not taken over.
        done(QDialog::Rejected);
        return;
    }
    if (m_failed)
        return;
    m_log->moveCursor(QTextCursor::End);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    m_buttons->button(QDialogButtonBox::Cancel)->setEnabled(false);
    m_save->setEnabled(false);
    m_stopButton->setEnabled(false);
    if (m_stop) {
        // Ended early on request: the bar keeps how far the run came. zoral-analysis holds the best
        // design so far, which Save still writes to an object file.
        m_stoppedRunEnded = true;
        m_save->setEnabled(true);
        m_label->setText(tr("Stopped; the best design so far is kept:"));
        return;
    }
    m_bar->setRange(0, 1);
    m_bar->setValue(1);
}

void ProgressOptimisation::receiveNamesResiduals(QStringList names)
{
    m_residualCurves = m_residuals->setCurves(names);
}

void ProgressOptimisation::receiveNamesVariables(QStringList names)
{
    m_variableCurves = m_variables->setCurves(names);
}

void ProgressOptimisation::receiveValues(SummaryPlot* plot, QList<CompositeCurve*>& curves, double iteration,
                                         const QList<double>& values)
{
    m_evaluated = true;  // zoral-analysis reports an iteration's values after its evaluation is complete
    m_bar->setValue(static_cast<int>(iteration));  // the bar ignores values outside its range
    if (iteration > 16.0)
        plot->iterationScale()->setUseFixedStep(false);
    for (int i = 0; i < curves.size(); ++i)
        curves[i]->appendPoint(iteration, i < values.size() ? values[i] : 0.0);
    plot->replot();
}

void ProgressOptimisation::receiveResiduals(double iteration, QList<double> values)
{
    receiveValues(m_residuals, m_residualCurves, iteration, values);
}

void ProgressOptimisation::receiveVariables(double iteration, QList<double> values)
{
    receiveValues(m_variables, m_variableCurves, iteration, values);
}

void ProgressOptimisation::showCurveVariables(QwtPlotItem* item, bool on) { m_variables->showCurve(item, on); }

void ProgressOptimisation::showCurveResiduals(QwtPlotItem* item, bool on) { m_residuals->showCurve(item, on); }

void ProgressOptimisation::sendBreak()
{
    if (!m_channel)
        return;
    m_channel->clearBuffer();
    m_channel->appendText("break");
    m_channel->sendBufferAsync();
}

void ProgressOptimisation::onButtonClicked(QAbstractButton* button)
{
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    if (m_failed) {
        if (button == cancel)
            done(QDialog::Rejected);  // the run is over: nothing to break off
        return;
    }
    if (cancel->isEnabled() && button == cancel) {
        sendBreak();
        m_cancel = true;
        if (!m_received) {
            done(QDialog::Rejected);
            return;
        }
        // The run ends at its next evaluation; its final answer closes the dialog. One request is
        // enough: the click's second signal and further clicks send no more.
        cancel->setEnabled(false);
        m_save->setEnabled(false);
        m_stopButton->setEnabled(false);
        m_label->setText(tr("Cancelling..."));
        return;
    }
    if (button == m_buttons->button(QDialogButtonBox::Ok)) {
        if (m_savePlots && !m_plotFile.isEmpty())
            writePlotsFile();
        done(QDialog::Accepted);
    }
}

void ProgressOptimisation::reject() { onButtonClicked(m_buttons->button(QDialogButtonBox::Cancel)); }

void ProgressOptimisation::accept()
{
    m_savePlots = true;
    onButtonClicked(m_buttons->button(QDialogButtonBox::Ok));
}

void ProgressOptimisation::stop()
{
    if (m_stop || m_cancel || m_failed)
        return;
    m_stop = true;
    sendBreak();
    m_stopButton->setEnabled(false);
    // A save asked now could meet the run already ended and never be answered: Save comes back with
    // the run's end, when the design it keeps is written directly.
    m_save->setEnabled(false);
}

void ProgressOptimisation::connectionClosed(QString text)
{
    // The link has told the user; no answer can come any more, so the run has failed.
    m_lost = true;
    if (m_cancel) {
        done(QDialog::Rejected);
        return;
    }
    fail(text);
}

void ProgressOptimisation::saveCurrentDesign()
{
    const QString name = m_chooseFile ? m_chooseFile() : QString();
    if (name.isEmpty())
        return;
    if (m_stoppedRunEnded) {
        saveKeptDesign(name);
        return;
    }
    // The request is one record of 132 bytes, the name in UTF-8: a longer name would be cut short and
    // save somewhere else.
    if (ChannelCom::commandBytes(name).size() > kMaxSaveName) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Information, "ZORAL",
                                       QString("The file name is too long to be sent to the analysis module "
                                               "(at most %1 bytes in UTF-8, where a letter beyond ASCII takes "
                                               "two or more):\n%2")
                                           .arg(kMaxSaveName)
                                           .arg(name));
        return;
    }
    if (!m_channel || !m_channel->isConnected()) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Information, "ZORAL",
                                       "Optimisation finished before saving...");
        return;
    }
    m_channel->clearBuffer();
    m_channel->appendRecord(QString("save_best_solution %1").arg(name));
    m_channel->sendBufferAsync();
}

void ProgressOptimisation::saveKeptDesign(const QString& name)
{
    // The run is over: the objects zoral-analysis holds are the design Stop kept, and a plain write of
    // them is the save, answered at once.
    if (!ZoralProxy::exists() || ZoralProxy::instance()->channel() != m_channel || !m_channel->isConnected()) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Information, "ZORAL",
                                       "Lost connection to analysis engine");
        return;
    }
    try {
        ZoralProxy::instance()->writeAllFiles(name.toLocal8Bit().toStdString());
    } catch (const zoral::values::TError& e) {
        zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", e.message);
        return;
    }
    ok_save_best_solutionReceived();
}

void ProgressOptimisation::ok_save_best_solutionReceived()
{
    zoral::values::showUserMessage(zoral::values::MessageKind::Information, "ZORAL", "Best solution saved!");
}

void ProgressOptimisation::writePlotsFile()
{
    const ViewState root{"OptimisationPlots",
                         {},
                         {m_variables->toState("OptimisationVariables", "Optimisation Variables"),
                          m_residuals->toState("OptimisationResiduals", "Optimisation Residuals")}};
    // Written whole or not at all: an interrupted write leaves the earlier file. Never through a link,
    // never waiting for a FIFO's reader.
    zoral::AtomicFile file;
    std::string error;
    if (file.open(QFile::encodeName(m_plotFile).toStdString(), error) != 0) {
        zoral::values::showUserMessage(
            zoral::values::MessageKind::Information, "ZORAL",
            "Could not open file: " + m_plotFile + "\n" + QString::fromLocal8Bit(error.c_str()));
        return;
    }
    const QByteArray bytes = documentText("OptimisationPlots", root, 1).toUtf8();
    file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (file.commit(error) != 0)
        zoral::values::showUserMessage(
            zoral::values::MessageKind::Information, "ZORAL",
            "An error occurred writing to file: " + m_plotFile + "\n" + QString::fromLocal8Bit(error.c_str()));
}

}  // namespace zoral::analysis
