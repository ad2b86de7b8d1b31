// A link-layer file that includes the horn model of the geometry layer: the layer check must refuse it.
#include "ChannelHeader.h"
#include "HornModel.h"
