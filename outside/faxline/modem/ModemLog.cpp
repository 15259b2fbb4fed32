/*
 * Defines the modem trace category, silent below warnings unless logging rules enable it.
 */
#include "outside/faxline/modem/ModemLog.h"

Q_LOGGING_CATEGORY(lcModem, "sendwell.faxline.modem", QtWarningMsg)
