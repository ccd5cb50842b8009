// Placement: a window manager that puts the new window somewhere of its own choosing (i3 does,
// a few pixels off) is asked once more for the form's position, right after the first map, and
// only then. The window manager here is the test itself, on a server of its own: it redirects
// the root window's substructure, maps the window elsewhere, and honours every request.
#include "ProgramTest.h"

namespace screen {
namespace {

constexpr Point kPlaced{249, 125};  // where i3 puts a floating window that asks for kHome

class FakeWindowManager {
 public:
  explicit FakeWindowManager(const std::string& display) : x_(display) {
    XSelectInput(x_.Dpy(), x_.Root(), SubstructureRedirectMask | SubstructureNotifyMask);
    x_.Sync();
  }

  // The position requests that came after the window was mapped.
  const std::vector<Point>& MovesAsked() const { return moves_; }

  // A move of the window manager's own, which no client asked for.
  void Move(Window w, Point p) {
    XMoveWindow(x_.Dpy(), w, p.x, p.y);
    x_.Sync();
  }

  // Handles what has come: maps new windows at kPlaced, grants every configure request.
  void Serve() {
    x_.Sync();
    while (XPending(x_.Dpy()) > 0) {
      XEvent e;
      XNextEvent(x_.Dpy(), &e);
      if (e.type == MapRequest) {
        XMoveWindow(x_.Dpy(), e.xmaprequest.window, kPlaced.x, kPlaced.y);
        XMapWindow(x_.Dpy(), e.xmaprequest.window);
        mapped_ = true;
      } else if (e.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        if (mapped_ && (r.value_mask & (CWX | CWY))) moves_.push_back({r.x, r.y});
        XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(x_.Dpy(), r.window, static_cast<unsigned>(r.value_mask), &changes);
      }
    }
    x_.Sync();
  }

 private:
  XClient x_;
  bool mapped_ = false;
  std::vector<Point> moves_;
};

TEST(Placement, AsksOnceMoreForItsPositionAfterTheFirstMap) {
  if (UnderWindowManager()) GTEST_SKIP() << "the test is the window manager, on its own server";
  XServer server;
  FakeWindowManager wm(server.Display());
  // A connection of its own: a ping selects other events on the root window.
  XClient x(server.Display());
  Process program = StartProgram({{"DISPLAY", server.Display()}});
  Window window = None;
  ASSERT_TRUE(WaitUntil([&] {
    wm.Serve();
    window = x.FindClient(program.Pid(), "Form1");
    return !program.Running() || (window != None && x.Viewable(window));
  }));
  ASSERT_TRUE(program.Running()) << program.Stderr();

  const auto at = [&] {
    wm.Serve();
    return x.RootPosition(window);
  };
  EXPECT_EQ(WaitForValue(at, kHome), kHome);
  ASSERT_TRUE(x.Ping(window));
  wm.Serve();
  EXPECT_EQ(wm.MovesAsked(), std::vector<Point>{kHome});

  // A place that the window manager chooses later is the window's new place: not asked back,
  // and a drag starts from there.
  const Point later{400, 300};
  wm.Move(window, later);
  ASSERT_TRUE(x.Ping(window));
  EXPECT_EQ(at(), later);
  EXPECT_EQ(wm.MovesAsked().size(), 1u);

  const Point dragged = later + Point{30, 20};
  x.MovePointer(later + kStem);
  x.Press(1);
  x.MovePointer(dragged + kStem);
  EXPECT_EQ(WaitForValue(at, dragged), dragged);
  x.Release(1);
  ASSERT_TRUE(x.Ping(window));
  wm.Serve();
  EXPECT_EQ(wm.MovesAsked().back(), dragged);
  program.Stop();
}

}  // namespace
}  // namespace screen
