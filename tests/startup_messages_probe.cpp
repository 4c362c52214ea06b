// Stands in for the hub's start-up in the tests of Qt's messages, with messages of their choosing:
//     startup_messages_probe HELD [AFTER]
// It holds Qt's messages back as the hub does while its window is made, sends those that HELD
// names, releases them as once the window stands, then sends those that AFTER names. Each letter
// is one message, numbered by its place in both together: w a warning, c a critical, f a fatal
// message ("warning 1", "critical 2", "fatal 3"), h a line of the hub's own ("hub 4").
#include "startup_messages.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void send(const char* letters, int& number) {
    for (const char* letter = letters; *letter; ++letter) {
        ++number;
        switch (*letter) {
        case 'w':
            qWarning("warning %d", number);
            break;
        case 'c':
            qCritical("critical %d", number);
            break;
        case 'h':
            say_at_startup("hub " + std::to_string(number));
            break;
        case 'f':
            qFatal("fatal %d", number);
        default:
            std::fprintf(stderr, "unknown message %c\n", *letter);
            std::exit(2);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s HELD [AFTER]\n", argv[0]);
        return 2;
    }
    int number = 0;
    hold_startup_messages();
    send(argv[1], number);
    static_cast<void>(release_startup_messages(true));
    send(argc > 2 ? argv[2] : "", number);
    return 0;
}
