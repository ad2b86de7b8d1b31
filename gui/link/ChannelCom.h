// ChannelCom.h — the GUI's end of the loopback channel to zoral-analysis: it listens, starts the
// program, admits only the peer that proves the one-time token, frames every message (4-byte
// little-endian length, then the bytes), turns replies into results, TErrors and signals.
#pragma once
#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QWidget;

Q_DECLARE_METATYPE(std::vector<char>)

namespace zoral::link {

class ChannelCom : public QObject {
    Q_OBJECT
public:
    explicit ChannelCom(QWidget* parent = nullptr);
    ~ChannelCom() override;

    // Starts program "background 127.0.0.1:<port> dummy.kmd outFile logFile" and waits for its
    // connection; 0 when it connected and proved the token, -1 otherwise (the user was told why, and
    // a program that never proved itself has been ended).
    int start(const std::string& program, const QString& outFile, const QString& logFile);
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }  // 50 s unless a test says otherwise
    // Each connection gets this long of its own to present the token; the others keep being accepted.
    void setAdmissionSlot(int ms) { m_admissionSlotMs = ms; }
    // Once a reply has begun, the longest silence before the peer counts as stalled.
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }
    // How long the end of the session waits for the program to answer "quit" before it ends the
    // program it started (10 s unless a test says otherwise).
    void setQuitTimeout(int ms) { m_quitTimeoutMs = ms; }
    // Takes an already admitted connection (owned from now on), as start does for the one that
    // proved the token; for peers that were admitted elsewhere.
    void attachConnection(QTcpSocket* socket);
    bool isConnected() const;
    qint64 processId() const { return m_processId; }  // of the program start launched; 0 before
    // Why the last read failed (a stalled, oversized or lost reply); empty after a good one.
    QString lastFailure() const { return m_failure; }

    // The largest reply accepted. The analysis program sends each reply in one piece; the biggest
    // are 3D plots, 32 bytes per vertex: a radiation pattern at resolution r is about 2 MiB times r
    // squared (r = 20 is 0.8 GiB). A larger announcement is a broken peer, never an allocation:
    // memory grows only with the bytes that arrive.
    static constexpr std::int32_t kMaxReply = std::int32_t{1} << 30;

    bool send(const char* data, int length);
    bool receive(std::vector<char>& reply);
    std::vector<char> receiveReply();
    bool waitForReply();
    std::vector<char> request(const std::string& command);
    std::vector<char> requestBytes(const std::vector<char>& data);
    QByteArray requestText(const QString& command);
    void sendAsync(const std::string& command);

    // Texts travel as UTF-8, the bytes the analysis program takes as they come (paths, comments,
    // titles in any script). commandBytes gives them, or throws TError naming the character that
    // cannot travel: the zero character (a command ends at its first zero byte) and half of a
    // surrogate pair (no character at all). Nothing is ever changed or dropped on the way.
    static QByteArray commandBytes(const QString& text);
    void clearBuffer() { m_buffer.clear(); }
    // text in a 132-byte record, blank-padded; a longer text is cut before the first character
    // that does not fit whole.
    void appendRecord(const QString& text);
    void appendText(const QString& text);
    std::vector<char> buffer() const { return m_buffer; }
    std::vector<char> sendBuffer();
    void sendBufferAsync();

    // Function instances and expressions.
    std::vector<std::string> browseFunctions();  // instance names, as listed
    // A new instance c_NNNNN calling function on target with the argument text; returns its name.
    std::string createFunction(const std::string& target, const std::string& function, const std::string& arguments);
    double calculate(const QString& expression, const QStringList& names, const QList<double>& values);

    // Reply readers; each reply carries the appended zero byte. Texts in replies are UTF-8.
    static QString kind(const std::vector<char>& reply);
    static QString errorText(const std::vector<char>& reply);
    static QList<double> parseValueList(const std::vector<char>& reply, int offset);
    static QStringList parseNameList(const std::vector<char>& reply, int factor);
    static QStringList parseItemList(const std::vector<char>& reply, int fieldsPerItem);
    static QStringList parseRecordList(const std::vector<char>& reply);
    static QStringList parseCountedRecordList(const std::vector<char>& reply, int fieldsPerItem);
    static QString field(const std::vector<char>& reply, std::size_t start);

    QString outFile() const { return m_outFile; }
    QString logFile() const { return m_logFile; }

signals:
    void okMessage(std::vector<char> reply);
    void errorMessage(QString text);
    void infoMessage(QString text);
    void warningMessage(QString text);
    void progressMessage(QString text);
    void progressMessage2(QString text);
    void transmitWarning(QString title, QString text);
    void okSave();
    void progressNamesResiduals(QStringList names);
    void progressNamesVariables(QStringList names);
    void progressResiduals(double iteration, QList<double> values);
    void progressVariables(double iteration, QList<double> values);
    void writing(QByteArray bytes);
    void receiving(QByteArray bytes);
    // The peer closed the connection; text is what the user was told.
    void connectionClosed(QString text);

public slots:
    void onDataReady();
    void connectionLost();
    void error(QAbstractSocket::SocketError);

private:
    enum class ReadEnd { Done, Closed, Stalled, Failed };
    std::vector<char> parseReply();
    int classifyReply(std::vector<char>& reply);
    QTcpSocket* admitOne(const QByteArray& token);
    void endStartedProgram(const QString& endpoint);
    ReadEnd readBytes(std::vector<char>& out, std::size_t n);
    void dropConnection(const QString& reason);
    void reportLost(const QString& reason);
    void stop();
    void keepLatestLogs();

    QWidget* m_parent;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    QString m_outFile, m_logFile;
    std::vector<char> m_buffer;
    int m_connectTimeoutMs = 50000;
    int m_admissionSlotMs = 2000;
    int m_replyTimeoutMs = 10000;
    int m_quitTimeoutMs = 10000;
    QString m_endpoint;  // of the program start launched
    qint64 m_processId = 0;
    QString m_failure;
};

// Windows-convention command line of a program and its arguments (kept for logs and tests).
QString quoteArguments(QString program, const QStringList& arguments);

// A directory for the analysis program's out and log files that only this user can reach (0700),
// created on first use; empty when none can be made.
QString privateTempDirectory();

// The environment variable that carries the one-time channel token to zoral-analysis.
inline constexpr const char* kChannelTokenVariable = "ZORAL_CHANNEL_TOKEN";

}  // namespace zoral::link
