/*
 * Passes a message to the installed handler, or to standard error when none is set.
 */
#include "shell/UserNotice.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_mutex;
std::function<void(const std::string&, NoticeIcon)> g_handler;
} // namespace

void ShowUserNotice(const std::string& text, NoticeIcon icon)
{
    // The handler is copied under the lock and called after it is released, so it may itself show
    // a notice or replace the handler without deadlock.
    std::function<void(const std::string&, NoticeIcon)> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        handler(text, icon);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void SetUserNoticeHandler(std::function<void(const std::string&, NoticeIcon)> handler)
{
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}
