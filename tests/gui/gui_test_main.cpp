// gui_test_main.cpp — one QApplication (offscreen) for all GUI tests, private settings, and the
// message boxes recorded instead of shown.
#include "gui_test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Numbers are shown in the system locale: fix it (a locale test names another one).
    const char* locale = std::getenv("GUI_TEST_LOCALE");
    ::setenv("LC_ALL", locale ? locale : "C", 1);
    char settings[] = "/tmp/zoral-gui-test-XXXXXX";
    if (::mkdtemp(settings)) {
        // Settings and temporary files of each test process stay apart from the user's and from
        // the other tests running at the same time.
        ::setenv("XDG_CONFIG_HOME", settings, 1);
        ::setenv("TMPDIR", settings, 1);
    }
    QApplication app(argc, argv);
    // As the program sets them: a default QSettings is the program's store (in the private folder).
    QApplication::setOrganizationName("KAVRO");
    QApplication::setApplicationName("ZORAL");
    zoral::values::setUserMessageHandler(
        [](zoral::values::MessageKind kind, const QString& title, const QString& text) {
            gui_test::userMessages().push_back({kind, title, text});
        });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(settings, ec);
    return result;
}
