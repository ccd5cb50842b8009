// Error reports: one line on standard error when the process has one (a console, a pipe or a
// file, as under a test or a script), otherwise the line in a message box, since a Windows GUI
// program started from Explorer has nowhere else to say it.
#include "Win32State.h"

namespace vcl::win32 {

namespace {

bool Usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

}  // namespace

std::string ProgramFileName() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring_view name(path, length);
  if (const auto slash = name.find_last_of(L"\\/"); slash != name.npos) name.remove_prefix(slash + 1);
  if (const auto dot = name.rfind(L'.'); dot != name.npos) name = name.substr(0, dot);
  return Utf8(name);
}

void ShowErrorLine(std::string_view line) noexcept {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (Usable(error)) {
    DWORD written = 0;
    WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  try {
    MessageBoxW(nullptr, Wide(line).c_str(), Wide(ProgramFileName()).c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    // Out of memory for the text: nothing is left to tell it with.
  }
}

}  // namespace vcl::win32
