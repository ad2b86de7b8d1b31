// The geometry layer may include the link layer's headers.
#include "ChannelHeader.h"
