// motion_probe: the smallest Win32 program that is dragged by the pointer, for telling whether a
// motion that X delivered reaches a Win32 program under Wine at once. It shows a 200 by 200
// popup at (100, 100), takes the capture at a left press, moves the window with every
// WM_MOUSEMOVE while it holds the capture (one SetWindowPos, so that the pressed pixel stays
// under the pointer), and writes one line to standard output for every WM_MOUSEMOVE ("move X Y",
// the message's screen position) and at the left release ("up"), flushed at once. It waits for messages as the class library's loop does
// (MsgWaitForMultipleObjectsEx with MWMO_INPUTAVAILABLE), with GetMessage if its first argument
// is "getmessage", or without MWMO_INPUTAVAILABLE if it is "newinput" (a wait that input seen
// but not yet taken does not end). wine_motion drives it; see README.md.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

POINT gGrab;  // the pressed pixel, in the window

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      const DWORD at = GetMessagePos();
      RECT r;
      GetWindowRect(window, &r);
      gGrab = {static_cast<short>(LOWORD(at)) - r.left, static_cast<short>(HIWORD(at)) - r.top};
      SetCapture(window);
      return 0;
    }
    case WM_LBUTTONUP:
      ReleaseCapture();
      std::printf("up\n");
      std::fflush(stdout);
      return 0;
    case WM_MOUSEMOVE: {
      const DWORD at = GetMessagePos();
      const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
      if (GetCapture() == window) {
        SetWindowPos(window, nullptr, x - gGrab.x, y - gGrab.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      std::printf("move %d %d\n", x, y);
      std::fflush(stdout);
      return 0;
    }
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool getMessage = argc > 1 && std::strcmp(argv[1], "getmessage") == 0;
  const DWORD waitFlags = argc > 1 && std::strcmp(argv[1], "newinput") == 0 ? 0 : MWMO_INPUTAVAILABLE;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  windowClass.lpszClassName = L"MotionProbe";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, L"MotionProbe", L"motion_probe", WS_POPUP, 100,
                                100, 200, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
  ShowWindow(window, SW_SHOW);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  for (;;) {
    if (getMessage) {
      if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
      DispatchMessageW(&msg);
      continue;
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, waitFlags);
  }
  return 0;
}
