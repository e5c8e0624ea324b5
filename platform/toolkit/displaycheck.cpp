// SPDX-License-Identifier: MIT
#include <toolkit/displaycheck.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// What the command line and the environment ask of the window system, and where each came from, so that
// a refusal names what the user gave.
struct TRequest
{
    QString Platforms; // the platforms to try, separated by ';', each perhaps with ':options'
    QString PlatformSource; // "-platform" or "QT_QPA_PLATFORM"; empty for the toolkit's default
    QByteArray Display; // the X display: -display, else DISPLAY, as the toolkit takes an empty -display
    QString DisplaySource; // "-display" or "DISPLAY"
    bool EmptyDisplayArgument = false; // -display was given, with an empty name
    QString PluginDir; // -platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH
    QString Program; // how the program was started (argv[0]), for the hint of running without a screen
};

// "NAME is not set" or "NAME is empty": why an environment variable names nothing.
QString Unset(const char *name)
{
    return QStringLiteral("%1 is %2").arg(QLatin1String(name), qEnvironmentVariableIsSet(name) ? u"empty" : u"not set");
}

// `text` as a shell word, quoted where it needs to be.
QString ShellWord(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:=-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    return u'\'' + quoted.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString NoScreenHint(const TRequest &request)
{
    return QStringLiteral("to run without a screen, use: xvfb-run -a %1").arg(ShellWord(request.Program));
}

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
        request.PlatformSource = QStringLiteral("QT_QPA_PLATFORM");
    }
    if (const auto platform = ArgumentValue(argc, argv, "platform")) {
        request.Platforms = QString::fromLocal8Bit(*platform);
        request.PlatformSource = QStringLiteral("-platform");
    }
    // The toolkit takes an empty -display as none given, and goes to DISPLAY.
    const std::optional<QByteArray> display = ArgumentValue(argc, argv, "display");
    request.EmptyDisplayArgument = display && display->isEmpty();
    request.Display = display && !display->isEmpty() ? *display : qgetenv("DISPLAY");
    request.DisplaySource = display && !display->isEmpty() ? QStringLiteral("-display") : QStringLiteral("DISPLAY");
    request.PluginDir = QString::fromLocal8Bit(
        ArgumentValue(argc, argv, "platformpluginpath").value_or(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH")));
    request.Program = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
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

// Why the compositor cannot be reached, or an empty text when it can: its socket is found as the Wayland
// client library finds it, from WAYLAND_DISPLAY (by default wayland-0) in XDG_RUNTIME_DIR.
QString WaylandUnreachable()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {}; // a connection handed down by whoever started us
    const bool named = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray name = named ? qgetenv("WAYLAND_DISPLAY") : QByteArray("wayland-0");
    const QString given = named ? QStringLiteral("WAYLAND_DISPLAY=%1").arg(QString::fromLocal8Bit(name))
                                : QStringLiteral("wayland-0, as %1").arg(Unset("WAYLAND_DISPLAY"));
    QByteArray path = name;
    if (!name.startsWith('/')) {
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return QStringLiteral("cannot reach the Wayland compositor (%1): XDG_RUNTIME_DIR, the folder of its "
                                  "socket, is %2")
                .arg(given, qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? u"empty" : u"not set");
        path = qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    }
    const QString where =
        QStringLiteral("cannot reach the Wayland compositor at %1 (%2)").arg(QString::fromLocal8Bit(path), given);
    sockaddr_un address{};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return where + QStringLiteral(": the path is too long for a socket");
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool reached = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const int error = errno;
    if (fd >= 0)
        close(fd);
    return reached ? QString() : where + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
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
        return QStringLiteral("no Qt platform plugin named %1 (asked for by %2) is installed; installed are: %3")
            .arg(name, request.PlatformSource, installed.join(QStringLiteral(", ")));
    }
    if (x && request.Display.isEmpty()) {
        const QString why = request.EmptyDisplayArgument
                                ? QStringLiteral("-display was given an empty name, and %1").arg(Unset("DISPLAY"))
                                : Unset("DISPLAY");
        return QStringLiteral("no display to open the window on (%1); %2").arg(why, NoScreenHint(request));
    }
    // A display that is named but cannot be reached, as in a shell whose X server has gone.
    if (x && !XReachable(request.Display))
        return QStringLiteral("cannot open the display %1 (named by %2); %3")
            .arg(QString::fromLocal8Bit(request.Display), request.DisplaySource, NoScreenHint(request));
    if (wayland)
        return WaylandUnreachable();
    return {};
}

} // namespace

TDisplayCheck PrepareDisplay(int argc, const char *const *argv)
{
    TRequest request = ReadRequest(argc, argv);
    if (request.PlatformSource.isEmpty() && request.Display.isEmpty()
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        request.Platforms = QStringLiteral("wayland");
        qputenv("QT_QPA_PLATFORM", "wayland");
    }
    // The toolkit tries the platforms in turn and takes the first that starts; so does this check.
    const QStringList dirs = PluginDirs(request);
    const QStringList platforms = request.Platforms.split(u';', Qt::SkipEmptyParts);
    if (platforms.isEmpty()) // the toolkit would abort, having nothing to try
        return {QStringLiteral("%1 names no Qt platform plugin; installed are: %2")
                    .arg(request.PlatformSource == u"-platform"
                             ? QStringLiteral("-platform \"%1\"").arg(request.Platforms)
                             : QStringLiteral("QT_QPA_PLATFORM=\"%1\"").arg(request.Platforms),
                         InstalledPlatforms(dirs).join(QStringLiteral(", "))),
                request.Platforms};
    QString firstReason;
    for (const QString &platform : platforms) {
        const QString reason = CannotStart(platform, request, dirs);
        if (reason.isEmpty())
            return {{}, request.Platforms};
        if (firstReason.isEmpty())
            firstReason = reason;
    }
    return {firstReason, request.Platforms};
}
