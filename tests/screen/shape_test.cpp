// The window's outline: drawn and hit exactly where the picture is not white. That presses
// over the ground and the cap's spots reach whatever lies below is in capture_test.cpp.

#include <sstream>

#include "ProgramTest.h"
#include "harness/Platform.h"

namespace screen {
namespace {

class ShapeTest : public ProgramTest {};

TEST_F(ShapeTest, BoundingAndInputAreTheOpaquePixels) {
  const Picture& picture = Toadstool();
  for (const auto& [kind, name] : {std::pair{ShapeBounding, "bounding"}, {ShapeInput, "input"}}) {
    if (kind == ShapeInput && !CurrentPlatform().sets_input_shape) continue;
    SCOPED_TRACE(std::string(name) + " shape");
    std::vector<int> covered(kSize * kSize, 0);
    int outside = 0;
    for (const XRectangle& r : x_.ShapeRectangles(window_, kind))
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            ++outside;
          else
            covered[y * kSize + x] = 1;
        }
    EXPECT_EQ(outside, 0) << "pixels outside the window";
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (covered[y * kSize + x] != picture.Opaque(x, y) && ++wrong <= 8)
          first << "\n  " << ToString(Point{x, y})
                << (covered[y * kSize + x] ? " is in" : " is not in");
    EXPECT_EQ(wrong, 0) << "pixels on the wrong side of the outline:" << first.str();
  }
}

}  // namespace
}  // namespace screen
