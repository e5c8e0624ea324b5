// SPDX-License-Identifier: MIT
#pragma once

#include <core/textstore.h>
#include <core/tstringlist.h>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>

/// Appends `line` to a data list the way the generation appends its lines, through AddLatin1Padded where
/// every character fits Latin-1 and AddPadded otherwise, from a copy padded so that the characters read
/// past a short line's end are there to read.
inline void AddLine(TStringList &list, QStringView line)
{
    const qsizetype room = std::max(line.size(), TTextStore::kPadded);
    if (std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x100; })) {
        QByteArray padded = line.toString().toLatin1();
        padded.resize(room, '#');
        list.AddLatin1Padded(padded.constData(), line.size());
        return;
    }
    QString padded = line.toString();
    padded.resize(room, u'#');
    list.AddPadded(reinterpret_cast<const char16_t *>(padded.utf16()), line.size());
}
