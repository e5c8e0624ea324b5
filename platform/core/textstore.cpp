// SPDX-License-Identifier: MIT
#include <core/textstore.h>

#include <core/memoryfaults.h>
#include <core/pagehelpers.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr qsizetype kMaxEnd = qsizetype(std::numeric_limits<quint32>::max());
// Lines appended into reserved memory tell the helpers how far they have come every this many code units.
constexpr qsizetype kPaceEvery = qsizetype(256) << 10;
} // namespace

void TTextStore::UpdateFastLimits()
{
    FFastTextUntil = std::min({FText.Capacity(), kMaxEnd, FNextPace}) - kPadded;
    FFastLinesUntil = FEnds.Capacity();
}

void TTextStore::Append(QStringView line)
{
    if (FText.Size() + kPadded >= FNextPace) {
        FNextPace = FText.Size() + kPaceEvery;
        PageHelpers::Pace(FText.Data(), size_t(FText.Size()) * sizeof(char16_t));
        PageHelpers::Pace(FEnds.Data(), size_t(FEnds.Size()) * sizeof(quint32));
    }
    const qsizetype end = FText.Size() + line.size();
    if (end > kMaxEnd)
        throw std::bad_alloc();
    // Both reservations come first, so that a failure leaves no half-stored line.
    if (FEnds.Size() == FEnds.Capacity())
        ObtainLines(Count() + 1, FEnds.GrownCapacity(1));
    if (!line.isEmpty()) {
        // Room for a padded copy too, so that the next short lines take AppendPadded's short way.
        FText.Reserve(line.size() + kPadded);
        std::memcpy(FText.End(), line.utf16(), size_t(line.size()) * sizeof(char16_t));
        FText.Commit(line.size());
    }
    FEnds.Append(quint32(end));
    UpdateFastLimits();
}

void TTextStore::Reserve(qsizetype lines, qsizetype units) noexcept
{
    // Room for AppendPadded's padded copy of the last line, too.
    units += kPadded;
    // All the room at once, or none: otherwise the buffers grow as the lines come, each step smaller.
    if (LineRoom(Count() + 1, Count() + lines) >= Count() + lines) {
        try {
            FEnds.ReserveExact(lines);
            FText.ReserveExact(units);
        } catch (const std::bad_alloc &) {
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
            FText.AssignExact(source.FText.Data(), source.FEnds[count - 1]);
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
    return qsizetype(FText.Bytes() + FEnds.Bytes());
}
