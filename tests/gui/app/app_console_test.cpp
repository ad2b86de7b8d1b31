// app_console_test.cpp — what the zoral program writes on the terminal it is started from: the
// program itself, started on a copy of the example project on the X server of the test, writes
// nothing there; with QT_LOGGING_RULES its trace lines come, each under its category.
#include "ProjectLock.h"
#include "app_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Console {
    bool opened = false;  // the project was open (its lock taken) before the program was ended
    QString err, out;
};

// Starts build/bin/zoral on project with the logging rules (none: the variable is unset), waits
// (up to 90 s) until the project is open, and ends the program.
Console runZoral(const QString& project, const QString& rules)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_LOGGING_RULES");
    env.remove("QT_LOGGING_CONF");
    if (!rules.isEmpty())
        env.insert("QT_LOGGING_RULES", rules);
    // A desktop session gives every program its runtime folder; without one Qt says so.
    QTemporaryDir runtime;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess zoral;
    zoral.setProcessEnvironment(env);
    zoral.start(QString(ZORAL_BIN_DIR) + "/zoral", {project});
    Console seen;
    if (!zoral.waitForStarted(30000))
        return seen;
    // The lock is the last thing the open of a project takes.
    const QString lock = zoral::app::ProjectLock::lockFileOf(project);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(lock) && zoral.state() == QProcess::Running && clock.elapsed() < 90000)
        QTest::qWait(50);
    seen.opened = QFileInfo::exists(lock);
    zoral.terminate();
    if (!zoral.waitForFinished(30000)) {
        zoral.kill();
        zoral.waitForFinished(10000);
    }
    seen.err = QString::fromLocal8Bit(zoral.readAllStandardError());
    seen.out = QString::fromLocal8Bit(zoral.readAllStandardOutput());
    return seen;
}

bool onAnXServer() { return QGuiApplication::platformName() == "xcb"; }

}  // namespace

// Started from a terminal on the example project, the program writes nothing on it.
TEST(Console, TheProgramOpeningTheExampleWritesNothing)
{
    if (!onAnXServer())
        GTEST_SKIP() << "runs under Xvfb as gui_console_xvfb";
    QTemporaryDir dir;
    const QString project = app_test::copyExampleProject(dir.path());
    const Console seen = runZoral(project, {});
    ASSERT_TRUE(seen.opened) << seen.err.toStdString();
    EXPECT_EQ(seen.err.toStdString(), "");
    EXPECT_EQ(seen.out.toStdString(), "");
}

// QT_LOGGING_RULES turns the trace lines on, each under its category: the connection, and one line
// for each object read from zoral-analysis. A rule for another category leaves them silent.
TEST(Console, LoggingRulesTurnTheTraceLinesOn)
{
    if (!onAnXServer())
        GTEST_SKIP() << "runs under Xvfb as gui_console_xvfb";
    QTemporaryDir dir;
    const QString project = app_test::copyExampleProject(dir.path());
    const Console seen = runZoral(project, "zoral.*=true");
    ASSERT_TRUE(seen.opened) << seen.err.toStdString();
    const QStringList lines = seen.err.split('\n', Qt::SkipEmptyParts);
    for (const char* line : {"zoral.link: Connected!!!", "zoral.link: Finished initializing analysis..."})
        EXPECT_TRUE(lines.contains(line)) << line << "\n" << seen.err.toStdString();
    // The example's objects, each read once at the open.
    const struct {
        const char *type, *name;
    } objects[] = {
        {"corrugated_horn_mode_matching", "horn1"},
        {"frequency_range", "f15"},
        {"combined_horn_section", "horn"},
        {"circular_waveguide_section", "feed"},
        {"single_depth_mode_converter", "converter"},
        {"linear_profile", "mc_profile"},
        {"single_depth_corrugated_section", "flare"},
        {"linear_profile", "flare_profile"},
        {"piecewise_linear_exterior", "outside"},
    };
    for (const auto& o : objects) {
        const QRegularExpression read(QString("^zoral\\.link: Reading object from background type:<%1> "
                                              "name:<%2> pointer:<[0-9a-f]+>$")
                                          .arg(o.type, o.name));
        EXPECT_EQ(lines.filter(read).size(), 1) << o.name << "\n" << seen.err.toStdString();
    }
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("zoral.")) << line.toStdString();

    QTemporaryDir second;
    const Console quiet = runZoral(app_test::copyExampleProject(second.path()), "zoral.pagescope=true");
    ASSERT_TRUE(quiet.opened) << quiet.err.toStdString();
    EXPECT_EQ(quiet.err.toStdString(), "");
}
