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

void Add(TStringList &lines, const TIntCounter &line)
{
    lines.AddPadded(line.Text(), line.Length());
}

void Add(TStringList &lines, const TLatin1IntCounter &line)
{
    lines.AddLatin1Padded(line.Text(), line.Length());
}

// Each line is the one before with its digits counted up in place.
template <class Counter>
bool Generate(TStringList &lines, const TIntFormat &format, int n, TEventPump &pump,
              const std::function<bool()> &mayGoOn)
{
    Counter line(format, 0);
    pump.Restart();
    for (;;) {
        Add(lines, line);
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
} // namespace

bool GenerateLines(TStringList &lines, int n, TEventPump &pump, const std::function<bool()> &mayGoOn)
{
    const TIntFormat &format = LineFormatter();

    lines.Clear();
    if (n < 0)
        return true;
    lines.Reserve(n + 1, format.TotalLength(0, n));
    // A byte a character while the lines fit Latin-1, as these do.
    return format.IsLatin1() ? Generate<TLatin1IntCounter>(lines, format, n, pump, mayGoOn)
                             : Generate<TIntCounter>(lines, format, n, pump, mayGoOn);
}
