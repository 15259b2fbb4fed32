#pragma once

// A window inside the main window that handles commands of its own (the image view and
// its document). The main window routes a command to the active child first, as long as
// the child handles it; otherwise to its own handlers.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool HandlesCommand(int id) const = 0;
    virtual bool IsCommandEnabled(int id) const = 0;
    virtual bool IsCommandChecked(int /*id*/) const { return false; }
    virtual void RunCommand(int id) = 0;
};
