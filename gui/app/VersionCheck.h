// VersionCheck.h — asks the update server whether a newer release exists, and the small message box
// with the automatic-check switch in which the answer is shown.
#pragma once
#include <QByteArray>
#include <QDialog>
#include <QString>

class QAuthenticator;
class QDateTime;
class QCheckBox;
class QLabel;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;
class QProgressBar;

namespace zoral::app {

class CheckMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit CheckMessageBox(QWidget* parent = nullptr);
    void setMessageText(const QString& text);
    void setCheckBoxText(const QString& text);
    QLabel *iconLabel, *textLabel;
    QCheckBox* checkBox;

signals:
    void settingStateChanged(int state);

public slots:
    void receiveStateChanged(int state);
};

// The outcome of one reply document.
struct VersionVerdict {
    enum Kind { Newer, UpToDate, Failed } kind = Failed;
    QString text;
};

class VersionCheck : public QDialog {
    Q_OBJECT
public:
    VersionCheck(QWidget* parent, QString settingsKey, bool automatic);
    ~VersionCheck() override;

    // "zoral_<platform>_<architecture><pointer bits>", e.g. "zoral_linux_amd64".
    static QString entryName();
    // The largest reply that is read: the server's list of versions is a few lines. A longer
    // reply is refused as soon as it is announced or has come this far.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024;

    // The verdict on a reply: the first "software" element named entry decides. A reply that is
    // not XML has no entry; one larger than kMaxReplyBytes or nested too deep for the XML reader
    // is refused, and the failure names source (the address asked) and why.
    static VersionVerdict parseReply(const QByteArray& reply, const QString& entry, const QString& source = {});
    static QString failureText(const QString& reason = {});
    // Runs a due automatic check at start: at most once per calendar day, while the switch is on.
    static void automaticCheck(QWidget* parent);
    // Due when the stored time (ISO 8601) lies on an earlier day than now, or equals now (no
    // time was stored).
    static bool isCheckDue(const QDateTime& now, const QString& stored);

    // Sends the request; false (and the failure shown, for a check the user asked for) when no
    // update server is configured.
    bool sendRequest();
    CheckMessageBox* messageBox() const { return m_messageBox; }

public slots:
    void reject() override;
    void receiveStateChange(int state);

private:
    void onFinished();
    // Ends the open request, if any, without its finished() reaching onFinished.
    void abortRequest();
    void showFailure(const QString& reason);
    void showVerdict(const VersionVerdict& verdict);

    QString m_settingsKey;
    bool m_automatic;
    QNetworkAccessManager* m_web;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_received;  // of the reply, at most one byte past kMaxReplyBytes
    CheckMessageBox* m_messageBox;
    QLabel* m_label;
    QProgressBar* m_progressBar;
};

}  // namespace zoral::app
