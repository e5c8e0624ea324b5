#include <core/textstore.h>

#include <core/memoryfaults.h>

#include <algorithm>
#include <cstring>
#include <limits>

void TTextStore::Append(QStringView line)
{
    const qsizetype end = FText.Size() + line.size();
    if (end > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
    // Both reservations come first, so that a failure leaves no half-stored line.
    if (FEnds.Size() == FEnds.Capacity())
        ObtainLines(Count() + 1, FEnds.GrownCapacity(1));
    if (!line.isEmpty()) {
        std::memcpy(FText.Reserve(line.size()), line.utf16(), size_t(line.size()) * sizeof(char16_t));
        FText.Commit(line.size());
    }
    FEnds.Append(quint32(end));
}

void TTextStore::Assign(const TTextStore &source)
{
    if (&source == this)
        return;
    Clear();
    const qsizetype count = std::min(source.Count(), LineRoom(source.Count(), source.Count()));
    if (count > 0) {
        try {
            FText.AssignExact(source.FText.Data(), source.FEnds[count - 1]);
            FEnds.AssignExact(source.FEnds.Data(), count);
        } catch (const std::bad_alloc &) {
            Clear();
            throw;
        }
    }
    if (count < source.Count())
        throw std::bad_alloc();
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
}

qsizetype TTextStore::AllocatedBytes() const
{
    return FText.Capacity() * qsizetype(sizeof(char16_t)) + FEnds.Capacity() * qsizetype(sizeof(quint32));
}
