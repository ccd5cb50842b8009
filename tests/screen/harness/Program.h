// The program under test, as the screen tests and the screen benchmark start it and expect it to
// look: where its window opens, how it is found, and what the screen shows over it. Below the
// window lies a solid underlay of a colour that the picture does not use, so that every
// see-through pixel shows that colour (or, under a window manager that draws shadows, a shade of
// it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Process.h"
#include "Servers.h"
#include "XClient.h"

namespace screen {

inline constexpr Point kHome{247, 107};  // where the window opens
inline constexpr int kSize = 280;        // its width and height, the picture's
// Pixels of the picture, in the window: one of the stem, where a press grabs the figure, and
// one of a white spot of the cap, which is key colour and so outside the window.
inline constexpr Point kStem{135, 200};
inline constexpr Point kSpot{174, 75};
// Pure green: one channel only, so that a shadow over it is a darker green.
inline constexpr std::uint32_t kUnderlayColour = 0x00ff00;
// Around the window's first place, with room to spare.
inline constexpr Rect kUnderlay{kHome.x - 100, kHome.y - 100, kSize + 200, kSize + 200};

// The program's executable in the build tree.
const char* ProgramPath();
// The command that runs the program file `path` on this run's platform (harness/Platform.h).
std::vector<std::string> ProgramCommand(const std::string& path = ProgramPath());
// Starts the program with `env` changes and nothing on stdin or stdout; without a session
// manager or a launcher's startup ID unless `env` names them.
Process StartProgram(const Process::Environment& env = {});

// Whether `w` is viewable and stands inside its frame. A reparenting window manager may show a
// window before it has placed the frame: kwin maps the window in a frame of 1 by 1 at (0, 0)
// first, and moves and sizes the frame a few milliseconds later.
bool ShownInFrame(const XClient& x, Window w);

// Waits for `program`'s window to be shown on `x`'s server, inside its frame if it has one,
// looking every `interval`; None if the program ends first or the window does not come within
// `timeout`.
Window WaitForWindow(const XClient& x, Process& program, Clock::duration timeout = kPatience,
                     Clock::duration interval = 2ms);

// A solid window of the pixel value `pixel` at `r`, below every other window. A compositing
// window manager would paint an override-redirect one above the program, so under one the
// underlay is a window that it manages.
Window CreateUnderlay(const XClient& x, const WindowManagerInfo& wm, const Rect& r = kUnderlay,
                      std::uint32_t pixel = kUnderlayColour, long event_mask = NoEventMask);

// What the screen should show over the window, rows from the top: the picture where it is
// opaque, the underlay's colour elsewhere.
const std::vector<std::uint32_t>& ExpectedPixels();

// Whether `seen` is what `wm` may show where `expected` is due: the same value, or where the
// underlay `underlay` is due and `wm` draws shadows, a shade of it that no colour of the
// picture can be mistaken for.
bool PixelShows(std::uint32_t seen, std::uint32_t expected, const WindowManagerInfo& wm,
                std::uint32_t underlay = kUnderlayColour);
// PixelShows for every pixel of a capture.
bool CaptureShows(const std::vector<std::uint32_t>& seen,
                  const std::vector<std::uint32_t>& expected, const WindowManagerInfo& wm);

}  // namespace screen
