// ZoralProcess.cpp — a detached start with stdin/stdout/stderr on /dev/null.
#include "ZoralProcess.h"

#include <QProcessEnvironment>

namespace zoral::link {

bool ZoralProcess::startHidden(const QString& program, const QStringList& arguments,
                               const QMap<QString, QString>& extraEnvironment, qint64* processId)
{
    // This local object only carries the settings. A detached child does not belong to it, so its
    // destruction at return leaves the child running.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An extra variable replaces an inherited one of the same name.
    for (auto it = extraEnvironment.constBegin(); it != extraEnvironment.constEnd(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True means the program was launched, and says nothing about how it fares afterwards.
    return process.startDetached(processId);
}

}  // namespace zoral::link
