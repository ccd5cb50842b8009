// A child process for a screen test: the program under test, an X server or a window manager.
// The child dies with the test (PR_SET_PDEATHSIG), so a crashed test leaves nothing running, and
// its stderr goes to an anonymous file that the test can read at any time.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Wait.h"

namespace screen {

// How a child ended, as waitpid reports it.
struct ExitStatus {
  int raw = 0;
  bool Exited() const;
  int Code() const;  // valid if Exited()
  std::string Describe() const;
};

class Process {
 public:
  // Changes to the inherited environment; nullopt removes the variable.
  using Environment = std::map<std::string, std::optional<std::string>>;

  Process() = default;
  enum class Group { kShared, kOwn };

  // Runs argv[0] (searched in PATH if it has no slash) with stdin and stdout on /dev/null.
  // `fd3` is handed to the child as its fd 3, e.g. for Xvfb's -displayfd. With Group::kOwn the
  // child leads a process group of its own, and signals go to the whole group: for children
  // that start helpers of their own. Throws std::runtime_error if fork fails.
  explicit Process(std::vector<std::string> argv, const Environment& env = {}, int fd3 = -1,
                   Group group = Group::kShared);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  pid_t Pid() const { return pid_; }
  // True until the child has ended; reaps it as soon as it has.
  bool Running();
  // Waits up to `timeout` for the child to end.
  std::optional<ExitStatus> Wait(Clock::duration timeout);
  std::optional<ExitStatus> Outcome() const { return status_; }
  const rusage& Usage() const { return usage_; }
  void Signal(int signal) const;
  // Ends the child: `signal`, then SIGKILL if it is still there after `grace`; and with
  // Group::kOwn whatever else is left in its group.
  void Stop(int signal = SIGTERM, Clock::duration grace = 5s);
  std::string Stderr() const;

 private:
  void Reset() noexcept;

  pid_t pid_ = -1;
  bool own_group_ = false;
  int stderr_fd_ = -1;
  std::optional<ExitStatus> status_;
  rusage usage_{};
};

}  // namespace screen
