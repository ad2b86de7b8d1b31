// gui_test_support.cpp — helpers of the GUI tests.
#include "gui_test_support.h"

#include "ChannelCom.h"
#include "MirrorFactory.h"
#include "ZoralConnector.h"
#include "ZoralProxy.h"
#include "analysis_run.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using namespace zoral::link;
using namespace zoral::mirrors;

namespace gui_test {

// Lets GUI tests talk to a scripted fake or to the real analysis program through the same
// launcher. The fake is steered by environment variables and a script file and is read back
// through its record file, so a mode has to be set before connect() starts it. Message boxes
// collect in one list for the whole process, which a new FakeAnalysis clears. Both session types
// drop the proxy before the connector.
std::vector<std::string> beamFigures(const std::string& out)
{
    static const std::regex returnLoss(R"(^ #[1-3]/3 .*\+ext .* dB$)");
    static const std::regex beam(R"(^ 1[456]\.000 GHz .* dB .* dBi .* dB at .* deg$)");
    std::vector<std::string> figures;
    for (const std::string& line : zoral_test::lines(out))
        if (std::regex_match(line, returnLoss) || std::regex_match(line, beam))
            figures.push_back(line);
    return figures;
}

std::string text(const std::string& s) { return dbl(static_cast<double>(s.size())) + s; }

std::vector<UserMessage>& userMessages()
{
    static std::vector<UserMessage> list;
    return list;
}

QStringList messageTexts()
{
    QStringList texts;
    for (const UserMessage& m : userMessages())
        texts << m.title + ": " + m.text;
    return texts;
}

FakeAnalysis::FakeAnalysis()
{
    m_record = (m_dir.path() + "/record.txt").toStdString();
    m_script = (m_dir.path() + "/script.txt").toStdString();
    std::ofstream(m_script).close();
    ::setenv("FAKE_RECORD", m_record.c_str(), 1);
    ::setenv("FAKE_SCRIPT", m_script.c_str(), 1);
    ::unsetenv("FAKE_MODE");
    QSettings("KAVRO", "ZORAL").setValue(ZoralConnector::kSettingsKey, FAKE_ANALYSIS_DIR);
    userMessages().clear();
}

FakeAnalysis::~FakeAnalysis()
{
    endSession();
    ::unsetenv("FAKE_RECORD");
    ::unsetenv("FAKE_SCRIPT");
    ::unsetenv("FAKE_MODE");
}

void FakeAnalysis::script(const std::string& prefix, const std::string& reply)
{
    // One line per reply, both parts in hex so that blanks, zero bytes and line ends in them
    // cannot break it; "-" keeps the two fields when the prefix is empty. The temporary stream
    // closes, and so writes out, at the end of the statement.
    std::ofstream(m_script, std::ios::app) << (prefix.empty() ? "-" : hex(prefix)) << " " << hex(reply) << "\n";
}

void FakeAnalysis::setMode(const std::string& mode) { ::setenv("FAKE_MODE", mode.c_str(), 1); }

std::unique_ptr<ZoralConnector> FakeAnalysis::connect(QString* outFile, QString* logFile)
{
    auto connector = std::make_unique<ZoralConnector>(QString());
    connector->setConnectTimeout(20000);
    QString out, log;
    // When run() throws, outFile and logFile stay as they were.
    connector->run(nullptr, out, log);
    if (outFile)
        *outFile = out;
    if (logFile)
        *logFile = log;
    return connector;
}

std::shared_ptr<ChannelCom> FakeAnalysis::channel()
{
    m_connector = connect();
    // The caller shares ownership, so its copy keeps the channel alive after endSession().
    return m_connector->channel();
}

void FakeAnalysis::endSession()
{
    zoral::link::ZoralProxy::destroy();
    m_connector.reset();
}

// The record's lines that start with tag, without it.
std::vector<std::string> FakeAnalysis::recorded(const std::string& tag) const
{
    std::vector<std::string> out;
    std::ifstream in(m_record);
    std::string line;
    // Only the line's beginning counts. A record that was never written reads as no lines, which
    // is how a test sees that the fake did not start.
    while (std::getline(in, line))
        if (line.rfind(tag, 0) == 0)
            out.push_back(line.substr(tag.size()));
    return out;
}

std::vector<std::string> FakeAnalysis::argv() const { return recorded("argv "); }

std::vector<std::string> FakeAnalysis::messages() const
{
    std::vector<std::string> out = recorded("msg ");
    for (std::string& m : out)
        m = zoral_test::unhex(m);
    return out;
}

// Defined here because the header only declares the connector and proxy types, and unique_ptr
// needs the whole type to delete.
RealAnalysisSession::RealAnalysisSession() = default;
RealAnalysisSession::~RealAnalysisSession() { end(); }

bool RealAnalysisSession::start()
{
    QSettings("KAVRO", "ZORAL").setValue(ZoralConnector::kSettingsKey, ZORAL_BIN_DIR);
    connector = std::make_unique<ZoralConnector>(QString());
    connector->setConnectTimeout(30000);
    QString out, log;
    connector->run(nullptr, out, log);
    if (!connector->channel() || !connector->channel()->isConnected())
        return false;
    zoral::mirrors::installMirrorFactory();
    zoral::link::ZoralProxy::create(connector->channel());
    proxy = zoral::link::ZoralProxy::instance();
    return true;
}

void RealAnalysisSession::end()
{
    // Without a proxy, start() did not get that far and this session has no process-wide one to
    // destroy. A second call, from the destructor, passes here too.
    if (proxy) {
        proxy.reset();
        zoral::link::ZoralProxy::destroy();
    }
    connector.reset();
}

std::shared_ptr<ChannelCom> RealAnalysisSession::channel() const { return connector ? connector->channel() : nullptr; }

bool processEnded(long long pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state follows the program name, which may itself hold blanks and parentheses, so the
    // last ')' counts: "42 (a) b) Z 1" gives Z, a zombie.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

void runTheExitAsked()
{
    // Makes exec() return even when no exit was asked for.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace gui_test
