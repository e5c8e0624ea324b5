// SPDX-License-Identifier: MIT
#pragma once

#include <span>

/// One of the toolkit's own command-line options, which Qt takes out of the command line when it
/// starts: those of its GUI and widget layers and of its X platform.
struct TToolkitOption
{
    const char *Name; // without its dash
    const char *ValueName; // null for a switch
    const char *Description;
    bool LeftInArgv = false; // accepted, but left in the command line by the toolkit when it starts
};

/// The toolkit's options, each with its value if it takes one, so that the program's own reading of the
/// command line skips them and tells when one lacks its value.
std::span<const TToolkitOption> ToolkitOptions();
