// project_window_support.h — what the tests of a project's windows share: a section deleted by
// the mouse and Edit > Delete, the objects an object file names, and the other window of the tests
// of two or more windows on one project: the test program run again with its helper test
// (SecondWindow.Helper), which opens the project in a main window of its own, answers the
// held-project warning with Open, deletes a section and saves when asked to, writes what it was
// asked into its report, and stays until told to go.
#pragma once
#include "ActionTable.h"
#include "Horn.h"
#include "HornModule.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "MainWindowForm.h"
#include "ZoralGUI.h"
#include "app_example_fixture.h"
#include "app_test_support.h"

#include <QRegularExpression>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>

namespace app_test {

// Shows the window at a fixed size with the whole horn in the 2D view, so that clicks land.
inline void showWindow(zoral::app::ZoralGUI& gui)
{
    gui.mainWindow()->resize(1000, 700);
    gui.mainWindow()->show();
    settleEvents();
    gui.geometry().hornView()->zoomExtendsAll();
    settleEvents();
}

// The user clicks the middle of the module's wall in the 2D view: the module, selected (a failure
// and null when there is no such module).
inline zoral::geometry::HornModulePtr clickModule(zoral::app::ZoralGUI& gui, const QString& objectName)
{
    showWindow(gui);
    const std::shared_ptr<zoral::geometry::Horn> horn = gui.project()->horn();
    zoral::geometry::HornModulePtr module;
    for (int i = 0; horn && i < horn->moduleCount(); ++i)
        if (horn->moduleAt(i)->object() && horn->moduleAt(i)->object()->name() == objectName.toStdString())
            module = horn->moduleAt(i);
    if (!module) {
        ADD_FAILURE() << "no module " << objectName.toStdString();
        return nullptr;
    }
    zoral::views::HornWidgetGL* view = gui.geometry().hornView();
    const zoral::geometry::Outline wall = module->outlinePoints();
    const QPointF middle = wall.at(wall.size() / 2);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->window().toPixel(middle.x(), middle.y()).toPoint());
    settleEvents();
    EXPECT_EQ(view->selection(), zoral::geometry::TObjectList{module});
    return module;
}

// The user clicks the middle of the module's wall in the 2D view and picks Edit > Delete.
inline void deleteModule(zoral::app::ZoralGUI& gui, const QString& objectName)
{
    const zoral::geometry::HornModulePtr module = clickModule(gui, objectName);
    ASSERT_TRUE(module);
    ASSERT_EQ(gui.geometry().hornView()->selection(), zoral::geometry::TObjectList{module});
    gui.form().action(zoral::app::ActionId::Delete)->trigger();
    settleEvents();
    ASSERT_EQ(gui.project()->horn()->indexOf(module), -1);
    ASSERT_FALSE(gui.project()->isClean());
}

// The names of the objects an object file defines, in its order.
inline QStringList objectNames(const QString& objectFile)
{
    QStringList names;
    const QRegularExpression head("^(\\w+)\\s+\\w+\\s*$");
    for (const QString& line : QString::fromUtf8(bytesOf(objectFile)).split('\n'))
        if (const QRegularExpressionMatch m = head.match(line); m.hasMatch())
            names << m.captured(1);
    return names;
}

constexpr const char* kSecondProject = "ZORAL_SECOND_WINDOW";
constexpr const char* kSecondEdit = "ZORAL_SECOND_WINDOW_DELETES";
constexpr const char* kSecondReport = "ZORAL_SECOND_WINDOW_REPORT";

class SecondWindow {
public:
    // Starts the window on project; with section, it deletes that section and saves.
    SecondWindow(const QString& project, const QString& section, const QString& report) : m_report(report)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kSecondProject, project);
        env.insert(kSecondEdit, section);
        env.insert(kSecondReport, report);
        env.remove("XDG_CONFIG_HOME");  // its own settings, made by its own start
        env.remove("TMPDIR");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SecondWindow.Helper"});
    }
    ~SecondWindow()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Waits (up to 90 s) until the window reports it has done its part; false when it ended first.
    bool awaitReady()
    {
        QElapsedTimer clock;
        clock.start();
        while (!report().contains("ready\n") && clock.elapsed() < 90000) {
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(100);
        }
        return report().contains("ready\n");
    }
    // The window quits as File > Exit quits it; true when the process ended with status 0.
    bool quit()
    {
        writeBytes(m_report + ".quit", "quit");
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    // Ends the process as a crash would, leaving its lock behind.
    void kill()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    QString report() const { return QString::fromUtf8(bytesOf(m_report)); }

private:
    QString m_report;
    QProcess m_process;
};

// The login name of the user the tests run as, by which a lock names its holder.
inline QString loginName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

}  // namespace app_test
