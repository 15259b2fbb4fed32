#pragma once

#include <memory>

#include "outside/faxline/PortBackend.h"

// Lines of board channels, from the installed board back end (by default: no boards).
std::unique_ptr<FaxLine> OpenBrooktroutLine(const char* name, const char* config);
std::unique_ptr<FaxLine> OpenChannelLine(const char* name, const char* config, int type);
