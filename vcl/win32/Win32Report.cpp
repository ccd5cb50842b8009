// Error reports: one line on standard error when the process has one (a console, a pipe or a
// file, as under a test or a script), otherwise the line in a message box, since a Windows GUI
// program started from Explorer has nowhere else to say it.
#include <algorithm>
#include <cstring>

#include "Win32State.h"

namespace vcl::win32 {

namespace {

bool Usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

}  // namespace

std::string LastErrorText() {
  const DWORD error = GetLastError();
  wchar_t text[512];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, static_cast<DWORD>(std::size(text)), nullptr);
  std::wstring_view message(text, length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.remove_suffix(1);
  }
  if (message.empty()) return "error " + std::to_string(error);
  return Utf8(message) + " (error " + std::to_string(error) + ")";
}

std::string ProgramName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring_view name(path, length);
  if (const auto slash = name.find_last_of(L"\\/"); slash != name.npos) name.remove_prefix(slash + 1);
  if (const auto dot = name.rfind(L'.'); dot != name.npos) name = name.substr(0, dot);
  return Utf8(name);
}

void ReportLine(std::string_view line) noexcept {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (Usable(error)) {
    char buffer[1024];
    const std::size_t length = std::min(line.size(), sizeof buffer - 1);
    std::memcpy(buffer, line.data(), length);
    buffer[length] = '\n';
    DWORD written = 0;
    WriteFile(error, buffer, static_cast<DWORD>(length + 1), &written, nullptr);
    return;
  }
  try {
    MessageBoxW(nullptr, Wide(line).c_str(), Wide(ProgramName()).c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Out of memory for the text: nothing left to tell it with.
  }
}

}  // namespace vcl::win32
