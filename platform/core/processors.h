// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

/// The processors that this process may really use at once: those its affinity mask allows, fewer when
/// its control group's CPU quota (cgroup v2 cpu.max, the tightest along the path to the root) allows
/// less time than that. At least 1.
unsigned UsableProcessors();

/// The processors that a cpu.max text ("max 100000", "150000 100000") allows, rounded up: 0 for no
/// limit, or for text that is not a quota.
unsigned ProcessorsOfCpuMax(std::string_view text);
