// bare_xlib: the measuring stick for the program's start-up. It does the same visible work
// with nothing but Xlib and SHAPE, the way a small hand-written client would: reads the picture
// from a BMP file, builds one rectangle per run of pixels that are not the key colour (the
// top-left pixel's), shapes a borderless window with them, shows it at the program's place and
// paints it with XPutImage, converting pixel by pixel with XPutPixel and shifts worked out once.
//
//   bare_xlib PICTURE.bmp
//
// It ends on WM_DELETE_WINDOW or a signal. Not part of the program: screen_bench compares the
// program's start-up against it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "bare_xlib: %s\n", what);
  std::exit(1);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, top row first
};

std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A 24-bit uncompressed BMP, rows bottom-up or top-down; enough checks not to read past it.
Picture ReadBMP(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) Die("cannot open the picture");
  std::fseek(f, 0, SEEK_END);
  std::vector<unsigned char> b(static_cast<std::size_t>(std::max(std::ftell(f), 0L)));
  std::rewind(f);
  if (std::fread(b.data(), 1, b.size(), f) != b.size()) Die("cannot read the picture");
  std::fclose(f);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 24)
    Die("not a 24-bit BMP");
  Picture p;
  p.width = static_cast<int>(Le32(b, 18));
  const auto h = static_cast<std::int32_t>(Le32(b, 22));
  p.height = h < 0 ? -h : h;
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t{3};
  const std::size_t offset = Le32(b, 10);
  if (p.width <= 0 || offset + stride * p.height > b.size()) Die("the BMP is truncated");
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const unsigned char* row = b.data() + offset + stride * (h > 0 ? p.height - 1 - y : y);
    for (int x = 0; x < p.width; ++x, row += 3)
      p.rgb[static_cast<std::size_t>(y) * p.width + x] = row[2] << 16 | row[1] << 8 | row[0];
  }
  return p;
}

std::vector<XRectangle> Runs(const Picture& p) {
  std::vector<XRectangle> rects;
  const std::uint32_t key = p.rgb[0];
  for (int y = 0; y < p.height; ++y) {
    const std::uint32_t* row = p.rgb.data() + static_cast<std::size_t>(y) * p.width;
    for (int x = 0; x < p.width;) {
      if (row[x] == key) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < p.width && row[x] != key) ++x;
      rects.push_back({static_cast<short>(start), static_cast<short>(y),
                       static_cast<unsigned short>(x - start), 1});
    }
  }
  return rects;
}

// A channel's place in a pixel, from the visual's mask: the level's top bits, as many as the
// channel has (exact for 8-bit channels, the screens that matter here).
struct Channel {
  int shift, drop;
  explicit Channel(unsigned long mask)
      : shift(std::countr_zero(mask)), drop(32 - std::popcount(mask)) {}
  unsigned long Put(std::uint32_t level) const {
    return static_cast<unsigned long>((level << 24) >> drop) << shift;
  }
};

XImage* Convert(Display* d, const Picture& p) {
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  XImage* image = XCreateImage(d, visual, DefaultDepth(d, screen), ZPixmap, 0, nullptr, p.width,
                               p.height, 32, 0);
  if (!image) Die("cannot make an image");
  image->data = static_cast<char*>(std::calloc(image->bytes_per_line, p.height));
  const Channel r(visual->red_mask), g(visual->green_mask), b(visual->blue_mask);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t c = p.rgb[static_cast<std::size_t>(y) * p.width + x];
      XPutPixel(image, x, y, r.Put(c >> 16) | g.Put((c >> 8) & 0xFF) | b.Put(c & 0xFF));
    }
  return image;
}

// The idle wait, named like the program's so that one callgrind trigger fits both, and kept a
// function of its own for that.
[[gnu::noinline]] void WaitForEvents(Display* d) {
  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Die("usage: bare_xlib PICTURE.bmp");
  Display* d = XOpenDisplay(nullptr);
  if (!d) Die("cannot open the display");
  int event_base, error_base;
  if (!XShapeQueryExtension(d, &event_base, &error_base)) Die("no SHAPE extension");
  const Picture picture = ReadBMP(argv[1]);
  const std::vector<XRectangle> rects = Runs(picture);

  const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_MOTIF_WM_HINTS", "_NET_WM_PID"};
  Atom atoms[4];
  XInternAtoms(d, const_cast<char**>(names), 4, False, atoms);

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window w = XCreateWindow(d, DefaultRootWindow(d), 247, 107, picture.width, picture.height,
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixmap | CWEventMask, &attributes);
  XStoreName(d, w, "bare_xlib");
  XSizeHints size{};
  size.flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
  size.x = 247;
  size.y = 107;
  size.min_width = size.max_width = picture.width;
  size.min_height = size.max_height = picture.height;
  size.win_gravity = StaticGravity;
  XSetWMNormalHints(d, w, &size);
  const unsigned long motif[5] = {2, 0, 0, 0, 0};  // decorations: none
  XChangeProperty(d, w, atoms[2], atoms[2], 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(d, w, atoms[3], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSetWMProtocols(d, w, &atoms[1], 1);
  for (const int kind : {ShapeBounding, ShapeInput})
    XShapeCombineRectangles(d, w, kind, 0, 0, const_cast<XRectangle*>(rects.data()),
                            static_cast<int>(rects.size()), ShapeSet, YXBanded);
  XMapWindow(d, w);

  XImage* image = Convert(d, picture);
  const GC gc = XCreateGC(d, w, 0, nullptr);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == Expose && e.xexpose.count == 0) {
        XPutImage(d, w, gc, image, 0, 0, 0, 0, picture.width, picture.height);
      } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == atoms[1]) {
        XDestroyImage(image);
        XFreeGC(d, gc);
        XCloseDisplay(d);
        return 0;
      }
    }
    WaitForEvents(d);
  }
}
