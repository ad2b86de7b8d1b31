// The main program may include any lower layer.
#include "base/report/kav_lsi.h"
#include "class/registry/class_modules.h"
