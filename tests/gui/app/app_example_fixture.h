// app_example_fixture.h — the main window with the example project opened against the real
// zoral-analysis, and mouse input sent to a view as a user gives it.
#pragma once
#include "AppInfo.h"
#include "HornProject.h"
#include "HornWidgetGL.h"
#include "ZoralGUI.h"
#include "app_test_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace app_test {

inline void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// A press, move or release of the left button at p.
inline void sendMouse(QWidget* view, QEvent::Type type, QPoint p)
{
    QMouseEvent e(type, p, view->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

inline void sendClick(QWidget* view, QPoint p)
{
    sendMouse(view, QEvent::MouseButtonPress, p);
    sendMouse(view, QEvent::MouseButtonRelease, p);
}

// Pixels of the picture in a colour that only the selection overlay uses.
inline int countPixels(const QImage& picture, const std::function<bool(QRgb)>& wanted)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += wanted(picture.pixel(x, y));
    return n;
}

inline bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; }
inline bool isBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 80; }

struct ExampleOpen : ::testing::Test {
    ExampleOpen()
    {
        QSettings().clear();
        QSettings().setValue(zoral::app::key::showOnStartup, "off");
        QSettings().setValue("exepath_2.1.0", ZORAL_BIN_DIR);
    }
    // Opens the example project in gui; false (with a failure) when it did not open cleanly.
    void open(zoral::app::ZoralGUI& gui)
    {
        ASSERT_TRUE(gui.isConnected());
        gui.openProject(copyExampleProject(dir.path()));
        ASSERT_TRUE(user.questions.empty()) << user.texts().join("\n").toStdString();
        ASSERT_TRUE(gui.project()->horn());
    }
    // Opens the example in a shown main window of 1000 x 700 with the whole horn in the 2D view.
    zoral::views::HornWidgetGL* showExample(zoral::app::ZoralGUI& gui)
    {
        open(gui);
        if (HasFatalFailure())
            return nullptr;
        gui.mainWindow()->resize(1000, 700);
        gui.mainWindow()->show();
        settleEvents();
        gui.geometry().hornView()->zoomExtendsAll();
        settleEvents();
        QDir().mkpath(SCREENSHOT_DIR);
        return gui.geometry().hornView();
    }
    ScriptedUser user;
    QTemporaryDir dir;
};

}  // namespace app_test
