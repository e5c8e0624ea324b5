// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// Widget tests share one application object, on the offscreen platform unless another is asked for.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A runtime folder of the test's own where none is given, as when run by hand from a shell without a
    // desktop session: the toolkit warns without one, which QT_FATAL_WARNINGS makes fatal.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    TApplication application(argc, argv);
    if (const QString reason = application.Initialize(); !reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    return RUN_ALL_TESTS();
}
