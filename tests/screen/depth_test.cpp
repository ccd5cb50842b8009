// The picture on screens of each TrueColor depth that X servers offer: every pixel of the
// window must be the picture's colour scaled exactly to the visual's channels (level * full /
// 255, rounded), whatever layout the server gives the program's image. The picture's maroon
// and silver show the difference from a plain cut or shift of the 8 bits at 15, 16 and 30 bits.
#include <bit>
#include <cmath>
#include <string>

#include "ProgramTest.h"

namespace screen {
namespace {

unsigned long Scaled(std::uint32_t level, unsigned long mask) {
  const int shift = std::countr_zero(mask);
  const double full = static_cast<double>(mask >> shift);
  return static_cast<unsigned long>(std::lround(level * full / 255.0)) << shift;
}

unsigned long PixelOf(const Visual& v, std::uint32_t rgb) {
  return Scaled(rgb >> 16, v.red_mask) | Scaled((rgb >> 8) & 0xFF, v.green_mask) |
         Scaled(rgb & 0xFF, v.blue_mask);
}

class WindowOnAScreenOfDepth : public ::testing::TestWithParam<int> {};

TEST_P(WindowOnAScreenOfDepth, ShowsEachColourScaledExactly) {
  if (GetParam() == 30 && CurrentWindowManager().name == "fluxbox") {
    // fluxbox spins at full CPU on a 30-bit screen and never takes it over.
    GTEST_SKIP() << "fluxbox does not run on a 30-bit screen";
  }
  if (GetParam() == 15 && CurrentWindowManager().compositing == Compositing::kOn) {
    // On a 15-bit screen their OpenGL compositors show black where the underlay stands.
    GTEST_SKIP() << CurrentWindowManager().name << " does not composite a 15-bit screen";
  }
  OwnScreen own("1280x1024x" + std::to_string(GetParam()));
  XClient x(own.server.Display());
  const Visual& visual = *DefaultVisual(x.Dpy(), DefaultScreen(x.Dpy()));
  ASSERT_EQ(visual.c_class, TrueColor);
  const unsigned long underlay = visual.green_mask;  // a colour the picture does not use
  ASSERT_FALSE(Toadstool().Uses(0x00ff00));
  CreateUnderlay(x, CurrentWindowManager(), kUnderlay, static_cast<std::uint32_t>(underlay));
  Process program = StartProgram({{"DISPLAY", own.server.Display()}});
  const Window window = WaitForWindow(x, program);
  ASSERT_NE(window, None) << program.Stderr();

  const Picture& picture = Toadstool();
  std::string problem;
  const auto exact = [&] {
    const Point at = x.RootPosition(window);
    const auto shown = x.CapturePixels({at.x, at.y, picture.width, picture.height});
    for (int py = 0; py < picture.height; ++py)
      for (int px = 0; px < picture.width; ++px) {
        const unsigned long want =
            picture.Opaque(px, py) ? PixelOf(visual, picture.At(px, py)) : underlay;
        const unsigned long pixel = shown[py * picture.width + px];
        if (!PixelShows(static_cast<std::uint32_t>(pixel), static_cast<std::uint32_t>(want),
                        CurrentWindowManager(), static_cast<std::uint32_t>(underlay))) {
          problem = "pixel " + ToString(Point{px, py}) + " is " + std::to_string(pixel) +
                    ", expected " + std::to_string(want);
          return false;
        }
      }
    return true;
  };
  EXPECT_TRUE(WaitUntil(exact)) << problem;
}

INSTANTIATE_TEST_SUITE_P(WindowDepths, WindowOnAScreenOfDepth, ::testing::Values(15, 16, 24, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Bits";
                         });

}  // namespace
}  // namespace screen
