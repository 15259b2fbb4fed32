#pragma once

// Texts for a failed "open" of a link or page, by the failure code of the desktop's
// opener (the codes of the platform's shell). Null for codes that show nothing.
const char* AboutLinkFailureText(int code);
const char* QuickStartFailureText(int code);
