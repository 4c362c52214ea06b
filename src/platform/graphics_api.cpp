#include "graphics_api.h"

#include "startup_messages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

#if QT_CONFIG(opengl)
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#endif

#if QT_CONFIG(vulkan)
#include <QVulkanFunctions>
#include <QVulkanInstance>
#endif

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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
    std::string name;
    std::string reason;  // what Qt or the driver said, if anything
    std::string setting; // the environment's setting that asked for it, if one did
};

#if QT_CONFIG(opengl)
// The major version in a GL_VERSION text ("4.5 (Compatibility Profile) Mesa 22.3.6", "OpenGL ES
// 3.2 Mesa 22.3.6"); 0 when it names none.
int major_version(const char* version) {
    if (!version)
        return 0;
    constexpr const char* es_lead = "OpenGL ES";
    if (std::strncmp(version, es_lead, std::strlen(es_lead)) == 0)
        version += std::strlen(es_lead);
    while (*version == ' ' || *version == '-' || std::isalpha(static_cast<unsigned char>(*version)))
        ++version;
    int major = 0;
    for (; std::isdigit(static_cast<unsigned char>(*version)); ++version)
        major = major * 10 + (*version - '0');
    return major;
}

// Whether OpenGL can draw here, tried as Qt Quick will: a context in the format it asks for,
// made current on an offscreen surface, of version 2.0 at least. An X server without indirect
// GLX refuses the context; one with it may give a context that names no version, or 1.4, in
// which no shader of Qt Quick compiles. On the default path this costs one context, a few
// milliseconds: the driver it loads is the one the window's context takes next.
std::optional<Unavailable> opengl_unavailable() {
    std::string found;
    bool too_old = false;
    const std::string said = messages_during([&found, &too_old] {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        if (format.depthBufferSize() < 0)
            format.setDepthBufferSize(24);
        if (format.stencilBufferSize() < 0)
            format.setStencilBufferSize(8);
        QOpenGLContext context;
        context.setFormat(format);
        if (!context.create()) {
            found = "no context can be made";
            return;
        }
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface)) {
            found = "its context cannot be made current";
            return;
        }
        const auto* version =
            reinterpret_cast<const char*>(context.functions()->glGetString(GL_VERSION));
        too_old = major_version(version) < 2;
        if (too_old) {
            found = version && *version
                        ? "version " + std::string(version) + ", where 2.0 is needed"
                        : "the driver names no version";
        }
        context.doneCurrent();
    });
    if (found.empty())
        return std::nullopt;
    // Where Qt says why it made no context, its words say it; of a version too old it says
    // nothing to the point.
    if (said.empty())
        return Unavailable{"OpenGL", found, {}};
    return Unavailable{"OpenGL", too_old ? said + "; " + found : said, {}};
}
#endif

// The setting of the environment that asked for the graphics interface Qt would draw with.
std::string rhi_setting() {
    const QByteArray asked = qgetenv("QSG_RHI_BACKEND");
    return asked.isEmpty() ? std::string("the graphics setting")
                           : "QSG_RHI_BACKEND=" + std::string(asked.constData(), asked.size());
}

// Why the interface cannot draw here, as far as can be told before a window exists; nothing
// when it can, or when Qt reports its failure as the window's error. OpenGL is tried apart.
std::optional<Unavailable> unavailable(Api api) {
    switch (api) {
#if !defined(Q_OS_WIN)
    case QSGRendererInterface::Direct3D11:
        return Unavailable{"Direct3D 11", {}, rhi_setting()};
#endif
#if !defined(Q_OS_DARWIN)
    case QSGRendererInterface::Metal:
        return Unavailable{"Metal", {}, rhi_setting()};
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
        return Unavailable{"Vulkan", std::move(said), rhi_setting()};
#else
        return Unavailable{"Vulkan", "this Qt is built without it", rhi_setting()};
#endif
    }
    default:
        return std::nullopt;
    }
}

// The scene graph backend that the environment names, as Qt reads it, with its setting.
struct NamedBackend {
    QString name;
    const char* variable = nullptr;
};

NamedBackend named_backend() {
    for (const char* variable : {"QMLSCENE_DEVICE", "QT_QUICK_BACKEND"}) {
        if (QString name = qEnvironmentVariable(variable); !name.isEmpty())
            return {std::move(name), variable};
    }
    return {};
}

// Whether a scene graph backend of that name is installed, as Qt looks for one: a plugin in a
// "scenegraph" folder of the library paths, or linked in, that gives the name, in any case.
bool backend_installed(const QString& name) {
    constexpr auto interface_id = "org.qt-project.Qt.QSGContextFactoryInterface";
    const auto gives_it = [&name](const QJsonObject& plugin) {
        if (!plugin.value(QStringLiteral("IID")).toString().startsWith(interface_id))
            return false;
        const QJsonArray keys = plugin.value(QStringLiteral("MetaData"))
                                    .toObject()
                                    .value(QStringLiteral("Keys"))
                                    .toArray();
        return std::any_of(keys.begin(), keys.end(), [&name](const QJsonValue& key) {
            return key.toString().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    const QList<QStaticPlugin> linked = QPluginLoader::staticPlugins();
    if (std::any_of(linked.begin(), linked.end(),
                    [&](const QStaticPlugin& plugin) { return gives_it(plugin.metaData()); }))
        return true;
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QDir folder(path + QStringLiteral("/scenegraph"));
        for (const QString& file : folder.entryList(QDir::Files)) {
            if (gives_it(QPluginLoader(folder.filePath(file)).metaData()))
                return true;
        }
    }
    return false;
}

// Where Qt Quick draws with OpenGL unless told otherwise, and the display may have none. On
// the offscreen, framebuffer and VNC platforms it draws with its software renderer by itself;
// on a platform that draws with EGL alone, the platform does not start without it.
bool opengl_may_be_missing_here() {
    const QString platform = QGuiApplication::platformName();
    return platform == QStringLiteral("xcb") || platform.startsWith(QStringLiteral("wayland"));
}

// "Warning: QSG_RHI_BACKEND=vulkan is ignored: Vulkan is not available here (…), nor is OpenGL
// (…); drawing with the software renderer".
std::string warning_line(const std::vector<Unavailable>& missing, bool software) {
    std::vector<std::string> settings;
    for (const Unavailable& one : missing) {
        if (!one.setting.empty())
            settings.push_back(one.setting);
    }
    std::string line = "Warning: ";
    for (std::size_t i = 0; i < settings.size(); ++i)
        line += (i == 0 ? "" : " and ") + settings[i];
    if (!settings.empty())
        line += settings.size() == 1 ? " is ignored: " : " are ignored: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        line += i == 0 ? missing[i].name + " is not available here" : ", nor is " + missing[i].name;
        if (!missing[i].reason.empty())
            line += " (" + missing[i].reason + ")";
    }
    if (software)
        line += "; drawing with the software renderer";
    return line;
}

} // namespace

void keep_to_available_graphics() {
    std::vector<Unavailable> missing;
    // Qt reads the scene graph backend once, for the first window. Every backend but the one
    // that draws through a graphics interface ("rhi") is its own business, as long as it is
    // there; one that is not, Qt replaces with that one, on any platform.
    const NamedBackend backend = named_backend();
    const bool named = !backend.name.isEmpty() && backend.name != QStringLiteral("rhi");
    if (named) {
        if (backend.name == QStringLiteral("software") ||
            backend.name == QStringLiteral("softwarecontext") || backend_installed(backend.name))
            return;
        missing.push_back({"a scene graph backend of that name",
                           {},
                           std::string(backend.variable) + "=" + backend.name.toStdString()});
    }
    Api api = QQuickWindow::graphicsApi();
    if (std::optional<Unavailable> lacking = unavailable(api)) {
        missing.push_back(std::move(*lacking));
        api = platform_default;
    }
    bool software = false;
    if (api == QSGRendererInterface::OpenGL &&
        (!backend.name.isEmpty() || opengl_may_be_missing_here())) {
#if QT_CONFIG(opengl)
        std::optional<Unavailable> lacking = opengl_unavailable();
#else
        std::optional<Unavailable> lacking =
            Unavailable{"OpenGL", "this Qt is built without it", {}};
#endif
        if (lacking) {
            missing.push_back(std::move(*lacking));
            software = true;
        }
    }
    // Of a backend that is not installed, where the one Qt puts in its place draws, Qt speaks
    // itself.
    if (named && !software)
        missing.erase(missing.begin());
    if (missing.empty())
        return;
    say_at_startup(warning_line(missing, software));
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    else
        QQuickWindow::setGraphicsApi(platform_default);
}
