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
// Black ink: markers and walls; the grid's greys (0.7 and 0.5 of white) are not.
inline bool isBlack(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }

// Whether a filled block of (2 half + 1) pixels square, centred within `slack` pixels of p, is all of
// the colour: a marker's glyph, which a wall one pixel wide cannot make.
inline bool filledAround(const QImage& picture, QPoint p, int half, const std::function<bool(QRgb)>& wanted,
                         int slack = 1)
{
    for (int cy = -slack; cy <= slack; ++cy)
        for (int cx = -slack; cx <= slack; ++cx) {
            bool all = true;
            for (int dy = -half; dy <= half && all; ++dy)
                for (int dx = -half; dx <= half && all; ++dx) {
                    const QPoint q = p + QPoint(cx + dx, cy + dy);
                    all = picture.rect().contains(q) && wanted(picture.pixel(q));
                }
            if (all)
                return true;
        }
    return false;
}

// The number of pixels at which a filled block of (2 half + 1) pixels square of the colour is centred.
inline int filledBlocks(const QImage& picture, int half, const std::function<bool(QRgb)>& wanted)
{
    int n = 0;
    for (int y = half; y < picture.height() - half; ++y)
        for (int x = half; x < picture.width() - half; ++x)
            n += filledAround(picture, QPoint(x, y), half, wanted, 0);
    return n;
}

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
    // Opens the example in a shown main window of 1274 x 700 with the whole horn in the 2D view,
    // 704 by 553 pixels beside a property table that shows its rows whole.
    zoral::views::HornWidgetGL* showExample(zoral::app::ZoralGUI& gui)
    {
        open(gui);
        if (HasFatalFailure())
            return nullptr;
        gui.mainWindow()->resize(1274, 700);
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
