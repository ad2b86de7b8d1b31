// PagescopeLog.h — the manual viewer's internal trace lines: silent by default, turned on by
// QT_LOGGING_RULES ("zoral.pagescope.debug=true"). What the reader must know is in the window.
#pragma once
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logPagescope)  // zoral.pagescope
