#pragma once

#include <QLoggingCategory>

// Developer trace of the modem traffic (QT_LOGGING_RULES="sendwell.faxline.modem.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcModem)
