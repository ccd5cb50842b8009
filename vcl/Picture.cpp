// A picture and its stored form: the graphic's class name, then the graphic's own data.
#include <string>

#include "Graphics.h"
#include "LittleEndian.h"

namespace vcl {

namespace {

[[noreturn]] void InvalidPicture(const std::string& what) {
  throw EInvalidGraphic(what);
}

}  // namespace

TPicture::TPicture() : FBitmap(std::make_unique<TBitmap>()) {}
TPicture::~TPicture() = default;

TBitmap& TPicture::Bitmap() {
  return *FBitmap;
}

void TPicture::ReadData(std::span<const std::uint8_t> record) {
  if (record.empty()) InvalidPicture("the picture record is empty");
  const std::size_t nameLength = record[0];
  const std::size_t header = 1 + nameLength + 4;
  if (record.size() < header) InvalidPicture("the picture record ends inside its header");
  const std::string className(reinterpret_cast<const char*>(record.data() + 1), nameLength);
  if (className != "TBitmap") {
    InvalidPicture("the picture's graphic class \"" + className + "\" is not TBitmap");
  }
  const std::uint32_t dataSize = U32(record, 1 + nameLength);
  if (dataSize != record.size() - header) {
    InvalidPicture("the picture record gives its bitmap as " + std::to_string(dataSize) +
                   " bytes, but " + std::to_string(record.size() - header) + " follow");
  }
  // The reader checks everything before it changes the bitmap, which stays the same object.
  FBitmap->LoadFromBMP(record.subspan(header));
}

}  // namespace vcl
