// The program's one form: a toadstool standing on the desktop, cut to its outline, that the
// left mouse button drags and the right one closes.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Regions.h"

class TForm1 : public vcl::TForm {
 public:  // published: the stored description names these
  vcl::TImage* Image1 = nullptr;
  void FormCreate(vcl::TObject* Sender);
  void FormMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                     int Y);
  void FormMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
  void FormMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                   int Y);
  void FormPaint(vcl::TObject* Sender);

  using TForm::TForm;
  std::string_view ClassName() const override { return "TForm1"; }
  vcl::TPublished Published() override;

 private:
  // The drag: whether one is going on, and the client point that the pointer holds.
  bool FDragging = false;
  int FDragX = 0;
  int FDragY = 0;
};

extern TForm1* Form1;

// The region of every pixel whose colour differs from the top-left pixel's; null when there
// is none. The caller owns the region.
vcl::HRGN RegionFromBitmap(vcl::TBitmap& Bitmap);
