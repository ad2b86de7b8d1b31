// ZoralProcess.h — starts a program detached, without a console or terminal, and forgets it.
#pragma once
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zoral::link {

class ZoralProcess : public QProcess {
    Q_OBJECT
public:
    // extraEnvironment is added to the GUI's environment for the child only (secrets stay out of argv).
    // processId, when given, receives the new process's id (so that a start that fails later can end it).
    static bool startHidden(const QString& program, const QStringList& arguments,
                            const QMap<QString, QString>& extraEnvironment = {}, qint64* processId = nullptr);
};

}  // namespace zoral::link
