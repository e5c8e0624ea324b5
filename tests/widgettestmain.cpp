// SPDX-License-Identifier: MIT
#include <widgets/tapplication.h>

#include <gtest/gtest.h>

// Widget tests share one application object, on the offscreen platform unless another is asked for.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    application.Initialize();
    return RUN_ALL_TESTS();
}
