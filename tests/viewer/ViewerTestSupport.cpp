// ViewerTestSupport.cpp — a QApplication on the offscreen platform for every viewer test.
#include "ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Creates one application object before the first test and deletes it after the last, and offers
// an event-driven wait and a shared scratch folder.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A platform already set in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override { delete m_app; }

private:
    // QApplication keeps references to the argument count and array, so they are members that
    // outlive it.
    int m_argc = 1;
    char m_name[16] = "viewer_tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

namespace viewertest {

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        // Queued signals and finished background work arrive only while events are processed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString scratchPath(const QString& name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

}  // namespace viewertest
