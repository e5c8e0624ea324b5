// SPDX-License-Identifier: MIT
#include <core/textstore.h>

#include <core/memoryfaults.h>
#include <core/pagehelpers.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr qsizetype kMaxEnd = qsizetype(std::numeric_limits<qint32>::max());
// Lines appended into reserved memory tell the helpers how far they have come every this many bytes.
constexpr qsizetype kPaceEvery = qsizetype(512) << 10;

bool FitsLatin1(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x100; });
}
} // namespace

void TTextStore::UpdateFastLimits()
{
    FFastTextUntil = std::min({FText.Capacity(), kMaxEnd, FNextPace}) - kPadded;
    FFastLinesUntil = FEnds.Capacity();
}

void TTextStore::MakeRoom(qsizetype bytes)
{
    if (FText.Size() + kPadded >= FNextPace) {
        FNextPace = FText.Size() + kPaceEvery;
        PageHelpers::Pace(FText.Data(), size_t(FText.Size()));
        PageHelpers::Pace(FEnds.Data(), size_t(FEnds.Size()) * sizeof(quint32));
    }
    if (FText.Size() + bytes > kMaxEnd)
        throw std::bad_alloc();
    if (FEnds.Size() == FEnds.Capacity())
        ObtainLines(Count() + 1, FEnds.GrownCapacity(1));
    // Room for a padded copy too, so that the next short lines take AppendLatin1Padded's short way.
    if (bytes > 0)
        FText.Reserve(bytes + kPadded);
}

void TTextStore::CommitLine(quint32 flags)
{
    FEnds.Append(quint32(FText.Size()) | flags);
    UpdateFastLimits();
}

void TTextStore::AppendLatin1(const char *text, qsizetype length)
{
    MakeRoom(length);
    if (length > 0)
        std::memcpy(FText.End(), text, size_t(length));
    FText.Commit(length);
    CommitLine(0);
}

void TTextStore::Append(QStringView line)
{
    if (FitsLatin1(line)) {
        MakeRoom(line.size());
        char *out = FText.End();
        for (const QChar c : line)
            *out++ = char(c.unicode());
        FText.Commit(line.size());
        CommitLine(0);
        return;
    }
    // UTF-16 begins at an even offset, so that it can be read in place.
    const qsizetype padding = FText.Size() & 1;
    MakeRoom(padding + line.size() * qsizetype(sizeof(char16_t)));
    if (padding)
        *FText.Reserve(1) = 0;
    FText.Commit(padding);
    std::memcpy(FText.End(), line.utf16(), size_t(line.size()) * sizeof(char16_t));
    FText.Commit(line.size() * qsizetype(sizeof(char16_t)));
    CommitLine(kWide);
}

void TTextStore::Reserve(qsizetype lines, qsizetype units) noexcept
{
    // Room for AppendLatin1Padded's padded copy of the last line, too.
    units += kPadded;
    // All the room at once, or none: otherwise the buffers grow as the lines come, each step smaller.
    if (LineRoom(Count() + 1, Count() + lines) >= Count() + lines) {
        try {
            FEnds.ReserveExact(lines);
            FText.ReserveExact(units);
        } catch (const std::bad_alloc &) {
            // not all at once, then: the buffers grow as the lines come, and run out where they must
        }
    }
    // What this store did not take of the blocks kept from the last fill, no other will soon.
    PodMemory::GiveBackKept();
    FNextPace = FText.Size() + kPaceEvery;
    PageHelpers::Prefault(FText.MappedData(), FText.Bytes(), FEnds.MappedData(), FEnds.Bytes());
    UpdateFastLimits();
}

void TTextStore::Assign(const TTextStore &source)
{
    if (&source == this)
        return;
    // Memory reserved for exactly these lines is kept and copied into; any other is given back.
    const qsizetype count = std::min(source.Count(), LineRoom(source.Count(), source.Count()));
    if (count == source.Count() && Share(source))
        return;
    if (count == 0) {
        Clear();
    } else {
        try {
            FText.AssignExact(source.FText.Data(), source.FEnds[count - 1] & kOffsetMask);
            FEnds.AssignExact(source.FEnds.Data(), count);
        } catch (const std::bad_alloc &) {
            Clear();
            throw;
        }
    }
    UpdateFastLimits();
    if (count < source.Count())
        throw std::bad_alloc();
}

bool TTextStore::Share(const TTextStore &source) noexcept
{
    // A copy holds no more than the lines need, so only buffers that do the same are shared, such as
    // those reserved for exactly the lines made, with the room for a padded copy of the last.
    if (!source.FText.Snug(kPadded) || !source.FEnds.Snug())
        return false;
    Clear();
    if (!FText.Share(source.FText) || !FEnds.Share(source.FEnds)) {
        Clear();
        return false;
    }
    UpdateFastLimits();
    return true;
}

void TTextStore::ObtainLines(qsizetype needed, qsizetype wanted)
{
    const qsizetype room = LineRoom(needed, wanted);
    if (room < needed)
        throw std::bad_alloc();
    FEnds.Reallocate(room);
}

qsizetype TTextStore::LineRoom(qsizetype needed, qsizetype wanted) const
{
    IMemoryFaults *const faults = IMemoryFaults::Installed();
    return faults ? std::min(wanted, faults->LineRoom(*this, needed, wanted)) : wanted;
}

void TTextStore::Clear()
{
    FText.Release();
    FEnds.Release();
    FNextPace = std::numeric_limits<qsizetype>::max();
    UpdateFastLimits();
}

qsizetype TTextStore::AllocatedBytes() const
{
    return qsizetype(FText.Bytes()) + qsizetype(FEnds.Bytes());
}
