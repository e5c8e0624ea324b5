// SPDX-License-Identifier: MIT
#include <fill/generation.h>

#include <core/eventpump.h>
#include <core/format.h>
#include <core/tstringlist.h>

namespace {
const TIntFormat &LineFormatter()
{
    static const TIntFormat format(LineFormat);
    return format;
}
} // namespace

bool GenerateLines(TStringList &lines, int n, IEventPump &pump, const std::function<bool()> &mayGoOn)
{
    const TIntFormat &format = LineFormatter();

    lines.Clear();
    if (n < 0)
        return true;
    lines.Reserve(n + 1, format.TotalLength(0, n));
    // Each line is the one before with its digits counted up in place.
    TIntCounter line(format, 0);
    pump.Restart();
    for (;;) {
        lines.AddPadded(line.Text(), line.Length());
        // The stop test is needed only where the pump has run events, which may have started a newer
        // fill or released the list.
        if (pump.Pump() && !mayGoOn())
            return false;
        if (line.Value() == n) // the largest int has no successor to stop the loop at
            break;
        line.Next();
    }
    return true;
}
