// SPDX-License-Identifier: MIT
#pragma once

#include <core/podbuffer.h>

#include <QStringView>

#include <cstring>
#include <limits>

/// Text lines kept as UTF-16 in one contiguous buffer, with the end offset of each line in a second one:
/// about two bytes a character and four a line, with no allocation per line.
class TTextStore
{
public:
    /// AppendPadded reads this many code units from its text, whatever the line's length.
    static constexpr qsizetype kPadded = 16;

    qsizetype Count() const { return FEnds.Size(); }

    /// The line at `index`, 0 <= index < Count(); valid until the store next changes.
    QStringView Line(qsizetype index) const
    {
        const qsizetype begin = index == 0 ? 0 : FEnds[index - 1];
        return QStringView(FText.Data() + begin, FEnds[index] - begin);
    }

    /// Appends a line. Throws std::bad_alloc, leaving the store as it was, when memory runs out.
    void Append(QStringView line);

    /// Appends the first `length` code units of `text` as a line, like Append, where kPadded code units
    /// can be read from `text`: a short line then goes in with one fixed-size copy and two comparisons.
    void AppendPadded(const char16_t *text, qsizetype length)
    {
        if (length <= kPadded && FText.Size() <= FFastTextUntil && Count() < FFastLinesUntil) [[likely]] {
            std::memcpy(FText.End(), text, kPadded * sizeof(char16_t));
            FText.Commit(length);
            *FEnds.End() = quint32(FText.Size());
            FEnds.Commit(1);
        } else {
            Append(QStringView(text, length));
        }
    }

    /// Makes room for `lines` more lines of `units` code units in all, to be appended from now on: each
    /// buffer in one piece of exactly the memory it needs, made from the blocks kept from the last fill
    /// where it can (see PodMemory::Free), its pages mapped in by helper threads ahead of the lines. When
    /// that much cannot be had at once, the store grows as the lines come instead.
    void Reserve(qsizetype lines, qsizetype units) noexcept;

    /// Replaces the lines with `source`'s. When `source`'s buffers hold no more than its lines need, as
    /// after Reserve for exactly them, the two stores share them, which copies nothing: the lines shared
    /// never change, since a store that is to change them, or to append where it has no room, first moves
    /// its lines to buffers of its own. Otherwise they are copied, in exactly the memory they need.
    /// Throws std::bad_alloc when memory runs out; the lines copied until then stay.
    void Assign(const TTextStore &source);

    /// Removes every line and gives the memory back.
    void Clear();

    /// The memory that the store holds, in bytes.
    qsizetype AllocatedBytes() const;

private:
    // Every way of obtaining memory for lines goes through these two, which ask the installed
    // IMemoryFaults, so that tests can make memory run out after an exact number of lines.

    /// Grows the line ends to room for at least `needed` lines, `wanted` when it may.
    /// Throws std::bad_alloc when memory runs out.
    void ObtainLines(qsizetype needed, qsizetype wanted);
    /// The room for lines that the store may obtain: `wanted`, or less when memory is made to run out.
    qsizetype LineRoom(qsizetype needed, qsizetype wanted) const;

    // Where AppendPadded may take its short way: while a padded copy fits, and line ends fit 32 bits.
    void UpdateFastLimits();
    /// Assign's way when it can: shares `source`'s buffers. Returns false, leaving the store empty, when
    /// it cannot.
    bool Share(const TTextStore &source) noexcept;

    TPodBuffer<char16_t> FText;
    TPodBuffer<quint32> FEnds;
    // Where the next line tells the helpers mapping in reserved pages how far the lines have come.
    qsizetype FNextPace = std::numeric_limits<qsizetype>::max();
    qsizetype FFastTextUntil = -1;
    qsizetype FFastLinesUntil = 0;
};
