// Any bytes from the analysis program's end of the channel, as the GUI reads them: a peer thread
// plays the analysis program, sends the input, closes its sending side and takes what the GUI
// sends. The GUI asks for the object, name, reference and function lists, an expression and an
// asynchronous run, each answered by whatever message comes next; the list readers also read the
// whole input as one reply. The GUI's side must end every exchange and never crash.
#include "ChannelCom.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralProxy.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace zoral::values;
using namespace zoral::link;

namespace {

QTcpServer* listener = nullptr;

void playAnalysisProgram(const std::uint8_t* data, std::size_t size)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(listener->serverPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (s >= 0)
            ::close(s);
        return;
    }
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(s, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(s, SHUT_WR);
    char sink[65536];
    while (::recv(s, sink, sizeof sink, 0) > 0) {
    }
    ::close(s);
}

// The list readers on the input taken as one reply (the channel appends a zero to each).
void readAsOneReply(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> reply(data, data + size);
    reply.push_back('\0');
    (void)ChannelCom::kind(reply);
    (void)ChannelCom::errorText(reply);
    (void)ChannelCom::parseValueList(reply, size > 0 ? data[0] : 0);
    (void)ChannelCom::parseRecordList(reply);
    for (int n = 1; n <= 3; ++n) {
        (void)ChannelCom::parseNameList(reply, n);
        (void)ChannelCom::parseItemList(reply, n);
        (void)ChannelCom::parseCountedRecordList(reply, n);
    }
}

template <class F>
void exchange(F&& f)
{
    try {
        f();
    } catch (const TError&) {
        // An error reply or a lost connection: the exchange has ended as it should.
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    zoral::values::setUserMessageHandler([](zoral::values::MessageKind, const QString&, const QString&) {});
    listener = new QTcpServer;
    listener->listen(QHostAddress::LocalHost, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readAsOneReply(data, size);

    std::thread peer(playAnalysisProgram, data, size);
    if (!listener->waitForNewConnection(5000)) {
        peer.join();
        return 0;
    }
    {
        auto channel = std::make_shared<ChannelCom>();
        channel->setReplyTimeout(200);
        channel->attachConnection(listener->nextPendingConnection());
        zoral::link::ZoralProxy proxy(channel);
        exchange([&] { proxy.refreshObjects(); });
        exchange([&] { (void)proxy.browseIncomplete(""); });
        exchange([&] { (void)proxy.browseReferencesTo("a"); });
        exchange([&] { (void)proxy.objectType("a"); });
        exchange([&] { (void)channel->browseFunctions(); });
        exchange([&] { (void)channel->calculate("1+x", {"x"}, {1.0}); });
        exchange([&] {
            channel->clearBuffer();
            channel->appendText("run");
            channel->sendBufferAsync();
            for (int i = 0; i < 4 && channel->isConnected(); ++i)
                channel->onDataReady();
        });
    }  // the channel ends: "quit", then the connection closes
    // A connection whose "quit" failed stays with the server that accepted it, as in the program;
    // it is closed before the peer is waited for, which reads until the GUI's side closes.
    qDeleteAll(listener->findChildren<QTcpSocket*>());
    peer.join();
    return 0;
}
