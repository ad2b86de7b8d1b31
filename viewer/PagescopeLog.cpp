// PagescopeLog.cpp — the viewer's logging category; it passes only critical lines by default.
#include "PagescopeLog.h"

Q_LOGGING_CATEGORY(logPagescope, "zoral.pagescope", QtCriticalMsg)
