// ResultPlotServices.h — what the 3D result windows take from the program: the export file chooser
// and the manual on F1.
#pragma once

class QObject;

namespace zoral::app {

void installResultPlotServices(QObject* helpFilter);

}  // namespace zoral::app
