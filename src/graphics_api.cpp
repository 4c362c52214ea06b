#include "graphics_api.h"

#include "startup_messages.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

#if QT_CONFIG(vulkan)
#include <QVulkanFunctions>
#include <QVulkanInstance>
#endif

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using Api = QSGRendererInterface::GraphicsApi;

constexpr Api platform_default =
#if defined(Q_OS_WIN)
    QSGRendererInterface::Direct3D11;
#elif defined(Q_OS_DARWIN)
    QSGRendererInterface::Metal;
#else
    QSGRendererInterface::OpenGL;
#endif

struct Unavailable {
    const char* name;
    std::string reason; // what Qt said, if anything
};

// Why the interface cannot draw here, as far as can be told before a window exists; nothing
// when it can, or when Qt reports its failure as the window's error.
std::optional<Unavailable> unavailable(Api api) {
    switch (api) {
#if !defined(Q_OS_WIN)
    case QSGRendererInterface::Direct3D11:
        return Unavailable{"Direct3D 11", {}};
#endif
#if !defined(Q_OS_DARWIN)
    case QSGRendererInterface::Metal:
        return Unavailable{"Metal", {}};
#endif
    case QSGRendererInterface::Vulkan: {
#if QT_CONFIG(vulkan)
        // Only asked for by name, so the default start pays nothing; about a millisecond here
        // when it fails. A driver may be installed for a device that is not there: Qt then
        // fails with the window.
        bool started = false;
        std::uint32_t devices = 0;
        std::string said = messages_during([&] {
            QVulkanInstance probe;
            started = probe.create();
            if (started)
                probe.functions()->vkEnumeratePhysicalDevices(probe.vkInstance(), &devices,
                                                              nullptr);
        });
        if (started && devices > 0)
            return std::nullopt;
        if (started)
            said += said.empty() ? "no device" : "; no device";
        return Unavailable{"Vulkan", std::move(said)};
#else
        return Unavailable{"Vulkan", "this Qt is built without it"};
#endif
    }
    default:
        return std::nullopt;
    }
}

} // namespace

void keep_to_available_graphics() {
    const std::optional<Unavailable> missing = unavailable(QQuickWindow::graphicsApi());
    if (!missing)
        return;
    const QByteArray asked = qgetenv("QSG_RHI_BACKEND");
    const std::string setting =
        asked.isEmpty() ? std::string("the graphics setting")
                        : "QSG_RHI_BACKEND=" + std::string(asked.constData(), asked.size());
    const std::string reason = missing->reason.empty() ? "" : " (" + missing->reason + ")";
    std::fprintf(stderr, "Warning: %s is ignored: %s is not available here%s\n", setting.c_str(),
                 missing->name, reason.c_str());
    QQuickWindow::setGraphicsApi(platform_default);
}
