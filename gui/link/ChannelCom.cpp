// ChannelCom.cpp — server and admission, framing, synchronous and asynchronous replies, the
// outgoing record buffer, the list-reply readers and the end of the session.
#include "ChannelCom.h"

#include "AttributeCodec.h"
#include "KavroValues.h"
#include "LogCategories.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProcess.h"
#include "wire_bytes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

using namespace zoral::values;

namespace zoral::link {

namespace {

constexpr std::size_t kRecord = 132;
// Connections waiting for admission at one time. When one more arrives, the oldest that has sent
// nothing gives way to it, so strangers that connect first can never fill the door for the program.
constexpr int kMaxCandidates = 64;
// Connections the system queues for the listener before they are accepted: room for a crowd of
// strangers that arrives before the admission loop runs, so that none of them, nor the program
// after them, has to try again a second later.
constexpr int kListenQueue = 1024;

// Compares in time that depends only on the lengths, so the token cannot be guessed byte by byte.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Listens on a free loopback port (the system picks it) with a queue of kListenQueue; QTcpServer's
// own listen has a fixed short queue. Falls back to that listen when the socket cannot be made.
void listenOnLoopback(QTcpServer& server)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(fd, kListenQueue) == 0 && server.setSocketDescriptor(fd))
        return;
    if (fd >= 0)
        ::close(fd);
    server.listen(QHostAddress::LocalHost, 0);
}

}  // namespace

ChannelCom::ChannelCom(QWidget* parent) : QObject(nullptr), m_parent(parent)
{
    qRegisterMetaType<std::vector<char>>("std::vector<char>");
    qRegisterMetaType<QList<double>>("QList<double>");
}

ChannelCom::~ChannelCom()
{
    if (m_socket) {
        try {
            stop();
        } catch (const TError& e) {
            zoral::values::showUserMessage(zoral::values::MessageKind::Critical, "ZORAL", e.message);
        }
    }
    delete m_server;
    keepLatestLogs();
}

bool ChannelCom::isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

int ChannelCom::start(const std::string& program, const QString& outFile, const QString& logFile)
{
    m_server = new QTcpServer;
    // Room for several at once: a stranger that connects first must not hold the door.
    m_server->setMaxPendingConnections(kMaxCandidates);
    listenOnLoopback(*m_server);
    const QString endpoint = QString("127.0.0.1:%1").arg(m_server->serverPort());
    m_endpoint = endpoint;
    m_outFile = outFile;
    m_logFile = logFile;
    const QString prog = QString::fromStdString(program);
    const QStringList arguments = {"background", endpoint, "dummy.kmd", outFile, logFile};
    const QByteArray token = newToken();
    m_processId = 0;
    if (!ZoralProcess::startHidden(prog, arguments, {{kChannelTokenVariable, QString::fromLatin1(token)}},
                                   &m_processId)) {
        qCDebug(logLink, "PP - Failed to start the process!  %s ", qPrintable(prog));
        qCDebug(logLink, "With arguments:");
        for (const QString& a : arguments)
            qCDebug(logLink, "\t%s", qPrintable(a));
        zoral::values::showUserMessage(zoral::values::MessageKind::Information, "zoral info",
                                       "Failed to start background process: " + prog + " background " + endpoint);
        return -1;
    }
    m_socket = admitOne(token);
    if (!m_socket) {
        qCDebug(logLink, "PP - Got no connection to analysis module!");
        endStartedProgram(endpoint);
        zoral::values::showUserMessage(zoral::values::MessageKind::Information, "zoral info",
                                       tr("Timeout.. no connection to analysis module!"));
        return -1;
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        qCDebug(logLink, "Connected!!!");
    m_server->close();
    attachConnection(m_socket);
    return 0;
}

void ChannelCom::attachConnection(QTcpSocket* socket)
{
    m_socket = socket;
    m_failure.clear();
    m_socket->setTextModeEnabled(false);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);  // requests are small and wait for replies
    connect(m_socket, &QTcpSocket::disconnected, this, &ChannelCom::connectionLost, Qt::UniqueConnection);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ChannelCom::error, Qt::UniqueConnection);
}

namespace {

// A connection that has yet to present the token, with the time it has left to do so.
struct Candidate {
    QTcpSocket* socket;
    QDeadlineTimer slot;
    QByteArray got;
};

enum class Proof { Pending, Good, Bad };

// What the candidate's bytes so far say: the first message must be exactly the token.
Proof examine(Candidate& c, const QByteArray& token)
{
    const int wanted = 4 + token.size();
    if (c.socket->bytesAvailable() > 0 && c.got.size() < wanted)
        c.got += c.socket->read(wanted - c.got.size());
    if (c.got.size() >= 4 && zoral::wire::readInt32(c.got.constData()) != token.size())
        return Proof::Bad;  // no need to wait for the rest of a message of the wrong length
    if (c.got.size() == wanted)
        return sameSecret(c.got.mid(4), token) ? Proof::Good : Proof::Bad;
    if (c.socket->state() != QAbstractSocket::ConnectedState || c.slot.hasExpired())
        return Proof::Bad;
    return Proof::Pending;
}

void drop(QTcpSocket* socket)
{
    socket->abort();
    delete socket;
}

// The candidate that has waited longest without a byte, after taking what has arrived; the oldest
// of all when every one has begun a message.
std::vector<Candidate>::iterator oldestSilent(std::vector<Candidate>& candidates)
{
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        it->socket->waitForReadyRead(0);
        if (it->got.isEmpty() && it->socket->bytesAvailable() == 0)
            return it;
    }
    return candidates.begin();
}

}  // namespace

// Waits until a connection presents the token, up to the connect timeout. Every connection is
// accepted as it comes and given its own admission slot; those that send anything else, leave or
// stay silent past their slot are dropped, while the others (the real program among them) go on.
QTcpSocket* ChannelCom::admitOne(const QByteArray& token)
{
    std::vector<Candidate> candidates;
    QTcpSocket* admitted = nullptr;
    const QDeadlineTimer deadline(m_connectTimeoutMs);
    while (!admitted) {
        while (m_server->hasPendingConnections()) {
            QTcpSocket* socket = m_server->nextPendingConnection();
            if (candidates.size() >= static_cast<std::size_t>(kMaxCandidates)) {
                const auto gives_way = oldestSilent(candidates);  // the real program sends its token at once
                drop(gives_way->socket);
                candidates.erase(gives_way);
            }
            candidates.push_back({socket, QDeadlineTimer(m_admissionSlotMs), {}});
        }
        for (auto it = candidates.begin(); it != candidates.end() && !admitted;) {
            const Proof proof = examine(*it, token);
            if (proof == Proof::Pending) {
                ++it;
                continue;
            }
            if (proof == Proof::Good) {
                admitted = it->socket;
            } else {
                qCDebug(logLink, "PP - Refused a connection without the channel token");
                drop(it->socket);
            }
            it = candidates.erase(it);
        }
        if (admitted || deadline.hasExpired())
            break;
        // Sleep until a connection or bytes arrive, a slot ends or the time is up.
        qint64 wait = deadline.remainingTime();
        std::vector<pollfd> fds{{static_cast<int>(m_server->socketDescriptor()), POLLIN, 0}};
        for (const Candidate& c : candidates) {
            wait = std::min(wait, c.slot.remainingTime());
            fds.push_back({static_cast<int>(c.socket->socketDescriptor()), POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<qint64>(wait, 1, 1000))) <= 0)
            continue;
        if (fds[0].revents != 0)
            m_server->waitForNewConnection(0);
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                candidates[i - 1].socket->waitForReadyRead(0);  // takes the bytes, or notes the close
    }
    for (const Candidate& c : candidates)
        drop(c.socket);
    return admitted;
}

// Ends the program that start launched and that never proved itself, so that it does not wait
// forever for a GUI that has given up. Only a process whose command line still names this
// channel's endpoint is ours: an id freed and taken again belongs to someone else.
void ChannelCom::endStartedProgram(const QString& endpoint)
{
    if (m_processId <= 0)
        return;
    const QString proc = QString("/proc/%1").arg(m_processId);
    QFile cmdline(proc + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().split('\0').contains(endpoint.toLatin1()))
        return;
    const auto gone = [&proc] {
        QFile stat(proc + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        return close < 0 || line.mid(close + 2, 1) == "Z";  // a zombie has ended; its parent reaps it
    };
    ::kill(static_cast<pid_t>(m_processId), SIGTERM);
    QDeadlineTimer grace(2000);
    while (!gone() && !grace.hasExpired())
        ::usleep(20000);
    if (!gone())
        ::kill(static_cast<pid_t>(m_processId), SIGKILL);
    qCDebug(logLink, "PP - Ended the analysis program (process %lld) that did not connect", m_processId);
}

bool ChannelCom::send(const char* data, int length)
{
    if (!m_socket || !data || length < 1 || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // One write for the length and the body, so no small segment waits for an acknowledgement.
    std::vector<char> message;
    message.reserve(static_cast<std::size_t>(length) + 4);
    zoral::wire::appendInt32(message, length);
    message.insert(message.end(), data, data + length);
    m_socket->write(message.data(), static_cast<qint64>(message.size()));
    const bool ok = m_socket->flush() || m_socket->bytesToWrite() == 0;
    emit writing(QByteArray(data, length));
    return ok;
}

// Appends n bytes to out as they arrive, holding memory only for what came. Silence longer than
// the reply timeout is a stalled peer; the clock restarts with every piece.
ChannelCom::ReadEnd ChannelCom::readBytes(std::vector<char>& out, std::size_t n)
{
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    std::size_t got = 0;
    QDeadlineTimer quiet(m_replyTimeoutMs);
    while (got < n) {
        const qint64 available = m_socket->bytesAvailable();
        if (available > 0) {
            const qint64 take = std::min<qint64>({available, kPiece, static_cast<qint64>(n - got)});
            const std::size_t old = out.size();
            out.resize(old + static_cast<std::size_t>(take));
            const qint64 r = m_socket->read(out.data() + old, take);
            out.resize(old + static_cast<std::size_t>(std::max<qint64>(r, 0)));
            if (r < 0)
                return ReadEnd::Failed;
            got += static_cast<std::size_t>(r);
            quiet.setRemainingTime(m_replyTimeoutMs);
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return ReadEnd::Closed;
        if (quiet.hasExpired())
            return ReadEnd::Stalled;
        m_socket->waitForReadyRead(static_cast<int>(std::max<qint64>(1, quiet.remainingTime())));
    }
    return ReadEnd::Done;
}

bool ChannelCom::receive(std::vector<char>& reply)
{
    if (!m_socket)
        return false;
    m_failure.clear();
    const auto failed = [&](ReadEnd end, std::size_t got, std::int64_t length) {
        const QString of =
            length < 0 ? QString("%1 of the 4 length bytes").arg(got) : QString("%1 of %2 bytes").arg(got).arg(length);
        if (end == ReadEnd::Stalled)
            dropConnection(tr("The analysis module stopped sending in the middle of a reply (%1 arrived, then "
                              "nothing for %2 s).")
                               .arg(of)
                               .arg(m_replyTimeoutMs / 1000.0));
        else if (end == ReadEnd::Failed)
            dropConnection(tr("Reading a reply from the analysis module failed (%1 arrived): %2")
                               .arg(of, m_socket->errorString()));
        else
            m_failure = "Lost connection to zoral-analysis while waiting for reply!";
        return false;
    };
    std::vector<char> prefix;
    const ReadEnd end = readBytes(prefix, 4);
    if (end != ReadEnd::Done)
        return failed(end, prefix.size(), -1);
    const std::int32_t length = zoral::wire::readInt32(prefix.data());
    if (length < 0 || length > kMaxReply) {
        dropConnection(tr("The analysis module announced a reply of %1 bytes; a reply may hold at most %2 bytes.")
                           .arg(length)
                           .arg(kMaxReply));
        return false;
    }
    reply.clear();
    const ReadEnd bodyEnd = readBytes(reply, static_cast<std::size_t>(length));
    // A broken reply keeps what was read, without padding to the announced length: that length is
    // the peer's word, and no caller uses a broken reply.
    if (bodyEnd != ReadEnd::Done)
        return failed(bodyEnd, reply.size(), length);
    emit receiving(QByteArray(reply.data(), length));
    return true;
}

std::vector<char> ChannelCom::receiveReply()
{
    std::vector<char> reply;
    if (isConnected() || (m_socket && m_socket->bytesAvailable() > 0))
        receive(reply);
    else if (m_socket)
        qCDebug(logLink, "PP - Failed to receive, socket closed!!!");
    return reply;  // empty when the connection has closed: the caller's failure
}

// A peer that stalls or breaks the framing cannot be trusted with the next request: the connection
// ends here and is reported as lost, with the reason.
void ChannelCom::dropConnection(const QString& reason)
{
    m_failure = reason;
    qCWarning(logLink, "PP - %s", qPrintable(reason));
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    reportLost(reason);
}

bool ChannelCom::waitForReply()
{
    if (!isConnected())
        return m_socket && m_socket->bytesAvailable() > 0;
    while (true) {
        if (m_socket->bytesAvailable() > 0)
            return true;
        const bool data = m_socket->waitForReadyRead(1000);
        if (m_socket->bytesAvailable() > 0)
            return true;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            throw TError("Lost connection to zoral-analysis while waiting for reply!");
        if (data)
            return true;
    }
}

std::vector<char> ChannelCom::request(const std::string& command)
{
    if (!isConnected())
        return {};
    const std::size_t n = std::min(command.size(), command.find('\0'));
    send(command.data(), static_cast<int>(n));
    if (!isConnected())
        throw TError("Lost connection to the analysis module!");
    waitForReply();
    return parseReply();
}

std::vector<char> ChannelCom::requestBytes(const std::vector<char>& data)
{
    if (!isConnected())
        return {};
    send(data.data(), static_cast<int>(data.size()));
    waitForReply();
    return parseReply();
}

QByteArray ChannelCom::requestText(const QString& command)
{
    const std::vector<char> reply = request(commandBytes(command).toStdString());
    return QByteArray(reply.data(), static_cast<int>(reply.size()));
}

void ChannelCom::sendAsync(const std::string& command)
{
    qCDebug(logLink, "COMMAND_ASYNC:%s:", command.c_str());
    if (isConnected())
        send(command.data(), static_cast<int>(command.size()));
}

QByteArray ChannelCom::commandBytes(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // a letter beyond the basic plane: a whole pair
            continue;
        }
        QString why;
        if (c.unicode() == 0)
            why = "which the channel cannot carry: a command ends at its first zero byte";
        else if (c.isSurrogate())
            why = "half of a surrogate pair, which is no character and has no UTF-8 form";
        if (why.isEmpty())
            continue;
        const QString code = QString("U+%1").arg(c.unicode(), 4, 16, QChar('0')).toUpper();
        QString shown = text;
        shown.replace(i, 1, "<" + code + ">");
        throw TError(QString("The text \"%1\" cannot be sent to zoral-analysis: its character %2 is %3, %4.")
                         .arg(shown)
                         .arg(i + 1)
                         .arg(code, why));
    }
    return text.toUtf8();
}

void ChannelCom::appendRecord(const QString& text)
{
    QByteArray bytes = commandBytes(text);
    if (bytes.size() > static_cast<int>(kRecord)) {
        // A record holds 132 bytes: the cut falls before a character that would not fit whole.
        int cut = static_cast<int>(kRecord);
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    bytes.append(QByteArray(static_cast<int>(kRecord) - bytes.size(), ' '));
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

void ChannelCom::appendText(const QString& text)
{
    const QByteArray bytes = commandBytes(text);
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

std::vector<char> ChannelCom::sendBuffer()
{
    m_buffer.push_back('\0');
    const auto zero = std::find(m_buffer.begin(), m_buffer.end(), '\0');
    return request(std::string(m_buffer.begin(), zero));
}

void ChannelCom::sendBufferAsync()
{
    connect(m_socket, &QTcpSocket::readyRead, this, &ChannelCom::onDataReady, Qt::UniqueConnection);
    m_buffer.push_back('\0');
    const auto zero = std::find(m_buffer.begin(), m_buffer.end(), '\0');
    sendAsync(std::string(m_buffer.begin(), zero));
    if (m_socket && m_socket->bytesAvailable() > 0)
        onDataReady();
}

// ---- reply reading -------------------------------------------------------------------------------

QString ChannelCom::field(const std::vector<char>& reply, std::size_t start)
{
    if (start >= reply.size())
        return {};
    const std::size_t stop = std::min(reply.size(), start + kRecord);  // never past the reply
    const auto zero =
        std::find(reply.begin() + static_cast<long>(start), reply.begin() + static_cast<long>(stop), '\0');
    return QString::fromUtf8(reply.data() + start, static_cast<int>(zero - (reply.begin() + static_cast<long>(start))))
        .simplified();
}

QString ChannelCom::kind(const std::vector<char>& reply) { return field(reply, 0).toLower(); }

QString ChannelCom::errorText(const std::vector<char>& reply)
{
    QString result;
    const char* p = reply.data() + std::min(kRecord, reply.size());
    const char* end = reply.data() + reply.size();
    while (end - p >= 8) {
        const double raw = zoral::wire::readDouble(p);
        const double n = kavro::roundToNearest(raw);
        p += 8;
        QString text;
        if (std::isnan(n) || n > static_cast<double>(end - p)) {
            qCDebug(logLink, "Got empty error message from the analysis module!");
            return "Internal error in the analysis module encountered!";
        }
        if (n >= 1) {
            text = QString::fromUtf8(p, static_cast<int>(n));
            p += static_cast<long>(n);
        }
        // Another record of output may follow a text; a length double always starts with a zero byte.
        if (p < end && *p != 0)
            p += std::min<long>(kRecord, end - p);
        result += text + " ";
    }
    return result;
}

std::vector<char> ChannelCom::parseReply()
{
    m_failure.clear();
    std::vector<char> reply = receiveReply();
    if (!m_failure.isEmpty())
        throw TError(m_failure);
    if (reply.empty() && m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
        throw TError("Lost connection to zoral-analysis while waiting for reply!");
    reply.push_back('\0');
    const QString k = kind(reply);
    if (k == "error" || k == "fatal") {
        const QString text = errorText(reply);
        qCDebug(logLink, "Error message: %s", qPrintable(text));
        throw TError(text);
    }
    if (k == "warning")
        emit transmitWarning("Warning from analysis module", errorText(reply).simplified());
    else if (k == "info")
        (void)errorText(reply);
    else if (k == "progress")
        qCWarning(logLink, "ProGreSS               %s", qPrintable(errorText(reply)));
    return reply;
}

int ChannelCom::classifyReply(std::vector<char>& reply)
{
    reply.clear();
    if (!m_socket || !receive(reply))
        return 0;  // the connection is gone and has been reported
    reply.push_back('\0');
    const QString k = kind(reply);
    static const QList<QPair<QString, int>> codes = {{"error", 3},
                                                     {"fatal", 3},
                                                     {"warning", 4},
                                                     {"info", 5},
                                                     {"progress", 6},
                                                     {"progress2", 7},
                                                     {"progress_names_variables", 8},
                                                     {"progress_names_residuals", 9},
                                                     {"progress_variables", 10},
                                                     {"progress_residuals", 11},
                                                     {"ok_save_best_solution", 12}};
    for (const auto& c : codes)
        if (c.first == k)
            return c.second;
    qCDebug(logLink, "Got OK? >%s<", qPrintable(k));
    return 1;  // "ok", and any other kind: the command is done
}

void ChannelCom::onDataReady()
{
    do {
        std::vector<char> reply;
        const int code = classifyReply(reply);
        if (code == 0 || code == 1 || code == 3)
            disconnect(m_socket, &QTcpSocket::readyRead, this, &ChannelCom::onDataReady);
        if (code == 0)
            return;
        switch (code) {
        case 1:
            qCDebug(logLink, "Got OK form analysis engine");
            emit okMessage(reply);
            break;
        case 3:
            emit errorMessage(errorText(reply));
            break;
        case 4:
            emit warningMessage(errorText(reply));
            break;
        case 5:
            emit infoMessage(errorText(reply));
            break;
        case 6:
            emit progressMessage(errorText(reply));
            break;
        case 7:
            emit progressMessage2(errorText(reply));
            break;
        case 8:
        case 9: {
            QStringList names = parseNameList(reply, 1);
            if (!names.isEmpty())
                names.removeFirst();
            if (code == 8)
                emit progressNamesVariables(names);
            else
                emit progressNamesResiduals(names);
            break;
        }
        case 10:
        case 11: {
            QList<double> values = parseValueList(reply, static_cast<int>(kRecord));
            const double iteration = values.value(0);
            values = values.mid(2);
            if (code == 10)
                emit progressVariables(iteration, values);
            else
                emit progressResiduals(iteration, values);
            break;
        }
        case 12:
            emit okSave();
            break;
        default: {
            const auto at = [&](std::size_t i) { return i < reply.size() ? reply[i] : ' '; };
            qCDebug(logLink, "Got something wrong!!!  %c,%c,%c,%c", at(0), at(1), at(2), at(3));
            break;
        }
        }
        if (code == 1 || code == 3)
            break;  // the run is over; what follows belongs to the next request
    } while (m_socket && m_socket->bytesAvailable() > 0);
}

void ChannelCom::connectionLost() { reportLost({}); }

void ChannelCom::reportLost(const QString& reason)
{
    QString text = "Lost connection to analysis engine";
    if (!reason.isEmpty())
        text += "\n\n" + reason;
    zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", text);
    emit connectionClosed(text);
}

void ChannelCom::error(QAbstractSocket::SocketError socketError)
{
    // A close is reported once, by connectionLost; a wait that timed out is the waiting code's business.
    if (socketError == QAbstractSocket::RemoteHostClosedError || socketError == QAbstractSocket::SocketTimeoutError)
        return;
    zoral::values::showUserMessage(zoral::values::MessageKind::Warning, "ZORAL", "Socket error!");
}

QList<double> ChannelCom::parseValueList(const std::vector<char>& reply, int offset)
{
    QList<double> values;
    if (offset < 0)
        return values;
    for (std::size_t p = static_cast<std::size_t>(offset); p + 8 <= reply.size(); p += 8)
        values.append(zoral::wire::readDouble(reply.data() + p));
    return values;
}

namespace {
// The count double at byte 132, bounded: NaN, negative or absurd counts read as 0.
long countAt(const std::vector<char>& reply)
{
    if (reply.size() < kRecord + 8)
        return 0;
    const double c = zoral::wire::readDouble(reply.data() + kRecord);
    if (!(c >= 0) || c > 1e9)
        return 0;
    return static_cast<long>(c);
}
}  // namespace

QStringList ChannelCom::parseNameList(const std::vector<char>& reply, int factor)
{
    QStringList list;
    if (reply.size() <= kRecord)
        return list;
    list << field(reply, 0);
    long c = countAt(reply) * factor;
    const long size = static_cast<long>(reply.size());
    if (size < 140 + 132 * c)
        c = (size - 124) / 132;
    // Only whole fields inside the reply are read (the last partial field used to run past it).
    for (long i = 0; i < c && 140 + 132 * i < size; ++i)
        list << field(reply, static_cast<std::size_t>(140 + 132 * i));
    return list;
}

QStringList ChannelCom::parseItemList(const std::vector<char>& reply, int fieldsPerItem)
{
    QStringList list;
    if (reply.size() < 140 || fieldsPerItem < 1)
        return list;
    list << field(reply, 0);
    const long c = countAt(reply);
    const long stride = fieldsPerItem * 132L + 8;
    if (c > 0 && c == (static_cast<long>(reply.size()) - 124) / stride)
        for (long k = 0; k < c; ++k)
            for (int f = 0; f < fieldsPerItem; ++f)
                list << field(reply, static_cast<std::size_t>(140 + k * stride + 132L * f));
    return list;
}

QStringList ChannelCom::parseRecordList(const std::vector<char>& reply)
{
    QStringList list;
    const long n = static_cast<long>(reply.size()) / 132;
    for (long i = 0; i + 1 < n; ++i)
        list << field(reply, static_cast<std::size_t>(140 + 132 * i));
    return list;
}

QStringList ChannelCom::parseCountedRecordList(const std::vector<char>& reply, int fieldsPerItem)
{
    QStringList list;
    if (reply.size() < 140)
        return list;
    const long c = countAt(reply);
    std::vector<char> copy(reply.begin(), reply.begin() + static_cast<long>(kRecord));
    if (reply.size() > 140)  // a reply of exactly the kind record and the count has no records
        copy.insert(copy.end(), reply.begin() + 140, reply.end() - 1);  // the appended zero not counted
    const long wanted = fieldsPerItem * c + 1;
    for (long i = 0; i < wanted && static_cast<std::size_t>(132 * (i + 1)) <= copy.size(); ++i)
        list << field(copy, static_cast<std::size_t>(132 * i));
    return list;
}

// ---- function instances and expressions ----------------------------------------------------------

std::vector<std::string> ChannelCom::browseFunctions()
{
    clearBuffer();
    appendRecord("browse functions all");
    const QStringList records = parseRecordList(sendBuffer());
    std::vector<std::string> names;
    for (int i = 0; i < records.size(); i += 2)
        names.push_back(records[i].trimmed().toStdString());
    return names;
}

std::string ChannelCom::createFunction(const std::string& target, const std::string& function,
                                       const std::string& arguments)
{
    const std::vector<std::string> names = browseFunctions();
    int counter = 0;
    std::string name = QString::asprintf("%s_%05d", "c", counter).toStdString();
    while (std::find(names.begin(), names.end(), name) != names.end())
        name = QString::asprintf("%s_%05d", "c", ++counter).toStdString();
    const QString n = QString::fromStdString(name);
    for (const QString& command : {QString("command function %1 create %2 %3 ")
                                       .arg(n, QString::fromStdString(function), QString::fromStdString(target)),
                                   QString("command function %1 set (%2) ").arg(n, QString::fromStdString(arguments)),
                                   QString("command function %1 activate ").arg(n)}) {
        clearBuffer();
        // A record holds 132 characters: a longer command (a long object name in the arguments)
        // goes whole as text, where a record would cut it and the analysis program would refuse it.
        if (command.size() < static_cast<int>(kRecord))
            appendRecord(command);
        else
            appendText(command);
        sendBuffer();
    }
    return name;
}

double ChannelCom::calculate(const QString& expression, const QStringList& names, const QList<double>& values)
{
    QString nameText = " ", valueText = " ";
    if (names.isEmpty()) {
        nameText += "dummy";
        valueText += "0";
    }
    for (int i = 0; i < names.size(); ++i) {
        nameText += names[i] + " ";
        valueText += QString::number(values.value(i), 'g', 6) + " ";
    }
    // The analysis program takes the expression as one blank-free word.
    QString compact = expression;
    compact.remove(QRegularExpression("\\s"));
    const std::vector<char> reply = request(("calculate " + compact + nameText + valueText).toUtf8().toStdString());
    const auto zero = std::find(reply.begin(), reply.end(), '\0');
    bool ok = false;
    const double v = QString::fromLatin1(reply.data(), static_cast<int>(zero - reply.begin())).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// ---- end of the session ----------------------------------------------------------------------------

// A program busy in a computation that does not look at the channel never answers "quit"; the GUI
// is closing and must not hang on it, so after a while the program it started is ended instead.
void ChannelCom::stop()
{
    if (isConnected() && send("quit", 4)) {
        QDeadlineTimer deadline(m_quitTimeoutMs);
        while (isConnected() && m_socket->bytesAvailable() == 0 && !deadline.hasExpired())
            m_socket->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        if (m_socket->bytesAvailable() > 0) {
            parseReply();
        } else if (isConnected()) {
            qCWarning(logLink, "PP - The analysis program did not answer quit within %d ms; ending it",
                      m_quitTimeoutMs);
            disconnect(m_socket, nullptr, this, nullptr);
            m_socket->abort();
            endStartedProgram(m_endpoint);
        }
    }
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->disconnectFromHost();
    delete m_socket;
    m_socket = nullptr;
}

void ChannelCom::keepLatestLogs()
{
    if (m_socket)
        return;
    for (const QString& file : {m_outFile, m_logFile}) {
        if (file.isEmpty() || !QFile::exists(file))
            continue;
        const QFileInfo info(file);
        const QString latest = info.absolutePath() + "/Latest-." + info.suffix();
        QFile::remove(latest);
        QFile::rename(file, latest);
    }
}

QString quoteArguments(QString program, const QStringList& arguments)
{
    if (!program.startsWith('"') && !program.endsWith('"') && program.contains(' '))
        program = "\"" + program + "\"";
    program.replace('/', '\\');
    QString line = program + " ";
    for (QString a : arguments) {
        a.replace("\\\"", "\\\\\"");  // a backslash before a quote doubles
        a.replace("\"", "\\\"");      // and every quote gets one
        if (!a.isEmpty() && !a.contains(' ') && !a.contains('\t')) {
            line += " " + a;
            continue;
        }
        int trailing = 0;
        while (trailing < a.size() && a[a.size() - 1 - trailing] == '\\')
            ++trailing;
        line += " \"" + a.left(a.size() - trailing) + "\"" + QString(trailing, '\\');
    }
    return line;
}

QString privateTempDirectory()
{
    static const QString dir = [] {
        const QByteArray path = (QDir::tempPath() + QString("/zoral-%1").arg(::getuid())).toLocal8Bit();
        ::mkdir(path.constData(), 0700);
        struct stat st {};
        // Someone else's directory, a symlink or one others can write into is not ours to use.
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 077) == 0)
            return QString::fromLocal8Bit(path);
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/zoral-XXXXXX";
        if (::mkdtemp(pattern.data()))
            return QString::fromLocal8Bit(pattern);
        return QString();
    }();
    return dir;
}

}  // namespace zoral::link
