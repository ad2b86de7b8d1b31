// gui_test_support.h — shared pieces of the GUI tests: wire bytes, the recorded user messages,
// and the scripted fake analysis program with its record of argv and messages.
#pragma once
#include "UserMessage.h"
#include "gui_peer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace zoral::link {
class ChannelCom;
class ZoralConnector;
class ZoralProxy;
}  // namespace zoral::link

namespace gui_test {

using zoral_test::dbl;    // 8 little-endian bytes
using zoral_test::frame;  // 4-byte length + payload
using zoral_test::hex;
using zoral_test::record;                // 132 blank-padded characters
std::string text(const std::string& s);  // length double + bytes

struct UserMessage {
    zoral::values::MessageKind kind;
    QString title, text;
};
// Every message box the code under test asked for, since the last clear.
std::vector<UserMessage>& userMessages();
// The same as "title: text", one a line.
QStringList messageTexts();

// The return loss and beam parameter lines of each frequency of the example horn (14, 15 and
// 16 GHz), as an out file of zoral-analysis gives them.
std::vector<std::string> beamFigures(const std::string& out);

// One run of the fake analysis program: a scratch directory, its script and its record.
class FakeAnalysis {
public:
    FakeAnalysis();
    ~FakeAnalysis();
    // A reply (raw bytes with their own framing) to the first message that starts with prefix.
    void script(const std::string& prefix, const std::string& reply);
    void setMode(const std::string& mode);
    // Starts the fake through the launcher (found through the settings key); returns the connector.
    std::unique_ptr<zoral::link::ZoralConnector> connect(QString* outFile = nullptr, QString* logFile = nullptr);
    std::shared_ptr<zoral::link::ChannelCom> channel();  // connect() and keep the connector
    std::vector<std::string> argv() const;
    std::vector<std::string> messages() const;  // every message received, in order
    QString dir() const { return m_dir.path(); }
    void endSession();  // drops the proxy and the connector: the fake receives "quit"

private:
    std::vector<std::string> recorded(const std::string& tag) const;
    QTemporaryDir m_dir;
    std::string m_record, m_script;
    std::unique_ptr<zoral::link::ZoralConnector> m_connector;
};

// A session with the real zoral-analysis of this build: connected through the launcher, mirror
// objects made by the mirror factory, the process-wide proxy created; end() undoes all of it.
class RealAnalysisSession {
public:
    RealAnalysisSession();
    ~RealAnalysisSession();
    bool start();  // true when the program connected and proved its token
    void end();
    std::shared_ptr<zoral::link::ChannelCom> channel() const;
    std::unique_ptr<zoral::link::ZoralConnector> connector;
    std::shared_ptr<zoral::link::ZoralProxy> proxy;
};

// The shown one of the dialogs (or other widgets) of type T below parent, or null.
template <class T>
T* visibleChild(const QObject& parent)
{
    for (T* child : parent.findChildren<T*>())
        if (child->isVisible())
            return child;
    return nullptr;
}

// Ended means no such process, or one that has exited and waits to be reaped.
bool processEnded(long long pid);

// File > Exit ends the application's event loop, which in a test never runs: until that loop has
// run and taken the end, every later dialog and wait in the same test program returns at once.
// A test that exits calls this before it ends.
void runTheExitAsked();

}  // namespace gui_test
