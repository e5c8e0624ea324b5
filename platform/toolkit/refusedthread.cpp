// SPDX-License-Identifier: MIT
#include <toolkit/refusedthread.h>

#include <QString>
#include <QtGlobal>

#include <cstdio>

#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// What QThread::start reports, as a critical message, when it could not start a thread; the system's
// reason follows in brackets: "(Resource temporarily unavailable)".
constexpr QLatin1StringView kRefused("QThread::start: Thread creation error");

void EndOnRefusal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && message.startsWith(kRefused)) {
        // The thread that asked may hold the toolkit's locks, and nothing of the program has to be kept:
        // it ends here, without running anything more of the toolkit.
        QString reason = message.mid(kRefused.size()).trimmed();
        if (reason.startsWith(u'(') && reason.endsWith(u')'))
            reason = reason.mid(1, reason.size() - 2);
        std::fprintf(stderr,
                     "listfill: cannot start a thread that Qt needs, as the system refused it: %s (see the limit "
                     "on processes, ulimit -u)\n",
                     reason.toLocal8Bit().constData());
        std::fflush(stderr);
        _exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

void EndOnRefusedToolkitThread()
{
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(&EndOnRefusal);
}
