// AppInfo.h — the program's name and version as project files, settings keys and dialogs use them,
// and the settings keys of the application shell with their defaults.
#pragma once
#include <QString>

namespace zoral::app {

inline const QString kApplicationName = QStringLiteral("ZORAL");
inline const QString kProgramVersion = QStringLiteral("2.1.0");
inline const QString kTitleSuffix = QStringLiteral("[*] - KAVRO ZORAL");
inline const QString kUntitled = QStringLiteral("Untitled");
inline const QString kObjectFileName = QStringLiteral("geometry.kob");
inline const QString kProjectFilter = QStringLiteral("ZORAL project (*.zoral)");

// Settings keys (QSettings, organisation "KAVRO", application "ZORAL").
namespace key {
inline const QString showOnStartup = QStringLiteral("StartWindow/showOnStartup");
inline const QString recentFileList = QStringLiteral("MainWindow/recentFileList");
inline const QString recentSize = QStringLiteral("MainWindow/recentSize");
inline const QString currentPath = QStringLiteral("MainWindow/CurrentPath");
inline const QString markerSize = QStringLiteral("MainWindow/markersize");
inline const QString snapDistance = QStringLiteral("MainWindow/snapdistance");
inline const QString lengthUnit = QStringLiteral("Model/defaultlengthunit");
inline const QString frequencyUnit = QStringLiteral("Model/defaultfrequencyunit");
inline const QString freqLow = QStringLiteral("Model/FreqLow");
inline const QString wizardDigits = QStringLiteral("Model/wizardSignificantDigits");
inline const QString debugConsole = QStringLiteral("Debug/debugconsole");
inline const QString exportPath = QStringLiteral("currentExportPath");
inline const QString svgFormat = QStringLiteral("FileFormats/svg_format");
inline const QString bitmapFormat = QStringLiteral("FileFormats/bitmap_format");
inline const QString legacyCuts = QStringLiteral("Analysis/ProduceLegacyCuts");
inline const QString legacyCutsName = QStringLiteral("Analysis/LegacyCutsName");
inline const QString invertReturnLoss = QStringLiteral("invertReturnLossAxis");
inline const QString zeroMinimumReturnLoss = QStringLiteral("useZeroAsMinimumOnReturnLossAxis");
// The update server ("host" or "host:port", http unless it starts with "https://") and the
// support site named in the version messages. Both empty by default: no request is made.
inline const QString updateServer = QStringLiteral("ZORAL/updateServer");
inline const QString supportSite = QStringLiteral("ZORAL/supportSite");
// Version-bound keys: each program version keeps its own choice.
QString automaticVersionCheck(const QString& application = kApplicationName, const QString& version = kProgramVersion);
QString latestVersionCheck();
}  // namespace key

}  // namespace zoral::app
