/*
 * Reads standard input, or the descriptor set by UseInputDescriptor, behind poll, so a call that
 * must not wait returns at once; a negative descriptor, an invalid one, end of file and errors
 * other than EINTR all count as the end.
 */
#include "platform/input_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

int inputFd = STDIN_FILENO;

}  // namespace

InputRead ReadInputBytes(char* buffer, std::size_t capacity, std::size_t& got, bool wait) {
  got = 0;
  if (inputFd < 0) return InputRead::END;
  for (;;) {
    pollfd request{inputFd, POLLIN, 0};
    int ready = ::poll(&request, 1, wait ? -1 : 0);
    if (ready < 0) {
      if (errno == EINTR) {
        if (wait) continue;
        return InputRead::NO_DATA;
      }
      return InputRead::END;
    }
    if (ready == 0) return InputRead::NO_DATA;
    if (request.revents & POLLNVAL) return InputRead::END;

    ssize_t n = ::read(inputFd, buffer, capacity);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return InputRead::DATA;
    }
    if (n == 0) return InputRead::END;
    // A descriptor reported ready may still give EAGAIN; that is handled like EINTR.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
      if (wait) continue;
      return InputRead::NO_DATA;
    }
    return InputRead::END;
  }
}

void UseInputDescriptor(int fd) { inputFd = fd; }
