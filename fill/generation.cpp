#include "generation.h"

#include <core/eventpump.h>
#include <core/format.h>
#include <core/tstringlist.h>

#include <QVarLengthArray>

bool GenerateLines(TStringList &lines, int n, IEventPump &pump, const std::function<bool()> &mayGoOn)
{
    static const TIntFormat format(LineFormat);
    QVarLengthArray<char16_t, 64> line(format.MaxLength());

    lines.Clear();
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
