// The application object: it creates the forms, runs the message loop and ends the program.
//
// Start reading at TApplication::Run (Application.cpp): it shows the main form, then takes
// events from the window system one at a time and hands each to its form (TForm::HandleEvent,
// Forms.cpp). A request from outside to end (a signal, log-off) comes as one more event. A
// pointer motion may be held back for a while after its form has moved (MotionPacer.h).
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes.h"
#include "Graphics.h"
#include "MotionPacer.h"
#include "WindowSystem.h"

namespace vcl {

class TForm;

class TApplication : public TComponent, private TMotionPacer::TSink {
 public:
  TApplication();
  ~TApplication() override;

  // Opens the display, unless a window system has been given already.
  void Initialize();
  // Creates a form of class T owned by the application, stores it in the reference, reads its
  // stored description and runs its OnCreate. The first form made is the main form.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = Create<T>();
    reference = form;
    FinishCreateForm(*form);
  }
  // Shows the main form and dispatches events until Terminate; then destroys the forms.
  void Run();
  // The loop returns once the event in hand has been dealt with.
  void Terminate() { FTerminated = true; }
  // Ends the loop like Terminate, after a one-line report of why; the program then exits with
  // code 1 instead of returning from Run.
  void TerminateOnError(std::string_view reason);
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }
  const TIcon& Icon() const { return FIcon; }
  const std::string& Title() const { return FTitle; }

  // The one-line report of an error that escaped a handler.
  void ShowException(const std::exception& error) const;

  // The window system that the application's forms live on.
  WindowSystem& Backend() const;
  void SetWindowSystem(std::unique_ptr<WindowSystem> backend);
  // Paces pointer motions to the forms' moves.
  TMotionPacer& Pacer() { return FPacer; }
  // Dispatches the events already received, without waiting (for tests).
  void ProcessMessages();

 private:
  void FinishCreateForm(TForm& form);
  bool Dispatch(const TWindowEvent& event) override;

  std::string FTitle;
  TIcon FIcon;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  int FExitCode = 0;
  std::unique_ptr<WindowSystem> FBackend;
  TMotionPacer FPacer;
};

// The application object, created before main runs.
extern TApplication* Application;

// The form of the application that has this window, or null.
TForm* FindForm(const TApplication& application, HWND window);

}  // namespace vcl
