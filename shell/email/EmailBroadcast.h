#pragma once

#include <string>

#include "shell/email/EmailDocument.h"
#include "shell/email/EmailSubject.h"

// The troubleshooting log's line for the e-mail intake (port -1).
void ReportEmail(const std::string& text);

// Builds the request's broadcast the way the broadcast setup would, without any dialog, then
// queues and saves it. Every refusal goes to the troubleshooting log; true when queued. Runs on
// the user-interface thread, like the setup dialog's preparation.
bool StartEmailBroadcast(const EmailRequest& request, const EmailDocument& document);
