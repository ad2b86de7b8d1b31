// LogCategories.cpp — the GUI's logging categories. QtCriticalMsg is the least severe kind each
// one passes by default: the debug and warning lines stay silent until QT_LOGGING_RULES asks.
#include "LogCategories.h"

Q_LOGGING_CATEGORY(logValues, "zoral.values", QtCriticalMsg)
Q_LOGGING_CATEGORY(logLink, "zoral.link", QtCriticalMsg)
Q_LOGGING_CATEGORY(logGeometry, "zoral.geometry", QtCriticalMsg)
Q_LOGGING_CATEGORY(logEditing, "zoral.editing", QtCriticalMsg)
Q_LOGGING_CATEGORY(logAnalysis, "zoral.analysis", QtCriticalMsg)
Q_LOGGING_CATEGORY(logOptimisation, "zoral.optimisation", QtCriticalMsg)
Q_LOGGING_CATEGORY(logApp, "zoral.app", QtCriticalMsg)
