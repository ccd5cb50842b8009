/*
 * Starts a child with fork and exec, notices its end by polling wait4, and kills it when its owner
 * lets go. The arguments, environment and descriptors are prepared before the fork, so the child
 * only has to put them in place. status_ ties the methods together: Running fills it when it reaps
 * the child, and from then on nothing waits for that pid again. Wait polls Running, and Stop
 * builds on both.
 */
#include "Process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace screen {
namespace {

// Keyed by name, so a change replaces the inherited value; entries without '=' are dropped.
std::vector<std::string> MergedEnvironment(const Process::Environment& changes) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The result points into the strings' own buffers, so they must outlive it unchanged. exec needs
// the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

int AnonymousFile() {
  std::string path = (std::filesystem::temp_directory_path() / "screen-stderr-XXXXXX").string();
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
  // The name goes at once; the open descriptors keep the file alive until the last one closes.
  unlink(path.c_str());
  return fd;
}

}  // namespace

bool ExitStatus::Exited() const {
  return WIFEXITED(raw);
}
int ExitStatus::Code() const {
  return WEXITSTATUS(raw);
}

std::string ExitStatus::Describe() const {
  if (WIFEXITED(raw)) return "exit code " + std::to_string(WEXITSTATUS(raw));
  if (WIFSIGNALED(raw))
    return "killed by signal " + std::to_string(WTERMSIG(raw)) + " (" + strsignal(WTERMSIG(raw)) +
           ")";
  return "wait status " + std::to_string(raw);
}

Process::Process(std::vector<std::string> args, const Environment& changes, int fd3, Group group)
    : own_group_(group == Group::kOwn) {
  std::vector<std::string> env = MergedEnvironment(changes);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  stderr_fd_ = AnonymousFile();
  const int out_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (own_group_) setpgid(0, 0);
    // If the parent died before prctl took effect, no death signal will come; a different parent
    // pid reveals that.
    if (getppid() != parent) _exit(127);
    // Dispositions and the mask survive exec; the child must see signals as a user's shell
    // would deliver them, whatever this process has set up.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // dup2 leaves close-on-exec off on the copies, so these three survive exec while the originals
    // close.
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(stderr_fd_, 2);
    // dup2 of 3 onto itself would leave close-on-exec set, so the flag is cleared by hand.
    if (fd3 == 3)
      fcntl(3, F_SETFD, 0);
    else if (fd3 >= 0)
      dup2(fd3, 3);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve has failed; a name without a slash is then looked up in PATH.
    if (!std::strchr(argv[0], '/')) execvpe(argv[0], argv.data(), envp.data());
    const char msg[] = "exec failed\n";
    [[maybe_unused]] auto n = write(2, msg, sizeof msg - 1);
    _exit(127);
  }
  close(in_fd);
  close(out_fd);
}

Process::Process(Process&& other) noexcept {
  *this = std::move(other);
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Reset();
    // The source keeps -1 for both pid and descriptor, so its destructor kills and closes nothing.
    pid_ = std::exchange(other.pid_, -1);
    own_group_ = other.own_group_;
    stderr_fd_ = std::exchange(other.stderr_fd_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
    usage_ = other.usage_;
  }
  return *this;
}

Process::~Process() {
  Reset();
}

void Process::Reset() noexcept {
  if (pid_ > 0 && own_group_) kill(-pid_, SIGKILL);  // what the child left behind, too
  // A reaped child is skipped, as its pid may belong to another process by now. Otherwise the wait
  // is repeated after EINTR, so that no zombie remains.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (stderr_fd_ >= 0) close(stderr_fd_);
  pid_ = -1;
  stderr_fd_ = -1;
  status_.reset();
}

bool Process::Running() {
  if (pid_ <= 0 || status_) return false;
  int raw = 0;
  // WNOHANG returns 0 while the child lives; the call that reaps it also fills usage_.
  const pid_t r = wait4(pid_, &raw, WNOHANG, &usage_);
  if (r == pid_) status_ = ExitStatus{raw};
  return !status_;
}

// Empty if the child is still running at the timeout.
std::optional<ExitStatus> Process::Wait(Clock::duration timeout) {
  WaitUntil([&] { return !Running(); }, timeout, 1ms);
  return status_;
}

// A group is signalled even after its leader was reaped, since helpers may remain; a lone child
// only until then.
void Process::Signal(int signal) const {
  if (pid_ > 0 && own_group_)
    kill(-pid_, signal);
  else if (pid_ > 0 && !status_)
    kill(pid_, signal);
}

void Process::Stop(int signal, Clock::duration grace) {
  if (Running()) {
    Signal(signal);
    if (!Wait(grace)) {
      Signal(SIGKILL);
      Wait(60s);
    }
  }
  // Helpers in the group may outlive its leader.
  if (pid_ > 0 && own_group_) kill(-pid_, SIGKILL);
}

std::string Process::Stderr() const {
  std::string out;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    // pread keeps its own offset: the child shares this descriptor's file position, and moving it
    // would misplace what the child writes next.
    const ssize_t n = pread(stderr_fd_, buf, sizeof buf, at);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return out;
}

}  // namespace screen
