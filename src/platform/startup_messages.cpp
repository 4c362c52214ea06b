#include "startup_messages.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    bool hubs_own = false; // written as it stands, not in Qt's format
};

// Qt ends the process, whatever handler is installed, on the message that a count set in the
// environment reaches (QT_FATAL_WARNINGS=1: the first warning, 3: the third). A value that is no
// number counts as 1; none, 0 or less, never. Qt 6.4 counts warnings by QT_FATAL_WARNINGS and
// criticals by QT_FATAL_CRITICALS alone. The count is read when the first message of its kind
// comes, as Qt reads it, and counted down the same way.
class FatalCount {
public:
    explicit FatalCount(const char* variable) : variable_(variable) {}

    // Whether Qt ends the process once the handler has returned from this message.
    [[nodiscard]] bool next_is_fatal() {
        if (!left_) {
            const QByteArray value = qgetenv(variable_);
            bool number = false;
            const int count = value.toInt(&number, 0);
            left_ = value.isEmpty() ? 0 : number ? count : 1;
        }
        const int left = *left_;
        if (left > 1)
            --*left_;
        return left == 1;
    }

private:
    const char* variable_;
    std::optional<int> left_;
};

struct StartupMessages {
    std::mutex mutex;
    QtMessageHandler qt_handler = nullptr;
    bool holding = false;
    std::vector<HeldMessage> held;
    // What the error of a window that cannot be made says before Qt's message.
    std::string fatal_lead;
    bool taking = false;
    std::vector<HeldMessage> taken;
    FatalCount fatal_warnings{"QT_FATAL_WARNINGS"};
    FatalCount fatal_criticals{"QT_FATAL_CRITICALS"};

    [[nodiscard]] bool qt_ends_on(QtMsgType type) {
        if (type == QtWarningMsg)
            return fatal_warnings.next_is_fatal();
        if (type == QtCriticalMsg)
            return fatal_criticals.next_is_fatal();
        return false;
    }
};

StartupMessages& startup_messages() {
    static StartupMessages messages;
    return messages;
}

[[nodiscard]] bool is_default_category(const char* category) {
    return !category || std::string_view(category) == "default";
}

// The messages as Qt's default format writes them, each after the separator.
std::string messages_text(const std::vector<HeldMessage>& messages, std::string_view separator) {
    std::string text;
    for (const HeldMessage& message : messages) {
        text += separator;
        if (!message.hubs_own && !is_default_category(message.category.get()))
            text += *message.category.text + ": ";
        text += message.message.toStdString();
    }
    return text;
}

// The held messages, each on a line of its own after the error they explain.
std::string held_text(const std::vector<HeldMessage>& held) {
    return messages_text(held, "\n");
}

// Without a display to reach and no platform named, Qt ends on finding no platform it can start
// and suggests reinstalling the program, which misleads on a console or over SSH: the error says
// first what is missing.
std::string missing_session_lead() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return "the hub needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is "
               "set\n";
#endif
    return {};
}

// Ends the holding back; what was held is returned, in order.
std::vector<HeldMessage> stop_holding(StartupMessages& startup) {
    startup.holding = false;
    return std::exchange(startup.held, {});
}

void write_hubs_own(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toStdString().c_str());
}

// Writes messages through Qt's own handler, as Qt would have written them when they came, and
// the hub's own lines among them as they stand.
void write_as_qt(QtMessageHandler qt_handler, const std::vector<HeldMessage>& messages) {
    for (const HeldMessage& message : messages) {
        if (message.hubs_own) {
            write_hubs_own(message.message);
            continue;
        }
        if (!qt_handler)
            continue;
        const QMessageLogContext context(message.file.get(), message.line, message.function.get(),
                                         message.category.get());
        qt_handler(message.type, context, message.message);
    }
}

void hub_message_handler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    StartupMessages& startup = startup_messages();
    std::unique_lock lock(startup.mutex);
    // Counted held or not, to keep step with Qt.
    const bool qt_ends = startup.qt_ends_on(type);
    const QtMessageHandler qt_handler = startup.qt_handler;
    if (startup.taking && type != QtFatalMsg && !qt_ends) {
        startup.taken.push_back({type, HeldText(context.file), context.line,
                                 HeldText(context.function), HeldText(context.category), message});
        return;
    }
    if (startup.holding) {
        // The window cannot be made: the hub's own error, not Qt's abort.
        if (type == QtFatalMsg) {
            const std::string text =
                startup.fatal_lead + message.toStdString() + held_text(startup.held);
            std::fprintf(stderr, "Error: %s\n", text.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
        startup.held.push_back({type, HeldText(context.file), context.line,
                                HeldText(context.function), HeldText(context.category), message});
        if (!qt_ends)
            return;
        // Qt ends the process once this returns: what was held goes out first, this message
        // last, since nothing would write them later.
        const std::vector<HeldMessage> held = stop_holding(startup);
        lock.unlock();
        write_as_qt(qt_handler, held);
        return;
    }
    // After start-up Qt's own path, a fatal message included: Qt aborts once this returns.
    lock.unlock();
    if (qt_handler)
        qt_handler(type, context, message);
}

} // namespace

void hold_startup_messages() {
    StartupMessages& startup = startup_messages();
    const std::lock_guard lock(startup.mutex);
    startup.holding = true;
    startup.fatal_lead = missing_session_lead();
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
        held = stop_holding(startup);
    }
    if (!window_built)
        return held_text(held);
    write_as_qt(startup.qt_handler, held);
    return {};
}

void say_at_startup(const std::string& line) {
    StartupMessages& startup = startup_messages();
    const QString text = QString::fromStdString(line);
    {
        const std::lock_guard lock(startup.mutex);
        if (startup.holding) {
            startup.held.push_back({QtWarningMsg, HeldText(nullptr), 0, HeldText(nullptr),
                                    HeldText(nullptr), text, true});
            return;
        }
    }
    write_hubs_own(text);
}

std::string messages_during(const std::function<void()>& step) {
    StartupMessages& startup = startup_messages();
    {
        const std::lock_guard lock(startup.mutex);
        startup.taking = true;
    }
    step();
    std::vector<HeldMessage> taken;
    {
        const std::lock_guard lock(startup.mutex);
        startup.taking = false;
        taken = std::exchange(startup.taken, {});
    }
    // A driver that fails may say the same thing at each step; once is enough in one line.
    taken.erase(std::unique(taken.begin(), taken.end(),
                            [](const HeldMessage& a, const HeldMessage& b) {
                                return a.message == b.message && a.category.text == b.category.text;
                            }),
                taken.end());
    std::string text = messages_text(taken, "; ");
    return text.empty() ? text : text.substr(2);
}
