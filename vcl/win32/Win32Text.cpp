// Text between the class library's UTF-8 and Windows' UTF-16, and the reason of a failed call.
#include <algorithm>

#include "Win32State.h"

namespace vcl::win32 {

std::wstring Wide(std::string_view text) {
  // A length of 0 is an error to MultiByteToWideChar, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With no buffer the call only counts. The explicit size is needed because a view may lack a
  // terminator, and it keeps one out of the count.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Counted first, as in Wide. The last two arguments must be null for CP_UTF8, or the call fails.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string LastErrorText() {
  // Read before any other call can overwrite the thread's error code.
  const DWORD error = GetLastError();
  wchar_t text[512];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, static_cast<DWORD>(std::size(text)), nullptr);
  std::wstring_view message(text, length);
  // System messages usually end in a full stop and a line break; without them "Access is denied"
  // reads on into " (error 5)".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.remove_suffix(1);
  }
  // Also reached when FormatMessageW fails and returns length 0.
  if (message.empty()) return "error " + std::to_string(error);
  return Utf8(message) + " (error " + std::to_string(error) + ")";
}

}  // namespace vcl::win32
