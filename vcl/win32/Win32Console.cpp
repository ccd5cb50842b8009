// The console's requests to end: Ctrl+C, Ctrl+Break, closing the console window, and the log-off
// and shutdown that a console process hears of this way.
//
// Windows calls the handler on a thread of its own, so it only posts kEndMessage to the GUI
// thread, whose loop ends the program as Terminate does. For a closed console, log-off and
// shutdown, Windows ends the process as soon as the handler returns; the handler waits instead,
// and the GUI thread's exit ends the process (with the handler) in order.
#include "Win32State.h"

namespace vcl::win32 {

namespace {

DWORD gGuiThread = 0;

BOOL WINAPI OnConsoleControl(DWORD control) {
  PostThreadMessageW(gGuiThread, kEndMessage, 0, 0);
  if (control == CTRL_C_EVENT || control == CTRL_BREAK_EVENT) return TRUE;
  // Windows stops waiting by itself after a few seconds.
  Sleep(10'000);
  return TRUE;
}

}  // namespace

void WatchConsole(DWORD thread) {
  gGuiThread = thread;
  // A GUI program started from a console is not attached to it; attached, it hears the
  // console's Ctrl+C and close like a console program.
  if (!GetConsoleWindow()) AttachConsole(ATTACH_PARENT_PROCESS);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace vcl::win32
