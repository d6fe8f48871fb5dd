#pragma once
// A private X display for tests that need a real desktop: a virtual X server with a window
// manager, the program started on it, and the desktop driven as a user would (xdotool sends
// real X key events and activates windows through the window manager).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace apptest {

class XDisplay {
public:
    // Starts the server and the window manager; Start() returns why it could not (then the
    // caller skips), or nothing when the display is ready.
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    std::optional<std::string> Start();
    const std::string& Name() const { return name_; }  // ":N"

    // Starts a program on the display with extra environment ("NAME=value"); its process id.
    pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) const;

    // xdotool with these arguments; its standard output, or nothing when it failed.
    std::optional<std::string> Xdo(const std::vector<std::string>& args) const;
    // The first visible window whose title matches the regular expression, or 0.
    unsigned long VisibleWindow(const std::string& titleRegex) const;
    // Whether the window is on screen (mapped), whatever its title says now.
    bool Visible(unsigned long window) const;
    // Waits (up to `limit`) until the window has left the screen.
    bool WaitHidden(unsigned long window, std::chrono::milliseconds limit) const;
    // Waits (up to `limit`) for such a window to be on screen; 0 when none came.
    unsigned long WaitForWindow(const std::string& titleRegex, std::chrono::milliseconds limit) const;
    // Waits (up to `limit`) until no such window is on screen.
    bool WaitGone(const std::string& titleRegex, std::chrono::milliseconds limit) const;
    // Makes the window the active one, as a click on it would.
    bool Activate(unsigned long window) const;
    unsigned long ActiveWindow() const;
    // Types text, then presses keys ("Return", "alt+o"), into the window that has the focus.
    void Type(const std::string& text) const;
    void Key(const std::string& keys) const;

private:
    pid_t server_ = -1, manager_ = -1;
    std::string name_;
    std::filesystem::path home_;  // the window manager's settings and cache, removed at the end
};

// Ends a process we started: SIGTERM, then SIGKILL when it lingers; its wait status.
int EndProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(10));
// Whether the process has ended (reaped here), with its status.
std::optional<int> Ended(pid_t pid);

}  // namespace apptest
