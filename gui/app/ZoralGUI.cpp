// ZoralGUI.cpp — the main-window shell: construction of the main window and its page controllers,
// the connection to zoral-analysis and a new one when it ends unasked, the window's settings,
// title, recent projects, status texts and the tab and action states.
#include "ZoralGUI.h"

#include "ExportFileName.h"

#include "AnalysisWarningBox.h"
#include "AppInfo.h"
#include "AppSettings.h"
#include "ChannelCom.h"
#include "FancyTabWidget.h"
#include "FieldGuard.h"
#include "HelpClient.h"
#include "Horn.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "KavroValues.h"
#include "MirrorFactory.h"
#include "PageOptimGoals.h"
#include "ProgramIcons.h"
#include "ProjectFile.h"
#include "ResourceIcon.h"
#include "SmallDialogs.h"
#include "StartDialog.h"
#include "TError.h"
#include "TabStates.h"
#include "UndoMenu.h"
#include "UserDialogs.h"
#include "UserMessage.h"
#include "ValueLimits.h"
#include "ValueLineEdits.h"
#include "VersionCheck.h"
#include "ZoralConnector.h"
#include "ZoralProxy.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QErrorMessage>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <set>
#include <string>

using namespace zoral::values;
using namespace zoral::link;
using namespace zoral::mirrors;
using namespace zoral::widgets;
using namespace zoral::views;
using namespace zoral::geometry;

namespace zoral::app {
namespace {

QWidget* page(QWidget* parent, bool withSplitter)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    if (withSplitter)
        layout->addWidget(new QSplitter(Qt::Vertical, w));
    return w;
}

// The recent projects' entries of the File menu, as many as there are actions.
void showRecentFiles(const QList<QAction*>& actions)
{
    const QStringList files = recentFiles(static_cast<int>(actions.size()));
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (i < files.size()) {
            a->setText(recentEntryText(i, files[i], files));
            a->setToolTip(recentEntryToolTip(files[i]));
            a->setData(files[i]);
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

// The main window's size, place, toolbar state and the 2D view's grid flag, kept between sessions.
void readWindowSettings(TMainWindow* window, GeometryPageController& geometry)
{
    QSettings s;
    s.beginGroup("MainWindow");
    window->resize(s.value("size", QSize(800, 500)).toSize());
    window->move(s.value("pos", QPoint(200, 200)).toPoint());
    window->restoreState(s.value("gui_state").toByteArray(), 0);
    geometry.setGrid(s.value("grid", true).toBool());
    s.endGroup();
}

void writeWindowSettings(const TMainWindow* window, const GeometryPageController& geometry)
{
    QSettings s;
    s.beginGroup("MainWindow");
    s.setValue("size", window->size());
    s.setValue("pos", window->pos());
    s.setValue("gui_state", window->saveState(0));
    s.setValue("grid", geometry.grid());
    s.endGroup();
}

// A new analysis program is given first what opening the project gives (also the objects the GUI
// never mirrors), less what was deleted since, then the GUI's own objects as they are now, so that
// no edit since the last save is lost and nothing deleted comes back.
void sendProjectObjects(const HornProject* project, ZoralProxy& proxy)
{
    const QString file = project ? project->fileName() : QString();
    const bool saved = !file.isEmpty() && file != kUntitled;
    const QString objectFile = saved ? dataFolderOf(file) + "/" + kObjectFileName : QString();
    const std::vector<ClassBasePtr> objects = proxy.liveObjects();
    if (saved && QFileInfo::exists(objectFile)) {
        proxy.readAllFiles(objectFile.toLocal8Bit().toStdString());
        std::set<std::string> live;
        for (const ClassBasePtr& object : objects)
            live.insert(object->name());
        const std::set<std::string> deleted = proxy.deletedObjects();  // a copy: deleting adds to it
        for (const std::string& name : deleted)
            if (!live.count(name))
                proxy.deleteObject(name);  // a name the file does not hold is passed over
    }
    proxy.refreshObjects();
    const std::map<std::string, std::string>& listed = proxy.listedObjects();
    for (const ClassBasePtr& object : objects)
        if (!listed.count(object->name()))
            proxy.createObject(object->name(), object->type());
    proxy.writeObjects(objects);
    if (saved)
        proxy.customizeDirectory(dataFolderOf(file).toLocal8Bit().toStdString());
}

}  // namespace

ZoralGUI::ZoralGUI(const QString& programDirectory, QWidget* parent)
    : QWidget(parent),
      m_mainWindow(new TMainWindow),
      m_programDirectory(programDirectory),
      m_connector(std::make_unique<ZoralConnector>(programDirectory))
{
    kavro::registerMetaTypes();
    widgets::registerProgramIcons();
    installMirrorFactory();
    normaliseSettings();
    // The plot windows' exports start beside the project, as the window's own do.
    plot::plotexport::projectFolder() = [this] {
        return projectFolderOf(m_project ? m_project->fileName() : QString());
    };
    QSettings settings;
    m_defaultLengthUnit = settings.value(key::lengthUnit, "mm").toString();
    if (settings.value(key::debugConsole, false).toBool()) {
        m_debugConsole = new DebugConsole(this);
        m_debugConsole->show();
    }
    m_form.setupUi(m_mainWindow);
    m_undoMenu = new UndoMenu(m_form, m_mainWindow, this);
    m_warningBox = new AnalysisWarningBox(this);
    m_warningBox->setModal(true);
    m_errorBox = new QErrorMessage(this);
    m_errorBox->setModal(true);

    m_help = HelpClient::instance(this);
    m_help->configureFor(QDir(programDirectory).absolutePath());
    installEventFilter(m_help);
    m_mainWindow->installEventFilter(m_help);
    m_mainWindow->installEventFilter(this);  // the title's mark: see eventFilter

    m_designFrequency = new TUnitLineEdit(m_mainWindow);
    m_designFrequency->setToolTip(tr("Design Frequency"));
    // The design frequency's one limit (the wizard's and the project file reader's): nothing else
    // is taken, and the user is told why (after the entry, from the event loop).
    m_designFrequency->setLimits(0, kDesignFrequencyMaximumHz, kavro::OpenEnds::Minimum);
    m_designFrequency->setUnit(storedDesignFrequency());
    m_form.toolBar_Tools->addWidget(m_designFrequency);
    connect(m_designFrequency, &TUnitLineEdit::valueChanged, this, [this] {
        if (m_project)
            m_project->editDesignFrequency(m_designFrequency->unit());
    });
    auto* frequencyGuard = new FieldGuard(m_designFrequency, tr("Design frequency"));
    connect(frequencyGuard, &FieldGuard::refused, this, [this](const QString& text) {
        QTimer::singleShot(0, this, [this, text] {
            ask(m_mainWindow, {QMessageBox::Warning, "ZORAL", text, QMessageBox::Ok, QMessageBox::Ok});
        });
    });

    m_tabWidget = new FancyTabWidget(m_form.centralwidget);
    m_tabWidget->installEventFilter(m_help);
    m_actionBar = new FancyActionBar(m_tabWidget);
    m_tabWidget->cornerContainer()->layout()->addWidget(m_actionBar);
    m_mainWindow->setCentralWidget(m_tabWidget);

    m_positionLabel = new QLabel(tr("Position:   wwwwwwww mm   wwwwwwww mm"), m_tabWidget);
    m_positionLabel->setMinimumSize(m_positionLabel->sizeHint());
    m_positionLabel->clear();
    m_statusLabel = new QLabel(m_tabWidget);
    m_statusLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_tabWidget->statusBar()->addWidget(m_positionLabel);
    m_tabWidget->statusBar()->addWidget(m_statusLabel);
    const QIcon icon = resourceIcon(":/icons/Resources/zoral-icon.png", "ZORAL", 64);
    setWindowIcon(icon);
    m_mainWindow->setWindowIcon(icon);

    // The pages, each filled by its controller: the horn designer beside the property editor, the
    // analysis set-up, the optimisation variables and goals, and the results tree beside the plot
    // area.
    QWidget* geometryPage = page(m_tabWidget, true);
    m_geometry = new GeometryPageController(*this, geometryPage);
    m_tabWidget->insertTab(kTabGeometry, geometryPage,
                           resourceIcon(":/fancyactionbar/images/Layout_48_n_p.png", "Geometry", 48), tr("Geometry"));
    QWidget* analysisPage = page(m_tabWidget, false);
    QWidget* resultsPage = page(m_tabWidget, true);
    m_analysisSetup = new AnalysisSetupController(*this, analysisPage);
    m_results = new ResultsPageController(*this, resultsPage, m_analysisSetup->analysisTab(), m_help);
    m_tabWidget->insertTab(kTabAnalysis, analysisPage,
                           resourceIcon(":/fancyactionbar/images/Cog_2_48_n_p.png", "Analysis", 48), tr("Analysis"));
    auto* goalsTab = new QWidget(m_tabWidget);  // the goals page builds its own layout here
    m_optimisation = new OptimisationPagesController(*this, goalsTab);
    m_tabWidget->insertTab(kTabVariables, m_optimisation->variablesPage(),
                           resourceIcon(":/fancyactionbar/images/Sort_A_to_Z_48_n_p.png", "Variables", 48),
                           tr("Variables"));
    m_tabWidget->insertTab(kTabGoals, goalsTab,
                           resourceIcon(":/fancyactionbar/images/Soccer_Ball_48_n_p.png", "Goals", 48), tr("Goals"));
    m_tabWidget->insertTab(kTabResults, resultsPage,
                           resourceIcon(":/fancyactionbar/images/Line_Graph_with_Markers_48_n_p.png", "Results", 48),
                           tr("Results"));

    m_actionBar->addActionButton(0, m_form.action(ActionId::Analyse_horn));
    m_actionBar->addActionButton(1, m_form.action(ActionId::Optimise));

    connect(m_tabWidget, &FancyTabWidget::currentChanged, this, &ZoralGUI::hornChanged);
    m_tabWidget->setCurrentIndex(kTabGeometry);
    readWindowSettings(m_mainWindow, *m_geometry);

    const int recentCount = settings.value(key::recentSize, 5).toInt();
    for (int i = 0; i < recentCount; ++i) {
        auto* a = new QAction(this);
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] { openProject(a->data().toString()); });
        m_form.menuRecent_Projects->addAction(a);
        m_recentActions.append(a);
    }
    m_form.menuRecent_Projects->setToolTipsVisible(true);  // each entry's whole path
    showRecentFiles(m_recentActions);

    connect(m_connector.get(), &ZoralConnector::connectionFailure, this, [this](const QString& text) {
        QApplication::restoreOverrideCursor();
        ask(this, {QMessageBox::Critical, tr("ZORAL horn designer"), text, QMessageBox::Ok, QMessageBox::Ok});
    });
    connect(m_connector.get(), &ZoralConnector::connected, this, &ZoralGUI::zoralConnected);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_mainWindow->setEnabled(false);
    m_mainWindow->show();
    newProject(false);
    m_connector->setDirectory(QDir(programDirectory).absolutePath());
    try {
        m_connector->run(this, m_mainWindow->outFile, m_mainWindow->logFile);
    } catch (const TError&) {
        // The failure has been shown (the connector's connectionFailure); the program ends.
    }
    if (!m_proxy)
        return;

    connectActions();

    QMenu* toolbars = m_form.menuView->addMenu(tr("Toolbars"));
    const std::pair<QToolBar*, const char*> bars[] = {
        {m_form.toolBar_Project, "Project"}, {m_form.toolBar_Tools, "Tools"}, {m_form.toolBar_Analysis, "Analysis"}};
    for (const auto& [bar, text] : bars) {
        QAction* toggle = bar->toggleViewAction();
        toggle->setIconText(tr(text));
        toggle->setText(tr(text));
        toolbars->addAction(toggle);
    }
    m_form.action(ActionId::Export_SWE)->setEnabled(false);
    VersionCheck::automaticCheck(this);
}

ZoralGUI::~ZoralGUI()
{
    plot::plotexport::projectFolder() = nullptr;
    disconnect(qApp, nullptr, m_undoMenu, nullptr);  // the windows going below move the focus
    writeWindowSettings(m_mainWindow, *m_geometry);
    // The project's objects go while the proxy can still delete their twins; then the channel,
    // whose end tells the analysis program to quit.
    connectProject(nullptr);
    m_proxy.reset();
    ZoralProxy::destroy();
    m_endedChannel.reset();  // before the channel in use, whose files are the latest
    m_connector.reset();
    delete m_mainWindow;
}

void ZoralGUI::connectActions()
{
    m_form.action(ActionId::Quit)->setShortcut(QKeySequence(tr("Alt+F4")));
    m_form.connectAction(ActionId::Quit, this, &ZoralGUI::quit);
    connect(m_mainWindow, &TMainWindow::quit, this, &ZoralGUI::quit);
    m_form.action(ActionId::New)->setShortcut(QKeySequence::New);
    m_form.connectAction(ActionId::New, this, [this] { newProject(true); });
    m_form.connectAction(ActionId::Load, this, &ZoralGUI::loadProject);
    m_form.connectAction(ActionId::Close_Project, this, &ZoralGUI::closeProject);
    m_form.connectAction(ActionId::Save, this, &ZoralGUI::saveProject);
    m_form.connectAction(ActionId::SaveAs, this, &ZoralGUI::saveProjectAs);
    m_geometry->connectActions();
    m_optimisation->connectActions();
    m_form.action(ActionId::SelectAll)->setEnabled(false);
    m_form.action(ActionId::Delete)->setShortcuts(QKeySequence::Delete);
    m_form.connectAction(ActionId::Help, this, [this] { m_help->openHelp(); });
    m_form.connectAction(ActionId::Properties, this, &ZoralGUI::preferences);
    m_form.connectAction(ActionId::About, this, [this] {
        About box(m_mainWindow);
        box.exec();
    });
    m_form.connectAction(ActionId::Check_for_Updates, this, [this] {
        VersionCheck check(this, key::automaticVersionCheck(), false);
        if (check.sendRequest())
            check.exec();
    });
    m_form.action(ActionId::Segmented)->setEnabled(false);
    hornChanged();
}

void ZoralGUI::zoralConnected()
{
    ZoralProxy::create(m_connector->channel());
    m_proxy = ZoralProxy::instance();
    const std::shared_ptr<ChannelCom> channel = m_connector->channel();
    if (m_debugConsole) {
        m_debugConsole->setProxy(m_proxy);
        connect(channel.get(), &ChannelCom::writing, m_debugConsole, &DebugConsole::onDataWritten);
        connect(channel.get(), &ChannelCom::receiving, m_debugConsole, &DebugConsole::onDataReceived);
    }
    connect(channel.get(), &ChannelCom::transmitWarning, this, &ZoralGUI::showWarning);
    // Queued: the channel reports the loss from inside the request or run that met it.
    connect(channel.get(), &ChannelCom::connectionClosed, this, &ZoralGUI::analysisProgramEnded, Qt::QueuedConnection);
    connect(m_proxy.get(), &ZoralProxy::transmitError, this, [this](const QString& title, const QString& text) {
        m_errorBox->setWindowTitle(title);
        m_errorBox->showMessage(text);
    });
    m_optimisation->goalsPage()->setProxy(m_proxy);
    QApplication::restoreOverrideCursor();
    m_mainWindow->setEnabled(true);
}

void ZoralGUI::analysisProgramEnded()
{
    // Only the loss of the program in use counts: an earlier one's late report, the end at quit or
    // a start under way change nothing.
    if (m_restarting || !m_proxy || !m_connector || !m_proxy->channel() || m_proxy->channel()->isConnected())
        return;
    m_restarting = true;
    m_endedChannel = m_proxy->channel();
    QString outFile, logFile;
    try {
        m_connector->connectToAnalysis(this, outFile, logFile);
    } catch (const TError& e) {
        m_restarting = false;
        showUserMessage(MessageKind::Warning, "ZORAL",
                        tr("A new analysis program could not be started: %1\nPlease restart ZORAL.").arg(e.message));
        return;
    }
    const std::shared_ptr<ChannelCom> channel = m_connector->channel();
    m_mainWindow->outFile = outFile;
    m_mainWindow->logFile = logFile;
    m_proxy->replaceChannel(channel);
    if (m_debugConsole) {
        connect(channel.get(), &ChannelCom::writing, m_debugConsole, &DebugConsole::onDataWritten);
        connect(channel.get(), &ChannelCom::receiving, m_debugConsole, &DebugConsole::onDataReceived);
    }
    connect(channel.get(), &ChannelCom::transmitWarning, this, &ZoralGUI::showWarning);
    connect(channel.get(), &ChannelCom::connectionClosed, this, &ZoralGUI::analysisProgramEnded, Qt::QueuedConnection);
    try {
        sendProjectObjects(m_project.get(), *m_proxy);
        setStatusText(tr("A new analysis program was started"));
    } catch (const TError& e) {
        showUserMessage(MessageKind::Warning, "ZORAL",
                        tr("The project could not be given to the new analysis program: %1").arg(e.message));
    }
    m_restarting = false;
}

bool ZoralGUI::eventFilter(QObject* watched, QEvent* event)
{
    // The title's mark is the main window's modified flag, which the plot area changes too: a
    // maximised plot window hands its own flag to the main window and clears it when it closes. The
    // mark shows the project's clean state, whoever changed the flag.
    if (watched == m_mainWindow && event->type() == QEvent::ModifiedChange) {
        const bool modified = m_project && !m_project->isClean();
        if (m_mainWindow->isWindowModified() != modified)
            m_mainWindow->setWindowModified(modified);
    }
    return QWidget::eventFilter(watched, event);
}

void ZoralGUI::updateWindowTitle()
{
    m_mainWindow->setWindowTitle((m_project ? m_project->fileName() : QString()) + kTitleSuffix);
}

void ZoralGUI::addRecentFile(const QString& file)
{
    app::addRecentFile(file);
    showRecentFiles(m_recentActions);
    saveSettings(m_mainWindow);
}

QString ZoralGUI::statusText() const { return m_statusLabel->text(); }
QString ZoralGUI::positionText() const { return m_positionLabel->text(); }

void ZoralGUI::cursorPosition(QPointF metres)
{
    auto inUnit = [this](double m) {
        kavro::Unit u("m", m);
        try {
            u.setUnit(m_defaultLengthUnit);
            return std::pair(u.valueInUnit(), m_defaultLengthUnit);
        } catch (const kavro::BadUnitError&) {
            return std::pair(m, QString("m"));
        }
    };
    const auto [x, ux] = inUnit(metres.x());
    const auto [y, uy] = inUnit(metres.y());
    m_positionLabel->setText(
        QString("Position: %1 %2 %3 %4").arg(x, 9, 'f', 2, ' ').arg(ux).arg(y, 9, 'f', 2, ' ').arg(uy));
}

void ZoralGUI::hornChanged()
{
    TabStateInput in;
    in.stage = m_project ? m_project->stage() : kStageNoHorn;
    in.tab = m_tabWidget->currentIndex();
    if (const std::shared_ptr<Horn> horn = m_project ? m_project->horn() : nullptr) {
        in.hasExterior = horn->exterior() != nullptr;
        in.hasSubreflector = horn->subreflector() != nullptr;
    }
    const HornWidgetGL* view = m_geometry ? m_geometry->hornView() : nullptr;
    in.placing = view && (view->state() == MouseCreateExterior || view->state() == MouseCreateSubreflector);
    const TabState state = computeTabState(in);
    m_tabWidget->blockSignals(true);
    for (ActionId id : managedActions())
        m_form.action(id)->setEnabled(state.actions.contains(id));
    m_results->resultsFileGroup()->setEnabled(state.resultsFileGroup);
    m_results->windowGroup()->setEnabled(state.windowGroup);
    if (state.currentTab != m_tabWidget->currentIndex())
        m_tabWidget->setCurrentIndex(state.currentTab);
    for (int t = 0; t < kTabCount; ++t)
        m_tabWidget->enableTab(t, state.tabs[static_cast<std::size_t>(t)]);
    m_tabWidget->blockSignals(false);
    if (m_optimisation)
        m_optimisation->attachOptimVarsPage();
}

void ZoralGUI::quit()
{
    if (requestQuit()) {
        // Written here as well as on destruction, while a failure can still be told.
        writeWindowSettings(m_mainWindow, *m_geometry);
        saveSettings(m_mainWindow);
        QCoreApplication::exit(0);
    }
}

bool ZoralGUI::requestQuit()
{
    if (!m_project || m_project->isClean()) {
        closeProject();
        return true;
    }
    switch (askUnsavedChanges(m_mainWindow)) {
    case QMessageBox::Save:
        return saveProject();  // a save that did not happen keeps the program and the project
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void ZoralGUI::newProjectDialog()
{
    StartDialog dialog(m_mainWindow);
    dialog.installEventFilter(m_help);
    if (dialog.exec() != QDialog::Accepted)
        return;
    switch (dialog.choice) {
    case StartDialog::Wizard:
        m_geometry->edit().startWizard();
        break;
    case StartDialog::OpenProject:
        loadProject();
        break;
    case StartDialog::Recent:
        openProject(dialog.selectedFile());
        break;
    }
}

void ZoralGUI::setStatusText(QString text) { m_statusLabel->setText(text); }

void ZoralGUI::showWarning(QString title, QString text)
{
    m_warningBox->setWindowTitle(title);
    m_warningBox->tell(text);
}

void ZoralGUI::preferences()
{
    ProjectProperties dialog(kApplicationName, kProgramVersion, m_mainWindow);
    if (dialog.exec() == QDialog::Accepted) {
        m_defaultLengthUnit = QSettings().value(key::lengthUnit, "mm").toString();
        saveSettings(m_mainWindow);
    }
}

}  // namespace zoral::app
