#include "hub_app.h"

#include <csignal>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#endif

namespace {

#ifndef _WIN32
// A launcher may start the hub with standard input, output or error closed. The next file or
// socket opened would take that number, and every line written to standard error would go into
// it: into the display connection, as often as not. Each one closed is opened on /dev/null, as
// shells and daemons do, before anything else opens a file; lower numbers are open by then, so
// the open lands on the closed one.
void keep_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", O_RDWR);
    }
}
#endif

} // namespace

int main() {
#ifndef _WIN32
    keep_standard_descriptors();
    // Standard error may be a pipe whose reader has gone; a warning written there must not end
    // the hub.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return run_hub();
}
