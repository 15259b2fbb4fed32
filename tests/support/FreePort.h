#pragma once

// A free loopback TCP port, or 0.
int FreeLoopbackPort();
