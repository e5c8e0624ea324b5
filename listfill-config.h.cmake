// SPDX-License-Identifier: MIT
// What the top-level CMakeLists.txt sets once for the whole project; the build writes listfill-config.h from it.
#pragma once

#define LISTFILL_NAME "@PROJECT_NAME@" // the command, and the name that its messages start with
#define LISTFILL_VERSION "@PROJECT_VERSION@"
#define LISTFILL_APP_ID "@LISTFILL_APP_ID@"
