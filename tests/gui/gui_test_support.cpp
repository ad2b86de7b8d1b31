// gui_test_support.cpp — helpers of the GUI tests.
#include "gui_test_support.h"

#include "ChannelCom.h"
#include "ZoralConnector.h"
#include "ZoralProxy.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace gui_test {

std::string record(const std::string& t)
{
    std::string r = t.substr(0, 132);
    r.resize(132, ' ');
    return r;
}

std::string dbl(double v)
{
    const auto b = std::bit_cast<std::uint64_t>(v);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((b >> (8 * i)) & 0xff);
    return out;
}

std::string text(const std::string& s) { return dbl(static_cast<double>(s.size())) + s; }

std::string frame(const std::string& payload)
{
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    return out + payload;
}

std::string hex(const std::string& b)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string bytes(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }

std::vector<UserMessage>& userMessages()
{
    static std::vector<UserMessage> list;
    return list;
}

namespace {
std::string unhex(const std::string& t)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < t.size(); i += 2)
        out += static_cast<char>(std::stoi(t.substr(i, 2), nullptr, 16));
    return out;
}
}  // namespace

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
    std::ofstream(m_script, std::ios::app) << (prefix.empty() ? "-" : hex(prefix)) << " " << hex(reply) << "\n";
}

void FakeAnalysis::setMode(const std::string& mode) { ::setenv("FAKE_MODE", mode.c_str(), 1); }

std::unique_ptr<ZoralConnector> FakeAnalysis::connect(QString* outFile, QString* logFile)
{
    auto connector = std::make_unique<ZoralConnector>(QString());
    connector->setConnectTimeout(20000);
    QString out, log;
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
    return m_connector->channel();
}

void FakeAnalysis::endSession()
{
    zoral::ZoralProxy::destroy();
    m_connector.reset();
}

std::vector<std::string> FakeAnalysis::argv() const
{
    std::vector<std::string> out;
    std::ifstream in(m_record);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("argv ", 0) == 0)
            out.push_back(line.substr(5));
    return out;
}

std::vector<std::string> FakeAnalysis::messages() const
{
    std::vector<std::string> out;
    std::ifstream in(m_record);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("msg ", 0) == 0)
            out.push_back(unhex(line.substr(4)));
    return out;
}

}  // namespace gui_test
