// A program started with stdin, stdout or stderr closed would hand those numbers to the first
// files it opens: the display connection on 2 takes every error report into the X protocol
// stream. So each closed one is opened on /dev/null before any static object is made, and so
// before anything opens a descriptor.
#include <fcntl.h>
#include <unistd.h>

namespace vcl::posix {

namespace {

[[gnu::constructor(101)]] void OpenStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is fd itself; anything else means it is not free after all.
    if (opened > STDERR_FILENO) close(opened);
  }
}

}  // namespace

}  // namespace vcl::posix
