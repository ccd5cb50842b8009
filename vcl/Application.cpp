// The application object and its message loop.
#include "Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "FormReader.h"
#include "Forms.h"
#include "Platform.h"
#include "Resources.h"

namespace vcl {

namespace {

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

TApplication::TApplication() : TComponent(nullptr), FTitle(ProgramName()) {
  try {
    FIcon = TIcon::FromICO(FindResource("MAINICON"));
  } catch (const Exception& error) {
    ShowException(error);  // the program goes on without an icon
  }
}

TApplication::~TApplication() {
  // The forms give their windows back to the window system, so they go first.
  DestroyComponents();
  FBackend.reset();
}

void TApplication::Initialize() {
  if (FBackend) return;
  try {
    FBackend = OpenWindowSystem();
  } catch (const Exception& error) {
    Fatal(error.what());
  }
}

WindowSystem& TApplication::Backend() const {
  if (!FBackend) Fatal("the application has not been initialized");
  return *FBackend;
}

void TApplication::SetWindowSystem(std::unique_ptr<WindowSystem> backend) {
  FBackend = std::move(backend);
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
    TWindowEvent event;
    if (Backend().NextEvent(event)) {
      FPacer.Pass(std::move(event), Backend().Now(), *this);
      continue;
    }
    const std::optional<TTimePoint> deadline = FPacer.Idle(Backend().Now(), *this);
    if (FTerminated) break;
    Backend().WaitForEvents(deadline);
  }
  // The program ends here: the forms go with their windows and regions now, while everything
  // they give back to is still alive, rather than somewhere in the order of static destruction.
  FPacer.Clear();
  FMainForm = nullptr;
  DestroyComponents();
  if (FExitCode != 0) std::exit(FExitCode);
}

void TApplication::TerminateOnError(std::string_view reason) {
  ReportError(reason);
  FExitCode = 1;
  Terminate();
}

void TApplication::ProcessMessages() {
  TWindowEvent event;
  while (!FTerminated && Backend().NextEvent(event)) {
    FPacer.Pass(std::move(event), Backend().Now(), *this);
  }
  if (!FTerminated) FPacer.Idle(Backend().Now(), *this);
}

bool TApplication::Dispatch(const TWindowEvent& event) {
  // A request from outside ends the program as Terminate does.
  if (event.Kind == TWindowEventKind::EndRequest) {
    Terminate();
    return false;
  }
  if (TForm* form = FindForm(*this, event.Window)) {
    try {
      form->HandleEvent(event);
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }
  return !FTerminated;
}

void TApplication::ShowException(const std::exception& error) const {
  ReportError(error.what());
}

}  // namespace vcl
