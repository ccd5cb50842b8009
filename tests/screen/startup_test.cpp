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

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupTest,
    ::testing::Values(StartupCase{"NoId", std::nullopt, std::nullopt, ""},
                      StartupCase{"PlainId", "launcher/toadstool/4242-0-host", std::nullopt,
                                  R"(remove: ID="launcher/toadstool/4242-0-host")"},
                      StartupCase{"WithTime", "toadstool-4242-host-_TIME31415926", 31415926,
                                  R"(remove: ID="toadstool-4242-host-_TIME31415926")"},
                      // Quoted as the protocol asks; the last _TIME counts, and a message of
                      // exactly 20 bytes needs a part of its own for the NUL.
                      StartupCase{"Quoted", R"(a "b" \c_TIME1_TIME2)", 2,
                                  R"(remove: ID="a \"b\" \\c_TIME1_TIME2")"},
                      StartupCase{"TwentyBytes", "abcdefg", std::nullopt,
                                  R"(remove: ID="abcdefg")"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screen
