// HelpClient.cpp — About box form and the viewer process.
#include "HelpClient.h"

#include "AppInfo.h"
#include "LogCategories.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

namespace zoral::app {
namespace {

// Returns a reference to the pointer, not a copy, so that instance() can fill the one shared slot
// and the destructor can empty it again. It starts as null, and nothing is created until
// instance() asks for it.
HelpClient*& theClient()
{
    static HelpClient* client = nullptr;
    return client;
}

// The frame belongs to parent from the start; the layout it is added to only places it.
QFrame* line(QWidget* parent, const char* name, const QString& help)
{
    auto* l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    l->setWhatsThis(help);
    return l;
}

}  // namespace

About::About(QWidget* parent) : QDialog(parent)
{
    setObjectName("About");
    // A fixed size takes away resizing, so longer texts have to fit the space that is there.
    setFixedSize(478, 359);
    setWindowIcon(QIcon(":/icons/Resources/zoral-icon.png"));
    setWindowTitle(tr("About ZORAL"));
    setWhatsThis(tr("The indispensable About Box."));
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    auto* splash = new QLabel(this);
    splash->setObjectName("label_Splash");
    splash->setPixmap(QPixmap(":/icons/Resources/aboutlogo.png"));
    QSizePolicy splashPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    splashPolicy.setHorizontalStretch(10);
    splashPolicy.setVerticalStretch(10);
    splash->setSizePolicy(splashPolicy);
    splash->setBaseSize(279, 339);
    splash->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignTop);
    splash->setWhatsThis(tr("The KAVRO logo."));
    // Made without a parent: addLayout() below hands it to the grid, which then owns it.
    auto* box = new QVBoxLayout;
    box->setObjectName("vboxLayout");
    auto* version = new QLabel(this);
    version->setObjectName("versionlabel");
    version->setWhatsThis(tr("The current version of ZORAL."));
    version->setText(QString("<h1> ZORAL</h1> <h2>Version %1</h2>").arg(kProgramVersion));
    auto* text = new QLabel(this);
    text->setObjectName("label");
    text->setWordWrap(true);
    text->setWhatsThis(tr("A brief explanation of the name ZORAL."));
    text->setText(
        tr("<p style=\"font-family:Helvetica; font-size:12pt\">ZORAL stands for the corrugated horn "
           "analysis program of KAVRO: it designs a feed horn and computes its fields.</p>"
           "<p style=\"font-family:Helvetica; font-size:12pt\">A design and analysis tool for "
           "rotationally symmetric smooth or corrugated horns.</p>"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName("buttonBox");
    buttons->setCenterButtons(true);
    buttons->setWhatsThis(tr("An OK button."));
    box->addWidget(version);
    box->addWidget(line(this, "line", tr("A horizontal line.")));
    box->addWidget(text);
    box->addWidget(line(this, "line_2", tr("Another horizontal line.")));
    box->addWidget(buttons);
    grid->addWidget(splash, 0, 0);
    grid->addLayout(box, 0, 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The parent counts only in the call that creates the client; later calls return the existing one
// and ignore the argument.
HelpClient* HelpClient::instance(QObject* parent)
{
    if (!theClient())
        theClient() = new HelpClient(parent);
    return theClient();
}

HelpClient::HelpClient(QObject* parent) : QObject(parent), m_process(new QProcess(this))
{
    // The viewer's error output is drained and dropped: the user reads the manual, not its log.
    // A viewer that does not start is reported by openHelp's result and in the debug output.
    connect(m_process, &QProcess::readyReadStandardError, this, [this] { m_process->readAllStandardError(); });
    connect(m_process, &QProcess::errorOccurred, this, [] { qCDebug(logApp, "Pagescope failed"); });
}

// Emptying the slot lets a later instance() create a new client instead of returning a dangling
// pointer, for example after the parent has deleted this one. The process is a child object, so a
// viewer still running is killed with the client.
HelpClient::~HelpClient()
{
    if (theClient() == this)
        theClient() = nullptr;
}

// The viewer's path has to be taken before cd() moves dir. For /opt/zoral/bin the viewer is
// /opt/zoral/bin/pagescope and the manual is looked for in /opt/zoral/Documentation.
void HelpClient::configureFor(const QString& programDirectory)
{
    QDir dir(programDirectory);
    // The viewer is taken from the program's own folder only, never from the search path.
    m_program = dir.absoluteFilePath("pagescope");
    // cd() returns false when the folder does not exist.
    if (!dir.cd("../Documentation"))
        dir = QDir(programDirectory);
    // The name carries the program version, so a manual named for another version is not found.
    // Only the path is built here; whether the file exists is not checked.
    m_document = dir.absoluteFilePath(QString("ZORAL-%1-Manual.pdf").arg(kProgramVersion));
}

bool HelpClient::openHelp()
{
    // A viewer that is still starting counts as running too.
    if (m_process->state() != QProcess::NotRunning)
        return true;  // one viewer at a time
    // The manual's path is passed as one list element, so spaces in it need no quoting.
    m_process->start(m_program, {m_document}, QIODevice::ReadWrite);
    // Blocks the caller until the viewer has started or failed, for 30 seconds at most.
    return m_process->waitForStarted(30000);
}

// Sees only the events of objects this client was installed on as an event filter.
bool HelpClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast is valid only because the event type was checked first.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_Help) {
            openHelp();
            // The key is consumed even when the viewer did not start, so the watched object never
            // gets it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zoral::app
