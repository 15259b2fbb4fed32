#pragma once

#include <string>

// PortIdCode: a port's kind and number in one int. Below 128 a COM port; then the board
// kinds from their bases.
constexpr int kPortCodeBrooktrout = 128;
constexpr int kPortCodeGammaLink = 228;
constexpr int kPortCodeDialogic = 298;
constexpr int kPortCodeBicom = 362;
constexpr int kPortCodeCommetrex = 426;
constexpr int kPortCodeNms = 490;

// The name the troubleshooting log prints: "COM3", "BChannel2", "NMS_B1" ...
std::string PortIdName(int code);

// The code of an automatic port's name: the number after "COM", or for a channel the base
// of its kind plus the channel number its name ends with (kept inside its kind's range).
// -1 for a name of no known kind.
int PortIdCodeOfName(const std::string& name);
