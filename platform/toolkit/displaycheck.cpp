// SPDX-License-Identifier: MIT
#include <toolkit/displaycheck.h>

#include <listfill-config.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <optional>

namespace {

const QString kNoScreenHint = QStringLiteral("to run without a screen, use: xvfb-run -a " LISTFILL_NAME);

// What the command line and the environment ask of the window system.
struct TRequest
{
    QString Platforms; // the platforms to try, separated by ';', each perhaps with ':options'
    bool PlatformAsked = false; // by -platform or QT_QPA_PLATFORM, not the toolkit's default
    QByteArray Display; // the X display: -display, else DISPLAY
    QString PluginDir; // -platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH
};

// The value after the toolkit's argument `name`, given as -name or --name, the last one winning.
std::optional<QByteArray> ArgumentValue(int argc, const char *const *argv, const char *name)
{
    std::optional<QByteArray> value;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        if (arg[1] == '-')
            ++arg;
        if (std::strcmp(arg + 1, name) == 0)
            value = argv[++i];
    }
    return value;
}

TRequest ReadRequest(int argc, const char *const *argv)
{
    TRequest request;
    // The toolkit's own choice: X, or Wayland first in a Wayland session.
    request.Platforms =
        qgetenv("XDG_SESSION_TYPE") == "wayland" ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM"); !platform.isEmpty()) {
        request.Platforms = platform;
        request.PlatformAsked = true;
    }
    if (const auto platform = ArgumentValue(argc, argv, "platform")) {
        request.Platforms = QString::fromLocal8Bit(*platform);
        request.PlatformAsked = true;
    }
    request.Display = ArgumentValue(argc, argv, "display").value_or(qgetenv("DISPLAY"));
    request.PluginDir = QString::fromLocal8Bit(
        ArgumentValue(argc, argv, "platformpluginpath").value_or(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH")));
    return request;
}

// The folders where the toolkit looks for platform plugins.
QStringList PluginDirs(const TRequest &request)
{
    QStringList dirs;
    if (!request.PluginDir.isEmpty())
        dirs << request.PluginDir;
    const QStringList pluginPaths =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &path : pluginPaths)
        dirs << path + QStringLiteral("/platforms");
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return dirs;
}

// Whether the toolkit's own plugin for `name` lies in one of `dirs` under the file name it is built
// with, as libqxcb.so for xcb: one look-up, where reading every plugin's metadata takes a millisecond.
bool OwnPluginFile(const QStringList &dirs, const QString &name)
{
    for (const QString &dir : dirs)
        if (QFileInfo::exists(dir + QStringLiteral("/libq") + name + QStringLiteral(".so")))
            return true;
    return false;
}

// The names of the platform plugins installed in `dirs`, in lower case.
QStringList InstalledPlatforms(const QStringList &dirs)
{
    QStringList names;
    for (const QString &dir : dirs) {
        for (const QString &file : QDir(dir).entryList(QDir::Files)) {
            // Read from the plugin's metadata, without loading it, as the toolkit does.
            const QJsonObject meta = QPluginLoader(dir + u'/' + file).metaData().value(u"MetaData").toObject();
            for (const auto key : meta.value(u"Keys").toArray())
                if (!names.contains(key.toString().toLower()))
                    names << key.toString().toLower();
        }
    }
    return names;
}

bool XReachable(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

// The compositor's socket, found as the Wayland client library finds it.
QByteArray WaylandSocket()
{
    const QByteArray name =
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? QByteArray("wayland-0") : qgetenv("WAYLAND_DISPLAY");
    if (name.startsWith('/'))
        return name;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    return runtimeDir.isEmpty() ? QByteArray() : runtimeDir + '/' + name;
}

bool WaylandReachable()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true; // a connection handed down by whoever started us
    const QByteArray path = WaylandSocket();
    sockaddr_un address{};
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool reached = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return reached;
}

// Why the toolkit cannot start on `platform`, or an empty text when it can.
QString CannotStart(const QString &platform, const TRequest &request, const QStringList &dirs)
{
    const QString name = platform.section(u':', 0, 0).toLower();
    const bool x = name == u"xcb";
    const bool wayland = name.startsWith(u"wayland");
    if (const QStringList installed = OwnPluginFile(dirs, name) ? QStringList{name} : InstalledPlatforms(dirs);
        !installed.contains(name)) {
        if (x)
            return QStringLiteral("Qt's X plugin is not installed; install the package qt6-qpa-plugins");
        if (wayland)
            return QStringLiteral("Qt's Wayland plugin is not installed; install the package qt6-wayland");
        return QStringLiteral("no Qt platform plugin named %1 is installed; installed are: %2")
            .arg(name, installed.join(QStringLiteral(", ")));
    }
    if (x && request.Display.isEmpty())
        return QStringLiteral("no display to open the window on (DISPLAY is not set); %1").arg(kNoScreenHint);
    // A display that is named but cannot be reached, as in a shell whose X server has gone.
    if (x && !XReachable(request.Display))
        return QStringLiteral("cannot open the display %1; %2")
            .arg(QString::fromLocal8Bit(request.Display), kNoScreenHint);
    if (wayland && !WaylandReachable())
        return QStringLiteral("cannot reach the Wayland compositor at %1").arg(QString::fromLocal8Bit(WaylandSocket()));
    return {};
}

} // namespace

TDisplayCheck PrepareDisplay(int argc, const char *const *argv)
{
    TRequest request = ReadRequest(argc, argv);
    if (!request.PlatformAsked && request.Display.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        request.Platforms = QStringLiteral("wayland");
        qputenv("QT_QPA_PLATFORM", "wayland");
    }
    // The toolkit tries the platforms in turn and takes the first that starts; so does this check.
    const QStringList dirs = PluginDirs(request);
    QString firstReason;
    for (const QString &platform : request.Platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString reason = CannotStart(platform, request, dirs);
        if (reason.isEmpty())
            return {{}, request.Platforms};
        if (firstReason.isEmpty())
            firstReason = reason;
    }
    return {firstReason, request.Platforms};
}
