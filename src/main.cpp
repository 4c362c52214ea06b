#include "hub_app.h"

#include <csignal>

int main() {
#ifndef _WIN32
    // Standard error may be a pipe whose reader has gone; a warning written there must not end
    // the hub.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return run_hub();
}
