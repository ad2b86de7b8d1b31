// The program's layer may include any lower layer, the analysis program's lowest one too.
#include "ChannelHeader.h"
#include "HornModel.h"
#include "base/report/kav_lsi.h"
