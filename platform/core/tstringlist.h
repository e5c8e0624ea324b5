#pragma once

#include <core/textstore.h>

#include <QString>
#include <QStringView>

/// An ordered list of text lines, indexed from 0, unsorted and accepting duplicates, kept in the
/// order appended. The lines are held compactly in a TTextStore.
class TStringList
{
public:
    /// Removes every line.
    void Clear() { FLines.Clear(); }

    /// Appends a line at the end. Throws EOutOfMemory, leaving the list as it was, when memory runs out.
    void Add(QStringView line);

    int Count() const { return int(FLines.Count()); }

    /// The line at `index`. Throws EListError unless 0 <= index < Count().
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }

    /// The lines themselves, for copying them in bulk or measuring them.
    const TTextStore &Lines() const { return FLines; }
    TTextStore &Lines() { return FLines; }

private:
    TTextStore FLines;
};
