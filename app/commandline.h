// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

#include <optional>

/// Reads the program's own command line once the toolkit has taken its arguments (-display, -platform,
/// -style, ...) out of it: --help and --version, and nothing else. Prints what they ask for on stdout, or,
/// for anything else, one line of usage on stderr. Returns the exit code when the program is to end here:
/// 0 after --help or --version, 2 after a usage message; nothing when it is to run.
std::optional<int> HandleCommandLine(const QStringList &arguments);

/// Whether the command line, with nothing of the toolkit's in it, asks for --help or --version only, which
/// need no window.
bool AsksForHelpOrVersion(const QStringList &arguments);
