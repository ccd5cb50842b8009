// The application object and its message loop.
#include "Application.h"

#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>

#include "FormReader.h"
#include "Forms.h"
#include "Resources.h"

namespace vcl {

namespace {

// Runs before any static object is made, and so before anything opens a descriptor. A program
// started with stdin, stdout or stderr closed would otherwise hand those numbers to the first
// files it opens: the display connection on 2 takes every error report into the X protocol
// stream. Each closed one is opened on /dev/null.
[[gnu::constructor(101)]] void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is fd itself; anything else means it is not free after all.
    if (opened > STDERR_FILENO) close(opened);
  }
}

TApplication& TheApplication() {
  static TApplication application;
  return application;
}

}  // namespace

TApplication* Application = &TheApplication();

TForm* FindForm(const TApplication& application, HWND window) {
  for (std::size_t i = 0; i < application.ComponentCount(); ++i) {
    auto* form = dynamic_cast<TForm*>(application.Components(i));
    if (form && form->HandleAllocated() && form->Handle() == window) return form;
  }
  return nullptr;
}

TApplication::TApplication() : TComponent(nullptr), FTitle(program_invocation_short_name) {
  try {
    FIcon = TIcon::FromICO(FindResource("MAINICON"));
  } catch (const Exception& error) {
    ShowException(error);  // the program goes on without an icon
  }
}

TApplication::~TApplication() {
  // The forms give their windows back to the window system, so they go first.
  DestroyComponents();
  FWindows.reset();
  if (FSignalFd >= 0) close(FSignalFd);
}

void TApplication::Initialize() {
  if (!FWindows) {
    try {
      FWindows = OpenWindowSystem();
    } catch (const Exception& error) {
      Fatal(error.what());
    }
  }
  // Log-off, shutdown and a terminal's Ctrl-C end the loop like Terminate: the signals are
  // read from a descriptor that the loop waits on, so no work happens in a handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  FSignalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (FSignalFd < 0) Fatal("cannot receive signals");
}

WindowSystem& TApplication::Windows() const {
  if (!FWindows) Fatal("the application has not been initialized");
  return *FWindows;
}

void TApplication::SetWindowSystem(std::unique_ptr<WindowSystem> windows) {
  FWindows = std::move(windows);
}

void TApplication::FinishCreateForm(TForm& form) {
  std::string resource(form.ClassName());
  std::transform(resource.begin(), resource.end(), resource.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  try {
    const auto description = FindResource(resource);
    ReadForm(form, {reinterpret_cast<const char*>(description.data()), description.size()});
  } catch (const Exception& error) {
    Fatal(error.what());
  }
  form.AfterConstruction();
  if (!FMainForm) FMainForm = &form;
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  while (!FTerminated) {
    // Checked at every turn, not only when the queue is empty: a flood of pointer motions
    // must not hold up the end that a signal asks for.
    if (SignalArrived()) {
      Terminate();
      break;
    }
    TWindowEvent event;
    if (Windows().NextEvent(event)) {
      Take(event);
      continue;
    }
    std::optional<TTimePoint> deadline;
    if (FHeldMotion) {
      ReleaseHeldMotion(TRelease::WhenDue);
      if (!FHeldMotion) continue;
      // Still held, so its form is there and waits.
      deadline = FindForm(*this, FHeldMotion->Window)->MoveAnswerDeadline();
    }
    Windows().WaitForEvents(FSignalFd, deadline);
  }
  // The program ends here: the forms go with their windows and regions now, while everything
  // they give back to is still alive, rather than somewhere in the order of static destruction.
  FHeldMotion.reset();
  FMainForm = nullptr;
  DestroyComponents();
  if (FExitCode != 0) std::exit(FExitCode);
}

bool TApplication::SignalArrived() {
  signalfd_siginfo info;
  return FSignalFd >= 0 && read(FSignalFd, &info, sizeof info) == sizeof info;
}

void TApplication::TerminateOnError(std::string_view reason) {
  ReportError(reason);
  FExitCode = 1;
  Terminate();
}

void TApplication::ProcessMessages() {
  TWindowEvent event;
  while (!FTerminated && Windows().NextEvent(event)) Take(event);
  if (!FTerminated) ReleaseHeldMotion(TRelease::WhenDue);
}

// On the original platform a position write returns only once the window has moved, so the
// next motion cannot reach a handler before the last move has taken effect, and the motions
// that come meanwhile merge into one. Here a write sends its request and returns at once; were
// every motion handled as it comes, the requests would pile up in a window manager that answers
// slowly, and the window would trail the pointer further the longer a drag goes on. So once a
// form has moved, its next motion waits until the window manager (or, with none, the server)
// has reported the moves, or until the form's patience runs out, in case it never does; newer
// motions replace the one held, and any other input lets it through first, so that handlers
// see events in the order they came. Position reports are no input: they pass a held motion,
// and one of them is the answer it waits for.
void TApplication::Take(TWindowEvent& event) {
  switch (event.Kind) {
    case TWindowEventKind::MouseMove:
      if (FHeldMotion && FHeldMotion->Window != event.Window) ReleaseHeldMotion(TRelease::Now);
      if (FTerminated) return;
      if (FHeldMotion || AwaitsMoveAnswer(event.Window)) {
        FHeldMotion = std::move(event);
        ReleaseHeldMotion(TRelease::WhenDue);
        return;
      }
      break;
    case TWindowEventKind::Configure:
      Dispatch(event);
      ReleaseHeldMotion(TRelease::WhenDue);
      return;
    default:
      ReleaseHeldMotion(TRelease::Now);
      if (FTerminated) return;
      break;
  }
  Dispatch(event);
}

void TApplication::ReleaseHeldMotion(TRelease when) {
  if (!FHeldMotion) return;
  if (when == TRelease::WhenDue && AwaitsMoveAnswer(FHeldMotion->Window)) return;
  const TWindowEvent motion = std::move(*FHeldMotion);
  FHeldMotion.reset();
  Dispatch(motion);
}

bool TApplication::AwaitsMoveAnswer(HWND window) const {
  const TForm* form = FindForm(*this, window);
  return form && form->AwaitsMoveAnswer(Windows().Now());
}

void TApplication::Dispatch(const TWindowEvent& event) {
  // Log-off ends the program as Terminate does.
  if (event.Kind == TWindowEventKind::EndSession) {
    Terminate();
    return;
  }
  TForm* form = FindForm(*this, event.Window);
  if (!form) return;
  try {
    form->HandleEvent(event);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) const {
  ReportError(error.what());
}

}  // namespace vcl
