// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <functional>

class TEventPump;
class TStringList;

/// The text of data line i: four spaces, then i in at least six digits padded with zeros.
inline constexpr QStringView LineFormat = u"    %.6d";

/// Regenerates the data lines: empties `lines`, then appends line i for i = 0, 1, ..., n, giving the pump
/// its turn after every line, the last one included (TEventPump::Pump). After each turn that reached
/// ProcessMessages it asks `mayGoOn`; once that says no, it stops at once without touching `lines` again,
/// since the events may have released it. Returns whether it ran to the end. Throws EOutOfMemory when a
/// line cannot be stored; the lines stored until then stay.
bool GenerateLines(TStringList &lines, int n, TEventPump &pump, const std::function<bool()> &mayGoOn);
