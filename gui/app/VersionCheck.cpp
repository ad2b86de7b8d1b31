// VersionCheck.cpp — the request, the reply's verdict and the automatic daily check.
#include "VersionCheck.h"

#include "AppInfo.h"
#include "BoundedXml.h"
#include "ProjectFile.h"

#include <QAuthenticator>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSettings>
#include <QSysInfo>
#include <QVBoxLayout>

namespace zoral::app {
namespace {

QString supportSite()
{
    // A value of blanks counts as unset. The fallback is a phrase and not an address, because the
    // result is put into the middle of sentences.
    const QString site = QSettings().value(key::supportSite).toString().trimmed();
    return site.isEmpty() ? QObject::tr("the ZORAL support site") : site;
}

}  // namespace

CheckMessageBox::CheckMessageBox(QWidget* parent) : QDialog(parent)
{
    // The labels and the check box get their real content from the owner. Only the icon and check
    // box members are touched from outside directly.
    iconLabel = new QLabel(this);
    iconLabel->setAlignment(Qt::AlignCenter);
    textLabel = new QLabel(tr("Information"), this);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text quotes the server's reply: it is shown as it is, never interpreted as markup.
    textLabel->setTextFormat(Qt::PlainText);
    checkBox = new QCheckBox(tr("Setting"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(iconLabel, 0, 0);
    grid->addWidget(textLabel, 0, 1);
    grid->addWidget(checkBox, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The box stores nothing itself: a change of the tick goes out as settingStateChanged, and
    // VersionCheck::receiveStateChange writes it.
    connect(checkBox, &QCheckBox::stateChanged, this, &CheckMessageBox::receiveStateChanged);
}

void CheckMessageBox::setMessageText(const QString& text) { textLabel->setText(text); }
void CheckMessageBox::setCheckBoxText(const QString& text) { checkBox->setText(text); }
void CheckMessageBox::receiveStateChanged(int state) { emit settingStateChanged(state); }

VersionCheck::VersionCheck(QWidget* parent, QString settingsKey, bool automatic)
    : QDialog(parent),
      m_settingsKey(std::move(settingsKey)),
      m_automatic(automatic),
      m_web(new QNetworkAccessManager(this)),
      m_messageBox(new CheckMessageBox(this))
{
    setObjectName("VersionCheck");
    resize(414, 95);
    setWindowIcon(QIcon(":/icons/Resources/analysis-progress.png"));
    setWindowTitle(tr("ZORAL - Checking for Updates"));
    auto* box = new QVBoxLayout(this);
    m_label = new QLabel(tr("Checking for updates..."), this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setMaximum(100);
    m_progressBar->setValue(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->addWidget(m_label);
    box->addWidget(m_progressBar);
    box->addStretch();
    box->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel goes through the override, which ends the request before closing, while OK only
    // closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &VersionCheck::reject);
    connect(m_messageBox, &CheckMessageBox::settingStateChanged, this, &VersionCheck::receiveStateChange);
    // No credentials are ever given: an authentication request ends the check.
    connect(m_web, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy&, QAuthenticator*) { showFailure(tr("Proxy authentication required.")); });
    connect(m_web, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply*, QAuthenticator*) { showFailure(tr("Remote authentication required.")); });

    if (parent)
        m_messageBox->setWindowIcon(parent->windowIcon());
    m_messageBox->setWindowTitle(tr("ZORAL - Check for Updates"));
    m_messageBox->iconLabel->setPixmap(QPixmap(":/icons/Resources/update-check-success-big.png"));
    m_messageBox->setCheckBoxText(tr("Automatic on-line version check."));
    // The change handler is already connected, so loading the stored tick with signals on would
    // write the setting straight back.
    m_messageBox->checkBox->blockSignals(true);
    m_messageBox->checkBox->setChecked(QSettings().value(m_settingsKey, false).toBool());
    m_messageBox->checkBox->blockSignals(false);
}

// A request can still be open here, since closing with OK does not end it. It is ended while the
// members its handlers use still exist.
VersionCheck::~VersionCheck() { abortRequest(); }

void VersionCheck::abortRequest()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // Cleared before anything else, so a nested call finds no open request. Without the disconnect
    // below, abort() would run onFinished, which would then use a null m_reply.
    m_reply = nullptr;
    // abort() emits finished() at once: the request is already ended here.
    reply->disconnect(this);
    reply->abort();
    // Deletion is deferred because this can run inside one of the reply's own signals, for example
    // readyRead by way of showFailure.
    reply->deleteLater();
}

QString VersionCheck::entryName()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    const QString bits = QString::number(QSysInfo::WordSize);
    // The width is that of the program, not of the processor: a 32-bit build on an x86_64
    // processor has word size 32 and gives zoral_linux_ia32, a 64-bit build gives
    // zoral_linux_amd64.
    const QString arch = cpu == "x86_64" || cpu == "i386" ? (bits == "64" ? "amd" : "ia") : cpu;
    return "zoral_linux_" + arch + bits;
}

QString VersionCheck::failureText(const QString& reason)
{
    QString text =
        tr("Failed to check for updates.\nPlease check %1 for the newest version of ZORAL.").arg(supportSite());
    // The reason is appended after arg() has run, so a percent sign in it is not taken for a
    // placeholder.
    if (!reason.isEmpty())
        text += "\nError: " + reason;
    return text;
}

VersionVerdict VersionCheck::parseReply(const QByteArray& reply, const QString& entry, const QString& source)
{
    QDomDocument document("versions");
    // An unreadable reply leaves an empty document: no entry. One that is too large or too deep
    // for the reader is a failure of its own, with its reason.
    const values::BoundedRead read = values::readBoundedXml(document, reply, kMaxReplyBytes);
    if (read.status == values::BoundedRead::TooLarge || read.status == values::BoundedRead::TooDeep)
        return {
            VersionVerdict::Failed,
            failureText(
                tr("The reply from %1 is %2.").arg(source.isEmpty() ? tr("the update server") : source, read.reason))};
    // After an unreadable reply this list is empty, the loop is passed over and the failure at the
    // end, without a reason, is returned.
    const QDomNodeList software = document.elementsByTagName("software");
    for (int i = 0; i < software.size(); ++i) {
        const QDomElement e = software.at(i).toElement();
        if (e.attribute("name") != entry)
            continue;
        const QString version = e.attribute("version");
        // Only a strictly higher version counts as newer. An equal or lower one on the server
        // falls through to up-to-date, so a build ahead of the server's list is not told to
        // change.
        if (compareVersions(version, kProgramVersion) > 0)
            return {VersionVerdict::Newer, tr("A newer version is available!\nYou are currently using version %1\n"
                                              "Version %2 is available from %3")
                                               .arg(kProgramVersion, version, supportSite())};
        return {VersionVerdict::UpToDate, tr("ZORAL is up-to-date!")};
    }
    return {VersionVerdict::Failed, failureText()};
}

bool VersionCheck::sendRequest()
{
    QString server = QSettings().value(key::updateServer).toString().trimmed();
    // The two ways differ only in the message: a check at start ends silently when no server is
    // set, one the user asked for says so. No request is open yet in either.
    if (server.isEmpty()) {
        if (!m_automatic)
            showFailure(tr("No update server configured."));
        else
            QDialog::reject();
        return false;
    }
    if (!server.contains("://"))
        server = "http://" + server;
    QUrl url(server);
    // Replaces whatever path the setting holds: a server entered as host/x is asked for
    // /software.xml, not /x/software.xml.
    url.setPath("/software.xml");
    m_reply = m_web->get(QNetworkRequest(url));
    m_received.clear();
    // The reply is taken as it comes and refused one byte past the bound, or as soon as its
    // announced length passes the bound; the network layer holds no more than that meanwhile.
    m_reply->setReadBufferSize(kMaxReplyBytes + 1);
    const QString tooLarge =
        tr("The reply from %1 is larger than %2.").arg(url.toString(), values::byteCountText(kMaxReplyBytes));
    connect(m_reply, &QNetworkReply::readyRead, this, [this, tooLarge] {
        // Reads only up to one byte past the bound of 65536. With 65000 bytes held, at most 537
        // more are taken, and the total of 65537 is enough to tell that the reply is too large.
        m_received += m_reply->read(kMaxReplyBytes + 1 - m_received.size());
        if (m_received.size() > kMaxReplyBytes)
            showFailure(tooLarge);
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this, tooLarge](qint64 done, qint64 total) {
        if (total > kMaxReplyBytes) {
            showFailure(tooLarge);
            return;
        }
        // An unknown length arrives as -1 and becomes the range 0 to 0, which QProgressBar shows
        // as a busy indicator. The checks and caps keep both casts within int.
        m_progressBar->setRange(0, static_cast<int>(std::max<qint64>(total, 0)));
        m_progressBar->setValue(static_cast<int>(std::min(done, kMaxReplyBytes)));
    });
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheck::onFinished);
    return true;
}

void VersionCheck::onFinished()
{
    QNetworkReply* reply = m_reply;
    // From here on abortRequest finds nothing to end. The reply itself stays readable below, as
    // deleteLater waits for the event loop.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return;  // aborted by Cancel: nothing to say
    if (reply->error() != QNetworkReply::NoError) {
        showFailure(reply->errorString());
        return;
    }
    // Closes the progress dialog before the answer opens. Bytes not yet delivered through
    // readyRead are then collected, still within the bound, so that the whole reply is judged.
    QDialog::accept();
    m_received += reply->read(kMaxReplyBytes + 1 - m_received.size());
    showVerdict(parseReply(m_received, entryName(), reply->url().toString()));
}

void VersionCheck::showFailure(const QString& reason)
{
    // Must come before exec(): the box runs its own event loop, in which further signals of the
    // reply could open a second failure box.
    abortRequest();
    m_messageBox->iconLabel->setPixmap(QPixmap(":/icons/Resources/update-check-failure-big.png"));
    m_messageBox->setMessageText(failureText(reason));
    m_messageBox->exec();
    QDialog::reject();
}

void VersionCheck::showVerdict(const VersionVerdict& verdict)
{
    if (verdict.kind == VersionVerdict::Failed)
        m_messageBox->iconLabel->setPixmap(QPixmap(":/icons/Resources/update-check-failure-big.png"));
    m_messageBox->setMessageText(verdict.text);
    // Only an automatic check that finds nothing newer stays silent; a newer version or a failure
    // is shown in either mode.
    if (verdict.kind != VersionVerdict::UpToDate || !m_automatic)
        m_messageBox->exec();
}

// Escape and the window's close button end the request too, since QDialog routes both to reject().
void VersionCheck::reject()
{
    abortRequest();
    QDialog::reject();
}

void VersionCheck::receiveStateChange(int state)
{
    if (m_settingsKey.isEmpty() || state == Qt::PartiallyChecked)
        return;
    // Stored as 1 or 0, which the constructor and automaticCheck read back with toBool().
    QSettings().setValue(m_settingsKey, state == Qt::Checked ? 1 : 0);
}

bool VersionCheck::isCheckDue(const QDateTime& now, const QString& stored)
{
    const QDateTime latest = QDateTime::fromString(stored, Qt::ISODate);
    // Counts whole calendar days: a time stored yesterday gives -1 and is due, one from earlier
    // today gives 0 and is not. The last test compares text to the second, which is how
    // automaticCheck marks that no time was stored.
    return !latest.isValid() || now.date().daysTo(latest.date()) < 0 ||
           latest.toString(Qt::ISODate) == now.toString(Qt::ISODate);
}

void VersionCheck::automaticCheck(QWidget* parent)
{
    QSettings s;
    if (!s.value(key::automaticVersionCheck(), false).toBool())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // With nothing stored, the default is this same now, which isCheckDue recognises as due.
    const bool due = isCheckDue(now, s.value(key::latestVersionCheck(), now.toString(Qt::ISODate)).toString());
    // Written before the request and even when no check is due, so a failed or cancelled check is
    // not repeated that day. A stored time in the future is also brought back to now, making the
    // next day's check due again.
    s.setValue(key::latestVersionCheck(), now.toString(Qt::ISODate));
    if (!due)
        return;
    VersionCheck check(parent, key::automaticVersionCheck(), true);
    // The reply is handled in the event loop that exec() runs. When sendRequest returns false the
    // check is already over, and opening the dialog would leave it waiting for nothing.
    if (check.sendRequest())
        check.exec();
}

}  // namespace zoral::app
