#pragma once

#include <functional>
#include <string>

// Messages the engine shows to the operator at the point of a failure. The engine has no
// widgets: the program installs a handler that puts up a message box; without one the
// text goes to standard error.
enum class NoticeIcon { None, Information, Warning, Error };

void ShowUserNotice(const std::string& text, NoticeIcon icon = NoticeIcon::None);
void SetUserNoticeHandler(std::function<void(const std::string&, NoticeIcon)> handler);
