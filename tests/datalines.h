// SPDX-License-Identifier: MIT
#pragma once

#include <core/textstore.h>
#include <core/tstringlist.h>

#include <QString>
#include <QStringView>

#include <algorithm>

/// Appends `line` to a data list the way the generation appends its lines, through AddPadded, from a
/// copy padded so that the code units it reads past a short line's end are there to read.
inline void AddLine(TStringList &list, QStringView line)
{
    QString padded = line.toString();
    padded.resize(std::max(line.size(), TTextStore::kPadded), u'#');
    list.AddPadded(reinterpret_cast<const char16_t *>(padded.utf16()), line.size());
}
