// The signals that ask the program to end (SIGTERM for log-off and shutdown, SIGINT for a
// terminal's Ctrl-C, SIGHUP for a closed terminal), read from a descriptor that the loop waits on,
// so that no work happens in a handler. A signal that the program was started with ignored stays
// ignored.
#pragma once

namespace vcl::posix {

class TTerminationSignals {
 public:
  // Blocks the signals and opens the descriptor; throws Exception when it cannot.
  TTerminationSignals();
  ~TTerminationSignals();
  TTerminationSignals(const TTerminationSignals&) = delete;
  TTerminationSignals& operator=(const TTerminationSignals&) = delete;

  // Readable once one of the signals has come.
  int Descriptor() const { return FDescriptor; }
  // Whether one has come, without waiting.
  bool Arrived();

 private:
  int FDescriptor = -1;
};

}  // namespace vcl::posix
