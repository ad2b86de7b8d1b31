// ViewerTestSupport.h — the application object for the viewer tests and small waiting helpers.
#pragma once
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace viewertest {

// Processes events until the condition holds or the time is up; returns the condition.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000);

// A scratch folder that lives as long as the test program.
QString scratchPath(const QString& name);

}  // namespace viewertest
