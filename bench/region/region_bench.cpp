// How fast the window's shape is built.
//
// RegionFromBitmap runs on the built-in picture and on large synthetic ones: noise (every
// pixel the key colour or not at random, so about one run per four pixels) and blobs (large
// discs with holes, so long runs and many rows that repeat the one above). Beside it, the same
// run rectangles, collected beforehand, are united one by one in a TBandedRegion and in a pixman
// region, so that the two region implementations can be compared on identical input. Every
// case reports its time per pixel of the picture.
//
// pixman unites by a full band merge each time, so its cost grows with the square of the
// number of runs; on noise of 512 pixels square and more one iteration takes from half a
// minute to more than a day, and those cases only run when --slow is given.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Unit1.h"
#include "vcl/BandedRegion.h"
#include "vcl/Graphics.h"
#include "vcl/Regions.h"
#include "vcl/Resources.h"

namespace {

using vcl::TRect;

enum class TKind { BuiltIn, Noise, Blobs };

struct TPictureCase {
  std::string Name;
  TKind Kind;
  int Size;
  bool SlowInPixman;
};

// A picture and the runs that a scan of it finds, in scan order.
struct TSample {
  vcl::TPicture Picture;
  std::vector<TRect> Runs;

  vcl::TBitmap& Bitmap() { return Picture.Bitmap(); }
};

void PaintNoise(vcl::TBitmap& bitmap, int size) {
  std::mt19937 rng(1);
  bitmap.SetSize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (rng() & 1) bitmap.Canvas().SetPixels(x, y, vcl::clWhite);
  bitmap.Canvas().SetPixels(0, 0, vcl::clWhite);
}

void PaintDisc(vcl::TBitmap& bitmap, int cx, int cy, int r, vcl::TColor color) {
  for (int y = std::max(cy - r, 0); y <= std::min(cy + r, bitmap.Height() - 1); ++y)
    for (int x = std::max(cx - r, 0); x <= std::min(cx + r, bitmap.Width() - 1); ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
        bitmap.Canvas().SetPixels(x, y, color);
}

void PaintBlobs(vcl::TBitmap& bitmap, int size) {
  std::mt19937 rng(2);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  bitmap.SetSize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) bitmap.Canvas().SetPixels(x, y, vcl::clWhite);
  for (int i = 0; i < 60; ++i)
    PaintDisc(bitmap, pick(0, size - 1), pick(0, size - 1), pick(size / 40, size / 10),
              i % 2 ? vcl::clMaroon : vcl::clBlack);
  for (int i = 0; i < 60; ++i)
    PaintDisc(bitmap, pick(0, size - 1), pick(0, size - 1), pick(size / 100, size / 30),
              vcl::clWhite);
  bitmap.Canvas().SetPixels(0, 0, vcl::clWhite);
}

std::vector<TRect> FindRuns(const vcl::TBitmap& bitmap) {
  std::vector<TRect> runs;
  const auto pixels = bitmap.ScanPixels();
  const int w = bitmap.Width();
  if (pixels.empty()) return runs;
  const vcl::TColor key = pixels[0];
  for (int y = 0; y < bitmap.Height(); ++y) {
    const vcl::TColor* row = pixels.data() + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (row[x] == key) continue;
      const int start = x;
      while (x < w && row[x] != key) ++x;
      runs.push_back({start, y, x, y + 1});
    }
  }
  return runs;
}

// Pictures are made on first use and kept, so that a filter pays only for what it runs.
TSample& SampleOf(const TPictureCase& c) {
  static std::map<std::string, std::unique_ptr<TSample>> samples;
  auto& sample = samples[c.Name];
  if (!sample) {
    sample = std::make_unique<TSample>();
    switch (c.Kind) {
      case TKind::BuiltIn:
        sample->Picture.ReadData(vcl::FindResource("IMAGE1_PICTURE"));
        break;
      case TKind::Noise:
        PaintNoise(sample->Bitmap(), c.Size);
        break;
      case TKind::Blobs:
        PaintBlobs(sample->Bitmap(), c.Size);
        break;
    }
    sample->Runs = FindRuns(sample->Bitmap());
  }
  return *sample;
}

vcl::TBandedRegion UnionOf(const std::vector<TRect>& runs) {
  vcl::TBandedRegion region;
  for (const TRect& r : runs) region.Union(r);
  return region;
}

void SetCounters(benchmark::State& state, TSample& sample) {
  const double pixels = double(sample.Bitmap().Width()) * sample.Bitmap().Height();
  using benchmark::Counter;
  state.counters["pixel"] = Counter(pixels, Counter::kIsIterationInvariantRate | Counter::kInvert);
  state.counters["runs"] = Counter(double(sample.Runs.size()));
}

void BM_RegionFromBitmap(benchmark::State& state, const TPictureCase& c) {
  TSample& sample = SampleOf(c);
  vcl::HRGN region = nullptr;
  for (auto _ : state) {
    vcl::DeleteObject(region);
    region = RegionFromBitmap(sample.Bitmap());
    benchmark::DoNotOptimize(region);
  }
  const vcl::TBandedRegion* built = vcl::RegionOf(region);
  if (!(built ? *built == UnionOf(sample.Runs) : sample.Runs.empty()))
    state.SkipWithError("the region differs from the union of the runs");
  vcl::DeleteObject(region);
  SetCounters(state, sample);
}

void BM_TRegionUnion(benchmark::State& state, const TPictureCase& c) {
  TSample& sample = SampleOf(c);
  vcl::TBandedRegion region;
  for (auto _ : state) {
    region = vcl::TBandedRegion();
    for (const TRect& r : sample.Runs) region.Union(r);
    benchmark::DoNotOptimize(region.Rects().data());
  }
  SetCounters(state, sample);
}

// pixman keeps the same canonical banded form as TBandedRegion, so the lists must be equal.
bool SameRects(pixman_region32_t* pixman, const vcl::TBandedRegion& ours) {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(pixman, &n);
  const auto rects = ours.Rects();
  if (std::size_t(n) != rects.size()) return false;
  for (int i = 0; i < n; ++i) {
    const TRect& r = rects[std::size_t(i)];
    if (boxes[i].x1 != r.Left || boxes[i].y1 != r.Top || boxes[i].x2 != r.Right ||
        boxes[i].y2 != r.Bottom)
      return false;
  }
  return true;
}

void BM_PixmanUnion(benchmark::State& state, const TPictureCase& c) {
  TSample& sample = SampleOf(c);
  pixman_region32_t region;
  pixman_region32_init(&region);
  for (auto _ : state) {
    pixman_region32_fini(&region);
    pixman_region32_init(&region);
    for (const TRect& r : sample.Runs)
      pixman_region32_union_rect(&region, &region, r.Left, r.Top, unsigned(r.Width()),
                                 unsigned(r.Height()));
    benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
  }
  if (!SameRects(&region, UnionOf(sample.Runs)))
    state.SkipWithError("pixman's region differs from ours");
  pixman_region32_fini(&region);
  SetCounters(state, sample);
}

}  // namespace

int main(int argc, char** argv) {
  bool slow = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--slow") == 0) {
      slow = true;
      std::memmove(argv + i, argv + i + 1, sizeof(char*) * std::size_t(argc - i));
      --argc;
      --i;
    }
  }
  static const std::vector<TPictureCase> cases = {
      {"builtin", TKind::BuiltIn, 280, false},   {"noise/256", TKind::Noise, 256, false},
      {"noise/512", TKind::Noise, 512, true},    {"noise/1024", TKind::Noise, 1024, true},
      {"noise/4096", TKind::Noise, 4096, true},  {"blobs/1024", TKind::Blobs, 1024, false},
      {"blobs/4096", TKind::Blobs, 4096, false},
  };
  for (const TPictureCase& c : cases) {
    benchmark::RegisterBenchmark(("RegionFromBitmap/" + c.Name).c_str(), BM_RegionFromBitmap, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("TRegionUnion/" + c.Name).c_str(), BM_TRegionUnion, c)
        ->Unit(benchmark::kMicrosecond);
    if (slow || !c.SlowInPixman)
      benchmark::RegisterBenchmark(("PixmanUnion/" + c.Name).c_str(), BM_PixmanUnion, c)
          ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
