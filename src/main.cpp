// The main program: the application, its one form, and the message loop until the end.
#include "Unit1.h"

int main() {
  vcl::Application->Initialize();
  vcl::Application->CreateForm(Form1);
  vcl::Application->Run();
  return 0;
}
