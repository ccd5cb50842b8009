#include "TerminationSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include "vcl/Classes.h"

namespace vcl::posix {

TTerminationSignals::TTerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  FDescriptor = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (FDescriptor < 0) throw Exception("cannot receive signals");
}

TTerminationSignals::~TTerminationSignals() {
  close(FDescriptor);
}

bool TTerminationSignals::Arrived() {
  signalfd_siginfo info;
  return read(FDescriptor, &info, sizeof info) == sizeof info;
}

}  // namespace vcl::posix
