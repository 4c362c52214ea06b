/*
 * Holds Qt's log messages back while the hub starts, and turns a fatal one into the hub's own
 * error. hold_startup_messages installs hub_message_handler and sets holding. From then on, each
 * message is either stored in one shared, mutex-guarded StartupMessages or, when not holding,
 * passed to Qt's previous handler. release_startup_messages ends the holding and either returns
 * the held messages as text or replays them through Qt's handler. A fatal message at any time
 * writes "Error: ", the message and every held line, then exits with code 1.
 */
#include "startup_messages.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A context's texts are only borrowed; a held message keeps copies, and remembers which were
// absent, since Qt writes an absent category differently from an empty one.
struct HeldText {
    std::optional<std::string> text;

    explicit HeldText(const char* from) {
        if (from)
            text = from;
    }
    [[nodiscard]] const char* get() const { return text ? text->c_str() : nullptr; }
};

struct HeldMessage {
    QtMsgType type;
    HeldText file;
    int line;
    HeldText function;
    HeldText category;
    QString message;
};

struct StartupMessages {
    std::mutex mutex;
    QtMessageHandler qt_handler = nullptr;
    bool holding = false;
    std::vector<HeldMessage> held;
};

StartupMessages& startup_messages() {
    // A function-local static, so the state is built once, even across threads, before the handler
    // first needs it.
    static StartupMessages messages;
    return messages;
}

[[nodiscard]] bool is_default_category(const char* category) {
    return !category || std::string_view(category) == "default";
}

// The held messages, each on a line of its own after the error they explain.
std::string held_text(const std::vector<HeldMessage>& held) {
    std::string text;
    for (const HeldMessage& message : held) {
        text += '\n';
        // A null category counts as default, so the text is dereferenced only when it is present.
        if (!is_default_category(message.category.get()))
            text += *message.category.text + ": ";
        text += message.message.toStdString();
    }
    return text;
}

void hub_message_handler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    StartupMessages& startup = startup_messages();
    std::unique_lock lock(startup.mutex);
    if (type == QtFatalMsg) {
        const std::string text = message.toStdString() + held_text(startup.held);
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        std::fflush(stderr);
        // _Exit skips atexit handlers and static destructors, so the process ends here with the
        // lock still held, and Qt's abort never runs.
        std::_Exit(1);
    }
    if (startup.holding) {
        startup.held.push_back({type, HeldText(context.file), context.line,
                                HeldText(context.function), HeldText(context.category), message});
        return;
    }
    // Copied under the lock and called after unlocking, so Qt's handler never runs with this mutex
    // held.
    const QtMessageHandler qt_handler = startup.qt_handler;
    lock.unlock();
    if (qt_handler)
        qt_handler(type, context, message);
}

} // namespace

void hold_startup_messages() {
    StartupMessages& startup = startup_messages();
    const std::lock_guard lock(startup.mutex);
    startup.holding = true;
    // Static, so the handler is installed only once; a second install would record the hub's own
    // handler as Qt's, and it would then call itself.
    static const QtMessageHandler qt_handler = qInstallMessageHandler(hub_message_handler);
    startup.qt_handler = qt_handler;
}

std::string release_startup_messages(bool window_built) {
    StartupMessages& startup = startup_messages();
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(startup.mutex);
        if (!startup.holding)
            return {};
        startup.holding = false;
        // The swap empties the shared vector, so the replay runs outside the lock, and a later
        // call finds holding false and returns nothing.
        held.swap(startup.held);
    }
    if (!window_built)
        return held_text(held);
    if (startup.qt_handler) {
        for (const HeldMessage& message : held) {
            const QMessageLogContext context(message.file.get(), message.line,
                                             message.function.get(), message.category.get());
            startup.qt_handler(message.type, context, message.message);
        }
    }
    return {};
}
