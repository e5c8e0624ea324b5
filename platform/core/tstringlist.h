// SPDX-License-Identifier: MIT
#pragma once

#include <core/textstore.h>

#include <QString>

#include <limits>
#include <new>

/// An ordered list of text lines, indexed from 0, unsorted and accepting duplicates, kept in the
/// order appended. The lines are held compactly in a TTextStore.
class TStringList
{
public:
    /// Removes every line.
    void Clear() { FLines.Clear(); }

    /// Appends the first `length` code units of `text` as a line at the end, where TTextStore::kPadded code
    /// units can be read from `text`. Throws EOutOfMemory, leaving the list as it was, when memory runs
    /// out.
    void AddPadded(const char16_t *text, qsizetype length)
    {
        Add([&] { FLines.AppendPadded(text, length); });
    }

    /// Appends the first `length` Latin-1 characters of `text` as a line, like AddPadded, where
    /// TTextStore::kPadded bytes can be read from `text` (see TTextStore::AppendLatin1Padded).
    void AddLatin1Padded(const char *text, qsizetype length)
    {
        Add([&] { FLines.AppendLatin1Padded(text, length); });
    }

    /// Makes room for `count` more lines of `units` Latin-1 characters in all, when it can in one piece; see
    /// TTextStore::Reserve.
    void Reserve(qsizetype count, qsizetype units) noexcept { FLines.Reserve(count, units); }

    int Count() const { return int(FLines.Count()); }

    /// The line at `index`. Throws EListError unless 0 <= index < Count().
    QString Strings(int index) const;

    /// The lines themselves, for copying them in bulk or measuring them.
    const TTextStore &Lines() const { return FLines; }

private:
    template <class Append>
    void Add(Append &&append)
    {
        if (FLines.Count() == std::numeric_limits<int>::max()) [[unlikely]]
            ThrowOutOfMemory();
        try {
            append();
        } catch (const std::bad_alloc &) {
            ThrowOutOfMemory();
        }
    }
    [[noreturn]] static void ThrowOutOfMemory();

    TTextStore FLines;
};
