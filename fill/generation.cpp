#include "generation.h"

#include <core/eventpump.h>
#include <core/format.h>
#include <core/tstringlist.h>

#include <QVarLengthArray>

bool GenerateLines(TStringList &lines, const std::function<int()> &readN, IEventPump &pump,
                   const std::function<bool()> &mayGoOn)
{
    static const TIntFormat format(LineFormat);
    QVarLengthArray<char16_t, 64> line(format.MaxLength());

    lines.Clear();
    const int n = readN();
    for (int i = 0; i <= n; ++i) {
        lines.Add(QStringView(line.data(), format.Write(i, line.data())));
        pump.ProcessMessages();
        if (!mayGoOn())
            return false;
        if (i == n) // the largest int has no successor to stop the loop at
            break;
    }
    return true;
}
