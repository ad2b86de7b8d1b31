// plot_test_main.cpp — one QApplication for the plot-window tests: offscreen unless a display is
// asked for (the screenshot run under Xvfb), private settings, and message boxes recorded.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UserMessage.h"
#include "plot_test_support.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C", 1);
    char settings[] = "/tmp/zoral-plot-test-XXXXXX";
    if (::mkdtemp(settings))
        ::setenv("XDG_CONFIG_HOME", settings, 1);  // the user's settings stay untouched
    QApplication app(argc, argv);
    zoral::values::setUserMessageHandler([](zoral::values::MessageKind, const QString& title, const QString& text) {
        plot_test::messages().push_back({title, text});
    });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(settings, ec);
    return result;
}
