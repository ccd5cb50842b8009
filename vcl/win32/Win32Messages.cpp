// The window procedure and the message loop's side of the desktop: messages become TMessage
// values in the state's queue, which Next hands out one at a time, and Wait sleeps until the
// thread has input or the deadline passes.
//
// Pointer positions are the screen position of the message (GetMessagePos), never lParam's
// client coordinates: under a reparenting window manager Wine keeps a stale idea of where the
// window stands for a moment after each move, and client coordinates made from it put a
// dragged window hundreds of pixels off.
#include <algorithm>
#include <array>

#include "Win32State.h"

#include <windowsx.h>  // GET_X_LPARAM

namespace vcl::win32 {

namespace {

TDesktop::TState* StateOf(HWND window) {
  return reinterpret_cast<TDesktop::TState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The keys and buttons held, from the MK_ flags that pointer messages carry, which already
// count the button of this very message; `button` is taken back out of them (or, for a release,
// put back in) so that they say what was held before.
unsigned KeysBefore(WPARAM wParam, unsigned button, bool press) {
  const auto flags = static_cast<unsigned>(GET_KEYSTATE_WPARAM(wParam));
  unsigned keys = 0;
  if (flags & MK_SHIFT) keys |= kShift;
  if (flags & MK_CONTROL) keys |= kCtrl;
  if (GetKeyState(VK_MENU) < 0) keys |= kAlt;
  if (flags & MK_LBUTTON) keys |= kLeftButton;
  if (flags & MK_MBUTTON) keys |= kMiddleButton;
  if (flags & MK_RBUTTON) keys |= kRightButton;
  return press ? keys & ~button : keys | button;
}

TMessage PointerMessage(HWND window, TMessageKind kind, TButton button, unsigned keys) {
  const DWORD position = GetMessagePos();
  TMessage message;
  message.Kind = kind;
  message.Window = reinterpret_cast<TWindowHandle>(window);
  message.Button = button;
  message.Keys = keys;
  message.ScreenX = GET_X_LPARAM(position);
  message.ScreenY = GET_Y_LPARAM(position);
  message.Time = static_cast<unsigned long>(GetMessageTime());
  return message;
}

struct TButtonMessage {
  UINT Message;
  TMessageKind Kind;
  TButton Button;
  unsigned Flag;  // its bit among the keys; 0 for the side buttons
};

// clang-format off
constexpr std::array kButtonMessages{
    TButtonMessage{WM_LBUTTONDOWN, TMessageKind::ButtonDown, TButton::Left,   kLeftButton},
    TButtonMessage{WM_LBUTTONUP,   TMessageKind::ButtonUp,   TButton::Left,   kLeftButton},
    TButtonMessage{WM_MBUTTONDOWN, TMessageKind::ButtonDown, TButton::Middle, kMiddleButton},
    TButtonMessage{WM_MBUTTONUP,   TMessageKind::ButtonUp,   TButton::Middle, kMiddleButton},
    TButtonMessage{WM_RBUTTONDOWN, TMessageKind::ButtonDown, TButton::Right,  kRightButton},
    TButtonMessage{WM_RBUTTONUP,   TMessageKind::ButtonUp,   TButton::Right,  kRightButton},
    TButtonMessage{WM_XBUTTONDOWN, TMessageKind::ButtonDown, TButton::Other,  0},
    TButtonMessage{WM_XBUTTONUP,   TMessageKind::ButtonUp,   TButton::Other,  0},
};
// clang-format on

const TButtonMessage* FindButtonMessage(UINT message) {
  const auto it = std::find_if(kButtonMessages.begin(), kButtonMessages.end(),
                               [message](const TButtonMessage& b) { return b.Message == message; });
  return it == kButtonMessages.end() ? nullptr : &*it;
}

// The area that the paint about to begin covers, as rectangles of the client area.
std::vector<TPlainRect> UpdateRects(HWND window) {
  std::vector<TPlainRect> rects;
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  if (update && GetUpdateRgn(window, update, FALSE) > NULLREGION) {
    const DWORD size = GetRegionData(update, 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (size && GetRegionData(update, size, data) == size) {
      const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        rects.push_back({r[i].left, r[i].top, r[i].right, r[i].bottom});
      }
    }
  }
  if (update) DeleteObject(update);
  return rects;
}

void BeginPaintMessage(TDesktop::TState& state, HWND window) {
  EndOpenPaint(state);
  TMessage message;
  message.Kind = TMessageKind::Paint;
  message.Window = reinterpret_cast<TWindowHandle>(window);
  message.Rects = UpdateRects(window);
  state.Paint.Window = window;
  BeginPaint(window, &state.Paint.Paint);
  if (message.Rects.empty()) {
    const RECT& r = state.Paint.Paint.rcPaint;
    message.Rects.push_back({r.left, r.top, r.right, r.bottom});
  }
  state.Queue.push_back(std::move(message));
}

// Handles the message, or returns false for DefWindowProc to.
bool Translate(TDesktop::TState& state, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
               LRESULT& result) {
  const auto handle = reinterpret_cast<TWindowHandle>(window);
  if (const TButtonMessage* button = FindButtonMessage(msg)) {
    const bool press = button->Kind == TMessageKind::ButtonDown;
    state.Queue.push_back(PointerMessage(window, button->Kind, button->Button,
                                         KeysBefore(wParam, button->Flag, press)));
    result = msg == WM_XBUTTONDOWN || msg == WM_XBUTTONUP ? TRUE : 0;
    return true;
  }
  switch (msg) {
    case WM_MOUSEMOVE:
      state.Queue.push_back(PointerMessage(window, TMessageKind::Motion, TButton::Left,
                                           KeysBefore(wParam, 0, false)));
      return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // As X reports the wheel: a press and a release of a button past the third, per notch.
      const unsigned keys = KeysBefore(wParam, 0, false);
      state.Queue.push_back(PointerMessage(window, TMessageKind::ButtonDown, TButton::Other, keys));
      state.Queue.push_back(PointerMessage(window, TMessageKind::ButtonUp, TButton::Other, keys));
      return true;
    }
    case WM_CAPTURECHANGED:
      // Our own release has already forgotten the capture; anything else takes it away.
      if (state.Captured == window && reinterpret_cast<HWND>(lParam) != window) {
        state.Captured = nullptr;
        TMessage lost;
        lost.Kind = TMessageKind::CaptureLost;
        lost.Window = handle;
        state.Queue.push_back(std::move(lost));
      }
      return true;
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!state.Placing && !(position->flags & SWP_NOMOVE)) {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        TMessage moved;
        moved.Kind = TMessageKind::Moved;
        moved.Window = handle;
        moved.ScreenX = origin.x;
        moved.ScreenY = origin.y;
        state.Queue.push_back(std::move(moved));
      }
      return false;  // DefWindowProc sends WM_MOVE and WM_SIZE
    }
    case WM_PAINT:
      BeginPaintMessage(state, window);
      return true;
    case WM_ERASEBKGND:
      // The paint covers everything; filling first would only flash.
      result = 1;
      return true;
    case WM_CLOSE: {
      // The class library decides; DefWindowProc would destroy the window.
      TMessage close;
      close.Kind = TMessageKind::Close;
      close.Window = handle;
      state.Queue.push_back(std::move(close));
      return true;
    }
    case WM_QUERYENDSESSION:
      result = TRUE;
      return true;
    case WM_ENDSESSION:
      if (wParam) {
        TMessage end;
        end.Kind = TMessageKind::End;
        state.Queue.push_back(std::move(end));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TDesktop::TState* state = StateOf(window);
  LRESULT result = 0;
  if (state && Translate(*state, window, msg, wParam, lParam, result)) return result;
  return DefWindowProcW(window, msg, wParam, lParam);
}

bool TDesktop::Next(TMessage& message) {
  // The paint handed out last has been handled by now.
  EndOpenPaint(*FState);
  MSG msg;
  // The console's request to end goes before everything else, a flood of motions too; its
  // message has no window (HWND -1: the thread's own messages only).
  if (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), kEndMessage, kEndMessage, PM_REMOVE)) {
    message = TMessage{};
    message.Kind = TMessageKind::End;
    return true;
  }
  while (FState->Queue.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!msg.hwnd && msg.message == kEndMessage) {
      TMessage end;
      end.Kind = TMessageKind::End;
      FState->Queue.push_back(std::move(end));
      break;
    }
    DispatchMessageW(&msg);
  }
  if (FState->Queue.empty()) return false;
  message = std::move(FState->Queue.front());
  FState->Queue.pop_front();
  return true;
}

void TDesktop::Wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  EndOpenPaint(*FState);
  if (!FState->Queue.empty()) return;
  DWORD timeout = INFINITE;
  if (deadline) {
    // Rounded up: waking before the deadline would only mean waiting again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                          *deadline - std::chrono::steady_clock::now())
                          .count();
    timeout = static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, 60'000));
  }
  // MWMO_INPUTAVAILABLE: input already in the queue wakes it too, not only input that came
  // after the last look at the queue.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace vcl::win32
