// SPDX-License-Identifier: MIT
#pragma once

#include <core/podbuffer.h>

#include <QAnyStringView>
#include <QLatin1String>
#include <QStringView>

#include <cstring>
#include <limits>

/// Text lines kept in one contiguous byte buffer, with the end offset of each line in a second one. A
/// line whose characters all fit Latin-1 takes a byte a character; one that needs more takes its UTF-16,
/// two bytes a code unit, begun at an even offset, and its end offset says so in its top bit. About a
/// byte a character and four a line, then, with no allocation per line.
class TTextStore
{
public:
    /// The padded appends read this many characters (bytes, or code units) from their text, whatever
    /// the line's length.
    static constexpr qsizetype kPadded = 16;

    qsizetype Count() const { return FEnds.Size(); }

    /// The line at `index`, 0 <= index < Count(): Latin-1 or UTF-16, as it was stored; valid until the
    /// store next changes.
    QAnyStringView Line(qsizetype index) const
    {
        const quint32 end = FEnds[index];
        const qsizetype begin = index == 0 ? 0 : FEnds[index - 1] & kOffsetMask;
        if (!(end & kWide)) [[likely]]
            return QLatin1String(FText.Data() + begin, qsizetype(end) - begin);
        const qsizetype wideBegin = (begin + 1) & ~qsizetype(1);
        return QStringView(reinterpret_cast<const char16_t *>(FText.Data() + wideBegin),
                           (qsizetype(end & kOffsetMask) - wideBegin) / 2);
    }

    /// Appends a line. Throws std::bad_alloc, leaving the store as it was, when memory runs out.
    void Append(QStringView line);

    /// Appends the first `length` code units of `text` as a line, like Append, where kPadded code units
    /// can be read from `text`.
    void AppendPadded(const char16_t *text, qsizetype length) { Append(QStringView(text, length)); }

    /// Appends the first `length` Latin-1 characters of `text` as a line, like Append, where kPadded
    /// bytes can be read from `text`: a short line then goes in with one fixed-size copy and two
    /// comparisons.
    void AppendLatin1Padded(const char *text, qsizetype length)
    {
        if (length <= kPadded && FText.Size() <= FFastTextUntil && Count() < FFastLinesUntil) [[likely]] {
            std::memcpy(FText.End(), text, kPadded);
            FText.Commit(length);
            *FEnds.End() = quint32(FText.Size());
            FEnds.Commit(1);
        } else {
            AppendLatin1(text, length);
        }
    }

    /// Makes room for `lines` more lines of `units` Latin-1 characters in all, to be appended from now
    /// on: each buffer in one piece of exactly the memory it needs, made from the blocks kept from the
    /// last fill where it can (see PodMemory::Free), its pages mapped in by helper threads ahead of the
    /// lines. When that much cannot be had at once, or wider lines come, the store grows as they come.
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
    // An end offset's top bit marks a line held as UTF-16; the rest is the offset, in bytes.
    static constexpr quint32 kWide = quint32(1) << 31;
    static constexpr quint32 kOffsetMask = kWide - 1;

    void AppendLatin1(const char *text, qsizetype length);
    /// Room for a line of `bytes` more bytes and its end, reserved both before either is written, so that
    /// a failure leaves no half-stored line; tells the page helpers how far the lines have come.
    /// Throws std::bad_alloc when memory runs out.
    void MakeRoom(qsizetype bytes);
    void CommitLine(quint32 flags);

    // Every way of obtaining memory for lines goes through these two, which ask the installed
    // IMemoryFaults, so that tests can make memory run out after an exact number of lines.

    /// Grows the line ends to room for at least `needed` lines, `wanted` when it may.
    /// Throws std::bad_alloc when memory runs out.
    void ObtainLines(qsizetype needed, qsizetype wanted);
    /// The room for lines that the store may obtain: `wanted`, or less when memory is made to run out.
    qsizetype LineRoom(qsizetype needed, qsizetype wanted) const;

    // Where AppendLatin1Padded may take its short way: while a padded copy fits, and ends fit 31 bits.
    void UpdateFastLimits();
    /// Assign's way when it can: shares `source`'s buffers. Returns false, leaving the store empty, when
    /// it cannot.
    bool Share(const TTextStore &source) noexcept;

    TPodBuffer<char> FText;
    TPodBuffer<quint32> FEnds;
    // Where the next line tells the helpers mapping in reserved pages how far the lines have come.
    qsizetype FNextPace = std::numeric_limits<qsizetype>::max();
    qsizetype FFastTextUntil = -1;
    qsizetype FFastLinesUntil = 0;
};
