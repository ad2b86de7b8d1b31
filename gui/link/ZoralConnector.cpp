// ZoralConnector.cpp — the search for the analysis program and the start of the session.
#include "ZoralConnector.h"

#include "ChannelCom.h"
#include "LogCategories.h"
#include "TError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

using namespace zoral::values;

namespace zoral::link {

ZoralConnector::ZoralConnector(QString directory, QObject* parent) : QObject(parent), m_directory(std::move(directory))
{
}

void ZoralConnector::setDirectory(const QString& directory)
{
    if (QDir(directory).exists())
        m_directory = directory;
}

QStringList ZoralConnector::candidateDirectories() const
{
    QStringList dirs;
    auto add = [&dirs](const QString& d) {
        // Relative entries would resolve against the current directory, where anyone may have
        // planted a program of that name.
        if (!d.isEmpty() && QDir::isAbsolutePath(d))
            dirs << d;
    };
    if (QCoreApplication::instance())
        add(QCoreApplication::applicationDirPath());
    add(QSettings("KAVRO", "ZORAL").value(kSettingsKey).toString());
    add(m_directory);
    for (const QString& d : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        add(d);
    return dirs;
}

bool ZoralConnector::checkExecutable(const QString& path)
{
    const QFileInfo info(path);
    qCDebug(logLink, "Checking for zoral_analysis at: %s", qPrintable(info.absoluteFilePath()));
    return info.exists() && info.isFile() && info.isReadable() && info.isExecutable();
}

bool ZoralConnector::findExecutable()
{
    m_found = false;
    if (m_executable.isEmpty()) {
        for (const QString& dir : candidateDirectories()) {
            const QString path = QDir(dir).absoluteFilePath(kExecutableName);
            if (checkExecutable(path)) {
                m_found = true;
                m_directory = QFileInfo(path).absolutePath();
                break;
            }
        }
    } else {
        m_found = checkExecutable(m_executable);
    }
    m_executable = QDir(m_directory).absoluteFilePath(kExecutableName);
    return m_found;
}

void ZoralConnector::connectToAnalysis(QWidget* parent, QString& outFile, QString& logFile)
{
    m_channel = std::make_shared<ChannelCom>(parent);
    m_channel->setConnectTimeout(m_connectTimeoutMs);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate).replace(":", "-");
    const QString dir = privateTempDirectory();
    if (dir.isEmpty())
        throw TError("Could not create a private directory for the analysis program's files in " + QDir::tempPath());
    // A program started within the same second as the last (one that replaces a program that
    // ended) must not write over that one's files.
    QString base = dir + "/zoral-" + stamp;
    for (int n = 2; QFileInfo::exists(base + ".out") || QFileInfo::exists(base + ".log"); ++n)
        base = dir + "/zoral-" + stamp + "-" + QString::number(n);
    outFile = base + ".out";
    logFile = base + ".log";
    if (m_channel->start(m_executable.toStdString(), outFile, logFile) != 0)
        throw TError("Could not start or reach the analysis program " + m_executable);
    // The first request names the directory of the definition files; its reply is not needed.
    m_channel->request(m_directory.toUtf8().toStdString());
    qCDebug(logLink, "Finished initializing analysis...");
}

void ZoralConnector::run(QWidget* parent, QString& outFile, QString& logFile)
{
    if (!findExecutable()) {
        emit connectionFailure("Failed to locate the ZORAL background module.\n\nPlease contact support!");
        return;
    }
    try {
        connectToAnalysis(parent, outFile, logFile);
    } catch (const TError& e) {
        emit connectionFailure(e.message);
        throw TError("No good!");
    }
    qCDebug(logLink, "Connected!!!");
    emit connected();
}

}  // namespace zoral::link
