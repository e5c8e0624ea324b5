// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

/// Sounds the alert for refused input, or calls BeepForTests instead when that is set.
void Beep();

/// Called instead of the alert when set: tests count the alerts with it.
extern std::function<void()> BeepForTests;
