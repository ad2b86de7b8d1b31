// ZoralConnector.h — finds zoral-analysis, chooses its out and log files, starts it through the
// channel and reports connected() or connectionFailure(text).
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace zoral::link {

class ChannelCom;

class ZoralConnector : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kExecutableName = "zoral-analysis";
    static constexpr const char* kSettingsKey = "exepath_2.1.0";

    explicit ZoralConnector(QString directory, QObject* parent = nullptr);
    void setDirectory(const QString& directory);
    QString directory() const { return m_directory; }
    QString executablePath() const { return m_executable; }
    std::shared_ptr<ChannelCom> channel() const { return m_channel; }

    // Where the search looks, in order: beside this program, the configured directory, the
    // connector's directory, then PATH. Never the current directory.
    QStringList candidateDirectories() const;
    static bool checkExecutable(const QString& path);
    bool findExecutable();
    void connectToAnalysis(QWidget* parent, QString& outFile, QString& logFile);
    void run(QWidget* parent, QString& outFile, QString& logFile);
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }

signals:
    void connectionFailure(QString text);
    void connected();

private:
    QString m_directory;
    QString m_executable;
    bool m_found = false;
    std::shared_ptr<ChannelCom> m_channel;
    int m_connectTimeoutMs = 50000;
};

}  // namespace zoral::link
