// The window as it stands on the screen: place, size, no frame, the picture's pixels, repaints,
// and the properties through which window managers and desktops see it.

#include <algorithm>
#include <map>
#include <set>

#include "ProgramTest.h"
#include "harness/Platform.h"

namespace screen {
namespace {

class WindowTest : public ProgramTest {};

TEST_F(WindowTest, OpensAtItsPlaceWithoutFrame) {
  EXPECT_EQ(WaitForPosition(kHome), kHome);
  EXPECT_EQ(x_.Geometry(window_), (Rect{kHome.x, kHome.y, kSize, kSize}));
  EXPECT_EQ(x_.BorderWidth(window_), 0);
  // Under a window manager the frame must add nothing around the window.
  const Window frame = x_.FrameOf(window_);
  EXPECT_EQ(x_.Geometry(frame), (Rect{kHome.x, kHome.y, kSize, kSize}));
  EXPECT_EQ(x_.BorderWidth(frame), 0);
  if (auto extents = x_.GetProperty(window_, "_NET_FRAME_EXTENTS")) {
    EXPECT_EQ(extents->items, (std::vector<long>{0, 0, 0, 0}));
  }
}

TEST_F(WindowTest, ShowsThePictureAndTheUnderlayThroughItsKeyColour) {
  ASSERT_EQ(WaitForPosition(kHome), kHome);
  EXPECT_TRUE(PixelsBecome(ExpectedPixels()));
}

TEST_F(WindowTest, RepaintsWhatAnotherWindowUncovers) {
  constexpr std::uint32_t kCover = 0xff00ff;
  ASSERT_FALSE(Toadstool().Uses(kCover));
  ASSERT_EQ(WaitForPosition(kHome), kHome);
  const auto& expected = ExpectedPixels();
  ASSERT_TRUE(PixelsBecome(expected));
  // Rectangles relative to the window.
  const Rect covers[] = {
      {60, 60, 100, 100},    // inside
      {-20, -20, 320, 320},  // all of it
      {-50, 100, 120, 40},   // across the left edge
      {0, 140, 280, 1},      // one row
      {200, 200, 200, 200},  // the bottom-right corner and beyond
  };
  for (const Rect& c : covers) {
    SCOPED_TRACE("cover " + ToString(c));
    const Window cover =
        x_.CreateSolidWindow({kHome.x + c.x, kHome.y + c.y, c.width, c.height}, kCover);
    ASSERT_TRUE(WaitUntil([&] {
      return !CaptureShows(x_.Capture({kHome.x, kHome.y, kSize, kSize}), expected,
                           CurrentWindowManager());
    })) << "the cover does not show";
    x_.Destroy(cover);
    EXPECT_TRUE(PixelsBecome(expected));
  }
}

// Another client frees the GC that the program draws with: every repaint then fails. The
// program goes on and names each kind of error once, however many repaints fail.
TEST_F(WindowTest, ReportsEachDistinctXErrorOnce) {
  // The program makes its GC just before its window, so the GC's id is among those the server
  // gave its connection before the window's (an XOpenDisplay makes a GC of its own too).
  x_.FreeGCsMadeBefore(window_, 8);
  for (int i = 0; i < 50; ++i) {
    // The server sends the program an Expose for the whole window, as an uncover does.
    XClearArea(x_.Dpy(), window_, 0, 0, 0, 0, True);
    x_.Sync();
    ASSERT_TRUE(x_.Ping(window_)) << "repaint " << i;
  }
  const std::string err = program_.Stderr();
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(err.substr(at, end - at));
  EXPECT_FALSE(lines.empty()) << "the failed repaints are not reported";
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << err;
  EXPECT_LE(lines.size(), 4u) << err;
  x_.SendProtocol(window_, "WM_DELETE_WINDOW");
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(status->Describe(), "exit code 0");
}

TEST_F(WindowTest, NamesItself) {
  EXPECT_EQ(x_.GetText(window_, "WM_NAME"), "Form1");
  const auto net_name = x_.GetProperty(window_, "_NET_WM_NAME");
  ASSERT_TRUE(net_name);
  EXPECT_EQ(net_name->type, x_.AtomOf("UTF8_STRING"));
  EXPECT_EQ(net_name->bytes, "Form1");
  const auto wm_class = x_.GetProperty(window_, "WM_CLASS");
  ASSERT_TRUE(wm_class);
  EXPECT_EQ(wm_class->type, XA_STRING);
  EXPECT_EQ(wm_class->bytes, CurrentPlatform().wm_class);
}

TEST_F(WindowTest, TellsWhoRunsIt) {
  const auto pid = x_.GetProperty(window_, "_NET_WM_PID");
  ASSERT_TRUE(pid);
  EXPECT_EQ(pid->type, XA_CARDINAL);
  EXPECT_EQ(pid->items, std::vector<long>{program_.Pid()});
  const auto machine = x_.GetText(window_, "WM_CLIENT_MACHINE");
  ASSERT_TRUE(machine);
  EXPECT_FALSE(machine->empty());
}

TEST_F(WindowTest, TakesPartInTheWindowManagersProtocols) {
  const auto protocols = x_.GetProperty(window_, "WM_PROTOCOLS");
  ASSERT_TRUE(protocols);
  EXPECT_EQ(protocols->type, XA_ATOM);
  for (const char* name : {"WM_DELETE_WINDOW", "_NET_WM_PING"})
    EXPECT_NE(std::count(protocols->items.begin(), protocols->items.end(),
                         static_cast<long>(x_.AtomOf(name))),
              0)
        << name;
  // Once more after the fixture's first ping: every ping gets its answer.
  EXPECT_TRUE(x_.Ping(window_));
  EXPECT_TRUE(x_.Ping(window_));
}

TEST_F(WindowTest, AsksForNoDecorationsAndAFixedPlaceAndSize) {
  const auto motif = x_.GetProperty(window_, "_MOTIF_WM_HINTS");
  ASSERT_TRUE(motif);
  EXPECT_EQ(motif->type, x_.AtomOf("_MOTIF_WM_HINTS"));
  ASSERT_EQ(motif->items.size(), 5u);
  EXPECT_EQ(motif->items[0], 2) << "flags: only the decorations field";
  EXPECT_EQ(motif->items[2], 0) << "decorations: none";

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(x_.Dpy(), window_, &hints, &supplied));
  EXPECT_EQ(hints.flags & (USPosition | PPosition), USPosition | PPosition);
  ASSERT_TRUE(hints.flags & PMinSize);
  ASSERT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, kSize);
  EXPECT_EQ(hints.min_height, kSize);
  EXPECT_EQ(hints.max_width, kSize);
  EXPECT_EQ(hints.max_height, kSize);
  ASSERT_TRUE(hints.flags & PWinGravity);
  EXPECT_EQ(hints.win_gravity, StaticGravity);
}

TEST_F(WindowTest, HasAnIconOf32By32) {
  const auto icon = x_.GetProperty(window_, "_NET_WM_ICON");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->type, XA_CARDINAL);
  const std::vector<int>& sizes = CurrentPlatform().icon_sizes;
  std::size_t at = 0;
  for (const int size : sizes) {
    SCOPED_TRACE("the " + std::to_string(size) + " by " + std::to_string(size) + " image");
    ASSERT_LE(at + 2u + size * size, icon->items.size());
    EXPECT_EQ(icon->items[at], size);
    EXPECT_EQ(icon->items[at + 1], size);
    const auto pixels = icon->items.begin() + static_cast<long>(at + 2);
    // Xlib hands 32-bit items out as longs; only the low 32 bits carry the pixel.
    EXPECT_TRUE(std::any_of(pixels, pixels + size * size, [](long argb) {
      return (argb & 0xff000000L) != 0;
    })) << "the icon is wholly transparent";
    at += 2u + size * size;
  }
  EXPECT_EQ(at, icon->items.size());
}

TEST(WindowOnA16BitScreen, ShowsEachColourOfThePictureAsAColourOfItsOwn) {
  // How 8-bit channels become 5 and 6 bits (cut or rounded) is the program's choice; what counts
  // is that each colour of the picture becomes one pixel value, a different one for each.
  OwnScreen own("1280x1024x16");
  XClient x(own.server.Display());
  constexpr unsigned long kGreen = 0x07e0;  // 5-6-5
  CreateUnderlay(x, CurrentWindowManager(), kUnderlay, kGreen);
  Process program = StartProgram({{"DISPLAY", own.server.Display()}});
  const Window window = WaitForWindow(x, program);
  ASSERT_NE(window, None) << program.Stderr();

  const Picture& picture = Toadstool();
  std::string problem;
  const auto consistent = [&] {
    const Point at = x.RootPosition(window);
    const auto shown = x.CapturePixels({at.x, at.y, picture.width, picture.height});
    std::map<std::uint32_t, unsigned long> as;
    for (int py = 0; py < picture.height; ++py)
      for (int px = 0; px < picture.width; ++px) {
        const unsigned long pixel = shown[py * picture.width + px];
        const std::uint32_t colour = picture.At(px, py);
        const unsigned long want =
            picture.Opaque(px, py) ? as.emplace(colour, pixel).first->second : kGreen;
        if (!PixelShows(static_cast<std::uint32_t>(pixel), static_cast<std::uint32_t>(want),
                        CurrentWindowManager(), kGreen)) {
          problem = "pixel " + ToString(Point{px, py}) + " is " + std::to_string(pixel) +
                    ", expected " + std::to_string(want);
          return false;
        }
      }
    std::set<unsigned long> values{kGreen};
    for (const auto& [colour, pixel] : as) values.insert(pixel);
    problem = "colours share pixel values";
    return values.size() == as.size() + 1;
  };
  EXPECT_TRUE(WaitUntil(consistent)) << problem;
}

}  // namespace
}  // namespace screen
