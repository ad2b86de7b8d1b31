// LogCategories.h — the GUI's internal trace lines, one Qt logging category per library. Every
// category is silent by default, so a user who starts the program from a terminal sees nothing of
// them; QT_LOGGING_RULES turns them on ("zoral.*=true" for all, "zoral.link.debug=true" for the
// link's debug lines alone). What a user must know is shown in the window, never only here.
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logValues)        // zoral.values: units and their conversions
Q_DECLARE_LOGGING_CATEGORY(logLink)          // zoral.link: the channel, the command proxy, the mirrors' base
Q_DECLARE_LOGGING_CATEGORY(logGeometry)      // zoral.geometry: the horn model
Q_DECLARE_LOGGING_CATEGORY(logEditing)       // zoral.editing: the undo commands that edit the horn
Q_DECLARE_LOGGING_CATEGORY(logAnalysis)      // zoral.analysis: the set-up document and the result windows
Q_DECLARE_LOGGING_CATEGORY(logOptimisation)  // zoral.optimisation: variables and goals
Q_DECLARE_LOGGING_CATEGORY(logApp)           // zoral.app: the main window and the project files
