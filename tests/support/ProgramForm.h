// The program's own form, Form1, made anew for each test on a recording window system, as the
// program makes it: built from its stored description with its handlers bound.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TestApplication.h"
#include "Unit1.h"

struct ProgramForm {
  ProgramForm() { t.App.CreateForm(Form1); }
  ~ProgramForm() { Form1 = nullptr; }
  ProgramForm(const ProgramForm&) = delete;
  ProgramForm& operator=(const ProgramForm&) = delete;

  // Straight to the form, whether or not the loop would still run.
  void Send(vcl::TWindowEvent event) {
    event.Window = Form1->Handle();
    t.Windows->Locate(event);
    Form1->HandleEvent(event);
  }
  // A left press at a client point of the window where it stands now.
  void Grab(int x, int y) {
    Send(MouseDown(vcl::TMouseButton::mbLeft, Form1->Left() + x, Form1->Top() + y));
  }
  // The window system's calls since the last time; the first time, those that made the form.
  std::vector<std::string> NewCalls() { return std::exchange(t.Windows->Calls, {}); }

  TestApplication t;
};
