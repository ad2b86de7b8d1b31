// AnalysisStart.cpp — the analysis launcher and its run.
#include "AnalysisStart.h"

#include "AnalysisListModel.h"
#include "AnalysisManager.h"
#include "AnalysisNames.h"
#include "AnalysisProject.h"
#include "AnalysisStartModel.h"
#include "FieldGuard.h"
#include "Horn.h"
#include "ProgressReport.h"
#include "RegularFile.h"
#include "Renderer.h"
#include "RunFolders.h"
#include "SubAnalysisPreparation.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"
#include "base/platform/atomic_file.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::analysis {

namespace {

// Lets the user start a run and carries it through. The dialog gathers a run name, a comment and
// the table's choices, and keeps Ok disabled while the name or the steps are refused. accept() has
// run() record the run, write its files through the proxy and compute. A run that ends without
// success goes to undoRun(); after success or failure the function instances are deleted and the
// user's file names put back, because the run works on the project's own objects. The free
// functions at the end check a run name and complete the command file.
constexpr const char* kFirstRunName = "Analysis_0001";

}  // namespace

AnalysisStart::AnalysisStart(AnalysisManager* tree, QWidget* parent, std::shared_ptr<AnalysisProject> project)
    : QDialog(parent), m_tree(tree), m_project(std::move(project)), m_question(askOkOrNo)
{
    if (objectName().isEmpty())
        setObjectName("AnalysisStartDialog");
    setWindowTitle(tr("ZORAL - Analysis Launcher"));
    resize(559, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    m_name = new QLineEdit(kFirstRunName, this);
    m_name->setObjectName("lineEditName");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splitter");
    auto* analyses = new QGroupBox(tr("Analyses"), splitter);
    analyses->setObjectName("groupBox");
    auto* analysesLayout = new QHBoxLayout(analyses);
    analysesLayout->setObjectName("horizontalLayout");
    m_table = new QTableView(analyses);
    m_table->setObjectName("tableViewAnalyses");
    analysesLayout->addWidget(m_table);
    auto* comment = new QGroupBox(tr("Comment"), splitter);
    comment->setObjectName("groupBox_2");
    auto* commentLayout = new QHBoxLayout(comment);
    commentLayout->setObjectName("horizontalLayout_2");
    m_comment = new QPlainTextEdit(comment);
    m_comment->setObjectName("plainTextEditComment");
    commentLayout->addWidget(m_comment);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName("buttonBoxExit");
    m_refusal = new widgets::RefusalLine(this, 2);  // a run's name and its steps
    layout->addWidget(m_name);
    layout->addWidget(splitter);
    layout->addWidget(m_refusal);
    layout->addWidget(m_buttons);
    setTabOrder(m_name, m_table);
    setTabOrder(m_table, m_comment);
    setTabOrder(m_comment, m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &AnalysisStart::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &AnalysisStart::reject);

    // The model gets no parent, so the destructor has to delete it. It must exist before
    // fitTable() and updateOk() run, since both read it.
    m_model = new AnalysisStartModel(m_project);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new FrequencyStepsDelegate(m_table));
    m_table->resizeColumnsToContents();
    fitTable();
    m_used.clear();
    // makeUniqueName() also receives m_used, the list the name check later compares against.
    // Without a manager the field keeps Analysis_0001 and the list stays empty.
    if (m_tree)
        m_name->setText(m_tree->setup()->makeUniqueName(kFirstRunName, &m_used));
    connect(m_name, &QLineEdit::editingFinished, this, &AnalysisStart::analysisNameEditingFinished);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &AnalysisStart::updateOk);
    updateOk();
}

// Adds up the width of columns, names and frames and widens the dialog to it, up to nine tenths of
// the screen. With 1728 pixels of room, columns of 400, frames of 100 and names of 300, the names
// may take 1228, so 800 are wanted and a dialog of 559 grows to 800.
void AnalysisStart::fitTable()
{
    QHeaderView* names = m_table->verticalHeader();
    names->setTextElideMode(Qt::ElideMiddle);
    int columns = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        columns += m_table->columnWidth(c);
    const QMargins margins = layout()->contentsMargins();
    // The frames of the group box and the table, and room for a vertical scroll bar.
    const int frames = 2 * m_table->frameWidth() + margins.left() + margins.right() + 40 +
                       m_table->verticalScrollBar()->sizeHint().width();
    // With no screen to ask, the dialog's present width serves as the room, so the resize below
    // changes nothing.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int room = shown ? shown->availableGeometry().width() * 9 / 10 : width();
    const int header = names->sizeHint().width();
    // The names take what the columns leave, at least the room of a dozen characters.
    const int headerRoom =
        std::max(names->fontMetrics().horizontalAdvance(QString(12, QChar('x'))), room - columns - frames);
    names->setMaximumWidth(headerRoom);
    const int wanted = std::min(header, headerRoom) + columns + frames;
    // The dialog is never made narrower than it is, and its height stays.
    resize(std::max(width(), std::min(wanted, room)), height());
}

// Joins the two conditions of Ok: the stored outcome of the last name check and the present steps.
// It runs after each change in the table, so correcting the steps enables Ok again without a new
// name check.
void AnalysisStart::updateOk()
{
    const QString refusal = m_model->stepsRefusal();
    m_refusal->tell(refusal);
    if (QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok))
        ok->setEnabled(m_nameValid && refusal.isEmpty());
}

AnalysisStart::~AnalysisStart()
{
    // The view lets go of the model first, because the table is a child widget and is destroyed
    // later than this body runs.
    m_table->setModel(nullptr);
    delete m_model;
}

// The check reports through the state of the Ok button. That state is saved in m_nameValid before
// updateOk() overwrites it with the combined one.
void AnalysisStart::analysisNameEditingFinished()
{
    checkRunNameField(m_name, m_buttons, m_tree, m_used, kFirstRunName, "analysis", tr("Analysis Settings"),
                      m_question);
    // The check enables Ok for a valid name; the steps may still keep it disabled.
    if (const QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok))
        m_nameValid = ok->isEnabled();
    updateOk();
}

void AnalysisStart::undoRun(const QString& name)
{
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    try {
        // run() pointed the analysis program at the run folder; it is taken back to the project
        // folder before that run is discarded.
        proxy->customizeDirectory(m_tree->setup()->projectDirectory().absolutePath().toLocal8Bit().toStdString());
        m_tree->setup()->discardRun(name);
        proxy->deleteFunctions();
    } catch (const TError& e) {
        // The error is told and not passed on, so accept() continues with its own clean-up.
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
    }
    emit m_project->analysisList()->layoutChanged();
}

// Where a TError arises decides what happens to the run. One from the calls before the try leaves
// this method, and accept() closes without undoing anything; one from inside the try gives false,
// and accept() calls undoRun().
bool AnalysisStart::run(const QString& name, std::vector<ClassBasePtr>& created)
{
    QSettings settings;
    // The table's steps reach the frequency ranges here, before the sub-analyses are prepared from
    // them.
    m_model->applyFrequencySteps();
    const std::vector<ClassBasePtr> chosen = m_model->enabledAnalyses();
    m_tree->setup()->addAnalysis(name);
    m_tree->setup()->setComment(name, m_comment->toPlainText());
    const QDir runDir = m_tree->setup()->projectSubDir(name);
    // The name has to agree with the one in the line that prependObjectFileLine() writes.
    const QString objectFile = runDir.filePath("geometry.kob");
    const QString svgFile = runDir.filePath("geometry.svg");
    const QString kmdFile = runDir.filePath("geometry.kmd");
    m_tree->setup()->registerGeometry(name, objectFile, svgFile);
    const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
    try {
        proxy->deleteFunctions();
        proxy->customizeDirectory(runDir.absolutePath().toLocal8Bit().toStdString());
        for (const ClassBasePtr& analysis : chosen)
            prepareSubAnalysis(name, analysis, *m_tree, *m_project, *proxy, settings, created);
        proxy->writeKmdFile(kmdFile.toLocal8Bit().toStdString());
        // Works on the file that writeKmdFile() has just made, so it cannot come earlier.
        prependObjectFileLine(kmdFile);
        {
            // An object the analysis program refuses would leave the run to compute with the values
            // it kept: the run is not made.
            const ZoralProxy::FailedWritesThrown thrown(*proxy);
            // The guard object lives for these two calls alone; the block ends before the object
            // file is written.
            m_project->updateAnalysisModule(*proxy);
            proxy->writeObjects(created);
        }
        proxy->writeAllFiles(objectFile.toLocal8Bit().toStdString());
    } catch (const TError& e) {
        // A run that could not be prepared is not kept half made.
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
        return false;
    }
    TRendererSmooth2D style;
    TRenderer renderer(&style);
    renderer.setObject(m_project->horn());
    const QString svgError = renderer.exportSVG(svgFile);
    // A drawing that fails is told, but the run goes on to compute.
    if (!svgError.isEmpty())
        showUserMessage(MessageKind::Warning, "ZORAL", svgError);
    ProgressReport progress;
    // A computation set from outside replaces the progress dialog's own. A false result makes
    // accept() undo the run.
    return m_compute ? m_compute(progress) : progress.execute(false, proxy->channel());
}

// Ends in one of two ways: a refusal before the run leaves the launcher open, while anything from
// run() onwards closes it as accepted, even when the run was undone. The dialog's result therefore
// does not tell whether a run was made.
void AnalysisStart::accept()
{
    if (!m_tree || !m_project || !ZoralProxy::exists() || !m_model->stepsRefusal().isEmpty())
        return;
    // The same rule as the menu's: an analysis whose name leaves no room for its results' names is
    // not run (the launcher stays, so that it can be left out).
    QStringList chosen;
    for (const ClassBasePtr& analysis : m_model->enabledAnalyses())
        chosen << QString::fromStdString(analysis->name());
    if (const QString refusal = runNamesRefusal(chosen); !refusal.isEmpty()) {
        showUserMessage(MessageKind::Warning, "ZORAL", refusal);
        return;
    }
    const QString name = m_name->text();
    bool done = false;
    // The run's cut objects outlive its function instances: released last, they leave the analysis
    // program after the instances that use them.
    std::vector<ClassBasePtr> created;
    // Taken before run(), since the names to be restored afterwards are those the analyses have
    // now.
    const RunOutputNames userNames(m_project->analysisList()->analyses());
    try {
        done = run(name, created);
    } catch (const TError& e) {
        // The run name itself was refused: nothing was recorded.
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
        QDialog::accept();
        return;
    }
    if (!done)
        undoRun(name);
    // A try of its own: a failure of the clean-up is told, and the dialog still closes.
    try {
        const std::shared_ptr<ZoralProxy> proxy = ZoralProxy::instance();
        proxy->deleteFunctions();
        // The run's copy of the objects in its folder keeps the run's file names; the project's
        // analyses (and so the saved project) keep the user's.
        const std::vector<ClassBasePtr> renamed = userNames.restore(m_project->analysisList()->analyses());
        if (!renamed.empty())
            proxy->writeObjects(renamed);
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL", e.message);
    }
    // The analysis set-up page listens to this signal and shows the analyses anew.
    emit m_project->analysisList()->layoutChanged();
    QDialog::accept();
}

bool askOkOrNo(QWidget* parent, const QString& title, const QString& text)
{
    // Whatever else the box returns counts as No.
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::No, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

void checkRunNameField(QLineEdit* name, QDialogButtonBox* buttons, const AnalysisManager* tree, const QStringList& used,
                       const QString& firstName, const QString& kind, const QString& title,
                       const AnalysisStart::NameQuestion& question)
{
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    // Clicking Cancel takes the focus from the name field and so triggers this check; without the
    // test a bad name would put a question in the way of leaving.
    if (cancel && cancel->hasFocus()) {
        cancel->click();
        return;
    }
    // Blanks count as empty for the test, but the text itself is compared and proposed untrimmed.
    const QString text = name->text();
    const bool nonEmpty = !text.trimmed().isEmpty();
    // The name becomes the run's folder and ends the analysis program's working directory.
    const QString refusal = runNameRefusal(text);
    const bool fit = refusal.isEmpty();
    // A fit name is the base of its own proposal; an unfit one, or one that yields nothing, falls
    // back to firstName. Without a manager the proposal is empty.
    QString proposal = fit && tree ? tree->setup()->uniqueName(text) : QString();
    if (proposal.isEmpty() && tree)
        proposal = tree->setup()->uniqueName(firstName);
    // With Analysis_0001 in used, analysis_0001 is refused too.
    bool valid = nonEmpty && fit && !used.contains(text, Qt::CaseInsensitive);
    if (!valid) {
        QString message;
        if (!nonEmpty)
            message =
                QObject::tr("The selected %1 name is empty.\nSelect 'Ok' to use '%2', or 'No' to edit some more...")
                    .arg(kind, proposal);
        else if (!fit)
            message = QObject::tr(
                          "The selected %1 name cannot be a folder name: it %2.\nSelect 'Ok' to use '%3', or 'No' to "
                          "edit some more...")
                          .arg(kind, refusal, proposal);
        else
            message = QObject::tr(
                          "The selected %1 name is not unique.\nSelect 'Ok' to use '%2', or 'No' to edit some more...")
                          .arg(kind, proposal);
        if (question(name->window(), title, message)) {
            // setText() does not emit editingFinished, so taking the proposal does not start the
            // check again.
            name->setText(proposal);
            valid = true;
        } else {
            name->setFocus(Qt::OtherFocusReason);
        }
    }
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
        ok->setEnabled(valid);
}

void prependObjectFileLine(const QString& kmd)
{
    QFile in;
    QByteArray text = "files read all geometry.kob\n";
    // On a read failure nothing is written and the file stays as it is. No error is thrown, so
    // run() carries on with a command file that lacks the line.
    if (const zoral::FileFault fault = openRegularFile(in, kmd); fault.error != 0) {
        showUserMessage(MessageKind::Warning, "ZORAL",
                        QObject::tr("Cannot read the command file %1: %2").arg(kmd, reasonText(fault)));
        return;
    }
    text += in.readAll();
    // Closed before the file is replaced, as some platforms do not replace a file that is open.
    in.close();
    std::string error;
    // The view is given its length explicitly, so a zero byte in the file would not cut the text
    // short.
    if (write_file_atomically(kmd.toLocal8Bit().toStdString(),
                              std::string_view(text.constData(), static_cast<std::size_t>(text.size())), error) != 0)
        showUserMessage(MessageKind::Warning, "ZORAL", QString::fromLocal8Bit(error.c_str()));
}

}  // namespace zoral::analysis
