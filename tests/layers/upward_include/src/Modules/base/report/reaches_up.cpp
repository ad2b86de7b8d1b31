// A report-layer file that reaches into a class family: the layer check must refuse it.
#include "base/report/kav_lsi.h"
#include "class/horn_section/horn_mesh.h"
