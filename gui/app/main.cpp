// main.cpp — zoral, the horn designer's program: for now it starts zoral-analysis, connects to it
// over the loopback channel and lists the analysis objects; the application shell comes later.
#include "ChannelCom.h"
#include "KavroValues.h"
#include "MirrorFactory.h"
#include "TError.h"
#include "UserMessage.h"
#include "ZoralConnector.h"
#include "ZoralProxy.h"

#include <QApplication>
#include <QErrorMessage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KAVRO");
    QApplication::setApplicationName("ZORAL");
    kavro::registerMetaTypes();
    zoral::setUserMessageHandler([](zoral::MessageKind kind, const QString& title, const QString& text) {
        switch (kind) {
        case zoral::MessageKind::Information:
            QMessageBox::information(nullptr, title, text);
            break;
        case zoral::MessageKind::Warning:
            QMessageBox::warning(nullptr, title, text);
            break;
        case zoral::MessageKind::Critical:
            QMessageBox::critical(nullptr, title, text);
            break;
        }
    });
    zoral::installMirrorFactory();

    QMainWindow window;
    window.setWindowTitle("ZORAL");
    auto* status = new QLabel("Starting the analysis program...", &window);
    status->setMargin(12);
    window.setCentralWidget(status);
    auto* errors = new QErrorMessage(&window);
    window.show();

    auto connector = std::make_unique<ZoralConnector>(QApplication::applicationDirPath());
    QObject::connect(connector.get(), &ZoralConnector::connectionFailure, &window, [&](const QString& text) {
        status->setText(text);
        QMessageBox::critical(&window, "ZORAL", text);
    });
    QObject::connect(connector.get(), &ZoralConnector::connected, &window, [&] {
        zoral::ZoralProxy::create(connector->channel());
        const auto proxy = zoral::ZoralProxy::instance();
        QObject::connect(proxy.get(), &zoral::ZoralProxy::transmitError, &window,
                         [errors](const QString& title, const QString& message) {
                             errors->setWindowTitle(title);
                             errors->showMessage(message);
                         });
        QObject::connect(
            connector->channel().get(), &ChannelCom::transmitWarning, &window,
            [&window](const QString& title, const QString& text) { QMessageBox::warning(&window, title, text); });
        proxy->refreshObjects();
        status->setText(QString("Connected to %1 (%2 objects)")
                            .arg(connector->executablePath())
                            .arg(proxy->listedObjects().size()));
    });
    QString outFile, logFile;
    try {
        connector->run(&window, outFile, logFile);
    } catch (const TError& e) {
        QMessageBox::critical(&window, "ZORAL", e.message);
    }
    const int result = QApplication::exec();
    zoral::ZoralProxy::destroy();
    connector.reset();  // the last holder of the channel ends the analysis program
    return result;
}
