#include "TerminationSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include "vcl/Classes.h"

namespace vcl::posix {

TTerminationSignals::TTerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // One ignored at the start stays ignored: nohup leaves SIGHUP so, and a shell without job
    // control SIGINT for a job in the background.
    struct sigaction disposition {};
    if (sigaction(signal, nullptr, &disposition) == 0 && disposition.sa_handler == SIG_IGN) {
      continue;
    }
    sigaddset(&signals, signal);
  }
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
