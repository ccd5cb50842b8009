// The window's outline: drawn and hit exactly where the picture is not white, so that presses
// over the ground and the cap's spots reach whatever lies below.

#include <sstream>

#include "ProgramTest.h"

namespace screen {
namespace {

class ShapeTest : public ProgramTest {};

TEST_F(ShapeTest, BoundingAndInputAreTheOpaquePixels) {
  const Picture& picture = Toadstool();
  for (const auto& [kind, name] : {std::pair{ShapeBounding, "bounding"}, {ShapeInput, "input"}}) {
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

TEST_F(ShapeTest, PressesOverKeyColourGoToTheWindowBelow) {
  const Picture& picture = Toadstool();
  const Point start = Position();
  struct Case {
    const char* where;
    Point at;  // in the window
  };
  const Case places[] = {
      {"a spot of the cap", {174, 75}},
      {"the ground below the cap", {30, 200}},
      {"the bottom-right corner", {279, 279}},
      {"the top-left corner", {0, 0}},
  };
  for (const Case& c : places) {
    ASSERT_FALSE(picture.Opaque(c.at.x, c.at.y)) << c.where;
    for (unsigned button : {1u, 3u}) {
      SCOPED_TRACE(std::string(c.where) + ", button " + std::to_string(button));
      const Point p = start + c.at;
      x_.MovePointer(p);
      x_.Button(button, true);
      const auto press = x_.WaitForButtonPress(underlay_, kPatience);
      ASSERT_TRUE(press) << "the window below saw no press";
      EXPECT_EQ((Point{press->x_root, press->y_root}), p);
      // Were the press the program's, this would drag it, or end it.
      for (int step = 1; step <= 3; ++step) x_.MovePointer(p + Point{10 * step, 7 * step});
      x_.Button(button, false);
      ExpectStaysAt(start);
      ASSERT_TRUE(program_.Running()) << program_.Outcome()->Describe();
      ExpectPointerFree();
    }
  }
}

}  // namespace
}  // namespace screen
