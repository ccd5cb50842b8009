// The harness against a window whose every property the test itself decides, so that a failure
// of the program's tests points at the program and not at the harness.

#include <set>
#include <utility>

#include "ProgramTest.h"

namespace screen {
namespace {

TEST(Harness, ProcessReportsExitCodeAndStderr) {
  Process p({"/bin/sh", "-c", "echo one line >&2; exit 3"});
  const auto status = p.Wait(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->Exited());
  EXPECT_EQ(status->Code(), 3);
  EXPECT_EQ(p.Stderr(), "one line\n");
}

TEST(Harness, SeesShapePixelsAndInputOfAnotherClientsWindow) {
  XClient x;
  XClient other;
  const Rect where{300, 200, 40, 30};
  const Window below =
      CreateUnderlay(x, CurrentWindowManager(), {280, 180, 80, 70}, 0x00ff00, ButtonPressMask);

  const Window w = other.CreateSolidWindow(where, 0x800000, ButtonPressMask);
  // A frame with a 10x10 hole at (10, 10).
  XRectangle rects[] = {{0, 0, 40, 10}, {0, 10, 10, 10}, {20, 10, 20, 10}, {0, 20, 40, 10}};
  for (int kind : {ShapeBounding, ShapeInput})
    XShapeCombineRectangles(other.Dpy(), w, kind, 0, 0, rects, 4, ShapeSet, Unsorted);
  const long pid = 424242;
  XChangeProperty(other.Dpy(), w, other.AtomOf("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  other.Sync();

  EXPECT_EQ(x.FindClient(pid, "no such name"), w);
  EXPECT_EQ(x.Geometry(w), where);
  EXPECT_EQ(x.FrameOf(w), w);
  for (int kind : {ShapeBounding, ShapeInput}) {
    std::set<std::pair<int, int>> pixels;
    for (const XRectangle& r : x.ShapeRectangles(w, kind))
      for (int py = r.y; py < r.y + r.height; ++py)
        for (int px = r.x; px < r.x + r.width; ++px) pixels.insert({px, py});
    EXPECT_EQ(pixels.size(), 40u * 30u - 100u);
    EXPECT_FALSE(pixels.count({15, 15}));
    EXPECT_TRUE(pixels.count({5, 15}));
  }

  // A compositing window manager puts the window on the screen a frame later, and may draw a
  // shadow in the hole.
  std::vector<std::uint32_t> shot;
  EXPECT_TRUE(WaitUntil([&] {
    shot = x.Capture(where);
    return PixelShows(shot[15 * 40 + 15], 0x00ff00, CurrentWindowManager()) &&
           shot[5 * 40 + 5] == 0x800000u;
  })) << std::hex
      << "0x" << shot[15 * 40 + 15] << " in the hole, 0x" << shot[5 * 40 + 5] << " on the window";

  x.MovePointer({where.x + 15, where.y + 15});
  x.Press(1);
  x.Release(1);
  const auto through = x.WaitForButtonPress(below, kPatience);
  ASSERT_TRUE(through);
  EXPECT_EQ(through->x_root, where.x + 15);
  x.MovePointer({where.x + 5, where.y + 5});
  x.Press(1);
  x.Release(1);
  XEvent e;
  EXPECT_TRUE(
      WaitUntil([&] { return XCheckTypedWindowEvent(other.Dpy(), w, ButtonPress, &e) == True; }));

  EXPECT_EQ(x.TryGrabPointer(), GrabSuccess);
  ASSERT_EQ(XGrabPointer(other.Dpy(), other.Root(), False, 0, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
  EXPECT_EQ(x.TryGrabPointer(), AlreadyGrabbed);
  XUngrabPointer(other.Dpy(), CurrentTime);
  other.Sync();
  EXPECT_EQ(x.TryGrabPointer(), GrabSuccess);
}

}  // namespace
}  // namespace screen
