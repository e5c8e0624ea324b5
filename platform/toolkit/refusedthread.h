// SPDX-License-Identifier: MIT
#pragma once

/// From now on, a thread that the toolkit asks for and the system refuses ends the program at
/// once, with exit code 1 and one line on standard error saying why. The toolkit only warns then, and
/// waits for good on what the thread was to do: its X event reader and its D-Bus thread before the
/// window ever shows, its pool's thread when the program ends. The threads were counted before the
/// toolkit started (StartableThreads), but another process of the same user may take that room first.
void EndOnRefusedToolkitThread();
