// Lets test failures print rectangles and points readably.
#pragma once

#include <ostream>

#include "vcl/Types.h"

namespace vcl {

inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

inline void PrintTo(const TPoint& p, std::ostream* os) {
  *os << "(" << p.X << "," << p.Y << ")";
}

}  // namespace vcl
