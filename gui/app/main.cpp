// main.cpp — zoral, the horn designer's program: the main window over zoral-analysis.
#include "AppInfo.h"
#include "AppSettings.h"
#include "ProgramIcons.h"
#include "UserDialogs.h"
#include "UserMessage.h"
#include "ZoralGUI.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setOrganizationName("KAVRO");
    QApplication::setOrganizationDomain("kavro.example");
    QApplication::setApplicationName("ZORAL");
    zoral::widgets::registerProgramIcons();
    zoral::values::setUserMessageHandler(zoral::app::messageBoxHandler());
    // Before the store first reads its file: a link or a FIFO there is never written through nor
    // waited for.
    const QString settingsNotice = zoral::app::guardSettingsFile();
    QSettings settings;  // one store for the whole run
    const QString programDirectory = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    std::unique_ptr<zoral::app::ZoralGUI> gui;
    try {
        gui = std::make_unique<zoral::app::ZoralGUI>(programDirectory);
    } catch (...) {
        return -1;
    }
    if (!gui->isConnected())
        return -1;
    gui->mainWindow()->show();
    if (!settingsNotice.isEmpty())
        QMessageBox::warning(gui->mainWindow(), "ZORAL", settingsNotice);
    if (argc < 2) {
        if (settings.value(zoral::app::key::showOnStartup, "on").toString() == "on")
            gui->newProjectDialog();
    } else {
        gui->openProject(QString::fromLocal8Bit(argv[1]));
    }
    const int result = QApplication::exec();
    gui.reset();
    return result;
}
