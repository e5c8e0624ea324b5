#include <core/textstore.h>

#include <algorithm>
#include <cstring>

void TTextStore::Append(QStringView line)
{
    const qsizetype end = FText.Size() + line.size();
    if (Count() >= FLineLimit || end > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
    FEnds.Reserve(1); // both reservations come first, so that a failure leaves no half-stored line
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
    const qsizetype count = std::min(source.Count(), FLineLimit);
    Clear();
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

void TTextStore::Clear()
{
    FText.Release();
    FEnds.Release();
}

qsizetype TTextStore::AllocatedBytes() const
{
    return FText.Capacity() * qsizetype(sizeof(char16_t)) + FEnds.Capacity() * qsizetype(sizeof(quint32));
}
