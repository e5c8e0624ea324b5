// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <gtest/gtest.h>

#include <cstdio>

// Widget tests share one application object, on the offscreen platform unless another is asked for.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    if (const QString reason = application.Initialize(); !reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    return RUN_ALL_TESTS();
}
