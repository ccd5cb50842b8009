/*
 * Cuts a borderless window to the outline of a bitmap and lets the mouse drag it. Creation sizes
 * the client area to the picture and sets the region built from its pixels; painting draws the
 * same bitmap at the same origin, so outline and picture coincide. A left press stores the client
 * point under the pointer, moves shift the window to keep that point there, and the release of any
 * button ends the drag.
 */
#include "Unit1.h"

using namespace vcl;

TForm1* Form1 = nullptr;

TPublished TForm1::Published() {
  return {.Fields = {Field("Image1", Image1)},
          .Methods = {Method("FormCreate", this, &TForm1::FormCreate),
                      Method("FormMouseDown", this, &TForm1::FormMouseDown),
                      Method("FormMouseMove", this, &TForm1::FormMouseMove),
                      Method("FormMouseUp", this, &TForm1::FormMouseUp),
                      Method("FormPaint", this, &TForm1::FormPaint)}};
}

HRGN RegionFromBitmap(TBitmap& Bitmap) {
  const int W = Bitmap.Width();
  const int H = Bitmap.Height();
  const TColor key = Bitmap.Canvas().Pixels(0, 0);
  HRGN result = nullptr;

  // Each closed run becomes a one-row rectangle, merged into the result at once.
  auto merge = [&result](int left, int top, int right) {
    // Right and bottom are exclusive: a run over x = 3 to 5 in row 2 arrives as (3, 2, 6) and
    // becomes (3, 2, 6, 3).
    const HRGN rect = CreateRectRgn(left, top, right, top + 1);
    if (!result) {
      // The first rectangle lives on as the result, so it must not be deleted.
      result = rect;
      return;
    }
    CombineRgn(result, result, rect, RGN_OR);
    DeleteObject(rect);
  };

  for (int y = 0; y < H; ++y) {
    int runStart = -1;
    for (int x = 0; x < W; ++x) {
      const TColor c = Bitmap.Canvas().Pixels(x, y);
      if (runStart < 0) {
        if (c != key) runStart = x;
      } else if (c == key) {
        merge(runStart, y, x);
        runStart = -1;
      }
    }
    // A run that touches the right edge meets no key pixel to close it.
    if (runStart >= 0) merge(runStart, y, W);
  }
  return result;
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  FDragging = false;
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetClientWidth(Image1->Picture().Bitmap().Width());
  SetClientHeight(Image1->Picture().Bitmap().Height());
  const HRGN region = RegionFromBitmap(Image1->Picture().Bitmap());
  SetWindowRgn(Handle(), region, true);
  Image1->SetTop(0);
  Image1->SetLeft(0);
}

void TForm1::FormPaint(TObject* /*Sender*/) {
  Form1->Canvas().Draw(0, 0, Image1->Picture().Bitmap());
}

void TForm1::FormMouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int X,
                           int Y) {
  if (Button == TMouseButton::mbLeft) {
    FDragX = X;
    FDragY = Y;
    FDragging = true;
  } else if (Button == TMouseButton::mbRight) {
    Application->Terminate();
  }
}

void TForm1::FormMouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y) {
  if (!FDragging) return;
  // X is relative to the window, which moves along, so FDragX stays fixed during the drag. Pressed
  // at X = 100 with Left 300, a move to X = 104 sets Left to 304, where the same pointer place
  // reads 100 again.
  SetLeft(Left() + X - FDragX);
  SetTop(Top() + Y - FDragY);
}

void TForm1::FormMouseUp(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
                         int /*X*/, int /*Y*/) {
  FDragging = false;
}
