// Startup notification: with DESKTOP_STARTUP_ID set, the window carries the ID before it is
// mapped, a listener on the root window receives one complete "remove" message naming the ID
// once the window is shown, and an ID's _TIME part becomes the window's _NET_WM_USER_TIME.
// Without the variable, neither the property nor the message.
#include "ProgramTest.h"

namespace screen {
namespace {

struct StartupCase {
  const char* name;
  std::optional<std::string> id;
  std::optional<long> time;  // _NET_WM_USER_TIME, if any
  std::string message;       // the complete "remove" message, without its NUL
};

void PrintTo(const StartupCase& c, std::ostream* out) {
  *out << c.name;
}

// Listens on the root window as a launcher does, on a connection of its own, so that nothing
// the fixture does with its own connection can take the messages away.
class StartupTest : public ProgramTest, public ::testing::WithParamInterface<StartupCase> {
 protected:
  StartupTest() {
    XSelectInput(listener_.Dpy(), listener_.Root(), PropertyChangeMask | SubstructureNotifyMask);
    listener_.Sync();
  }

  Process::Environment ProgramEnvironment() const override {
    return {{"DESKTOP_STARTUP_ID", GetParam().id}};
  }

  // The complete startup messages received so far, in order, and whether the window's frame
  // had been mapped before the first of them.
  struct Heard {
    std::vector<std::string> messages;
    bool mapped_first = false;
  };
  Heard Listen() {
    const Atom begin = listener_.AtomOf("_NET_STARTUP_INFO_BEGIN");
    const Atom more = listener_.AtomOf("_NET_STARTUP_INFO");
    listener_.Sync();
    while (XPending(listener_.Dpy()) > 0) {
      XEvent e;
      XNextEvent(listener_.Dpy(), &e);
      if (e.type == MapNotify && e.xmap.window == frame_ && heard_.messages.empty() &&
          partial_.empty())
        mapped_ = true;
      if (e.type != ClientMessage || e.xclient.format != 8) continue;
      if (e.xclient.message_type != begin && e.xclient.message_type != more) continue;
      if (e.xclient.message_type == begin) {
        if (heard_.messages.empty() && partial_.empty()) heard_.mapped_first = mapped_;
        partial_[e.xclient.window].clear();
      }
      std::string& text = partial_[e.xclient.window];
      const char* bytes = e.xclient.data.b;
      const std::size_t length = strnlen(bytes, sizeof e.xclient.data.b);
      text.append(bytes, length);
      if (length < sizeof e.xclient.data.b) {  // the NUL ends the message
        heard_.messages.push_back(text);
        partial_.erase(e.xclient.window);
      }
    }
    return heard_;
  }

  XClient listener_;
  Heard heard_;
  bool mapped_ = false;
  std::map<Window, std::string> partial_;
};

TEST_P(StartupTest, AnnouncesTheStartOnceTheWindowIsShown) {
  const StartupCase& c = GetParam();
  EXPECT_EQ(x_.GetText(window_, "_NET_STARTUP_ID"), c.id);
  const auto time = x_.GetProperty(window_, "_NET_WM_USER_TIME");
  EXPECT_EQ(time ? std::optional(time->items.at(0)) : std::nullopt, c.time);

  // The program has handled its first Expose once it answers a ping sent after the map.
  ASSERT_TRUE(x_.Ping(window_));
  Heard heard = Listen();
  if (!c.id) {
    EXPECT_TRUE(heard.messages.empty());
    return;
  }
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0], c.message);
  EXPECT_TRUE(heard.mapped_first) << "the message came before the window was shown";
}

// Quoted: as the protocol asks, and the last _TIME counts. TwentyBytes: a message of exactly 20
// bytes needs a part of its own for the NUL.
// clang-format off
const StartupCase kStartups[] = {
    {"NoId",        std::nullopt,                        std::nullopt, ""},
    {"PlainId",     "launcher/toadstool/4242-0-host",    std::nullopt, R"(remove: ID="launcher/toadstool/4242-0-host")"},
    {"WithTime",    "toadstool-4242-host-_TIME31415926", 31415926,     R"(remove: ID="toadstool-4242-host-_TIME31415926")"},
    {"Quoted",      R"(a "b" \c_TIME1_TIME2)",           2,            R"(remove: ID="a \"b\" \\c_TIME1_TIME2")"},
    {"TwentyBytes", "abcdefg",                           std::nullopt, R"(remove: ID="abcdefg")"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Startup, StartupTest, ::testing::ValuesIn(kStartups),
                         [](const auto& info) { return std::string(info.param.name); });

// On a screen too small for it, nothing of the window is exposed (it opens wholly past the
// screen's edge, or with only see-through pixels on the screen), yet it is shown, and the
// launcher must hear so.
struct SmallScreenCase {
  const char* name;
  const char* screen;
};

void PrintTo(const SmallScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class StartupOnASmallScreen : public ::testing::TestWithParam<SmallScreenCase> {};

TEST_P(StartupOnASmallScreen, AnnouncesTheStartOnceTheWindowIsMapped) {
  OwnScreen own(GetParam().screen);
  XClient listener(own.server.Display());
  // What of the window the screen holds, if it opens at its place, must all be see-through.
  for (int y = 0; y < std::min(kSize, listener.ScreenHeight() - kHome.y); ++y)
    for (int x = 0; x < std::min(kSize, listener.ScreenWidth() - kHome.x); ++x)
      ASSERT_FALSE(Toadstool().Opaque(x, y)) << "at (" << x << ", " << y << ")";
  XSelectInput(listener.Dpy(), listener.Root(), PropertyChangeMask);
  listener.Sync();
  const std::string id = "launcher/toadstool/99-0-host";
  Process program = StartProgram({{"DISPLAY", own.server.Display()}, {"DESKTOP_STARTUP_ID", id}});
  const Window window = WaitForWindow(listener, program);
  ASSERT_NE(window, None) << program.Stderr();
  const Atom begin = listener.AtomOf("_NET_STARTUP_INFO_BEGIN");
  const Atom more = listener.AtomOf("_NET_STARTUP_INFO");
  std::string text;
  bool complete = false;
  WaitUntil(
      [&] {
        while (!complete && XPending(listener.Dpy()) > 0) {
          XEvent e;
          XNextEvent(listener.Dpy(), &e);
          if (e.type != ClientMessage || e.xclient.format != 8) continue;
          if (e.xclient.message_type == begin) text.clear();
          if (e.xclient.message_type != begin && e.xclient.message_type != more) continue;
          const std::size_t length = strnlen(e.xclient.data.b, sizeof e.xclient.data.b);
          text.append(e.xclient.data.b, length);
          complete = length < sizeof e.xclient.data.b;
        }
        return complete;
      },
      20s);
  ASSERT_TRUE(complete) << "no remove message; heard \"" << text << "\"";
  EXPECT_EQ(text, "remove: ID=\"" + id + "\"");
  program.Stop(SIGTERM);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Startup, StartupOnASmallScreen, ::testing::Values(
    // The window opens at (247, 107).
    SmallScreenCase{"WhollyPastTheEdge", "100x100x24"},
    SmallScreenCase{"OnlySeeThroughPixelsOnScreen", "256x112x24"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace screen
