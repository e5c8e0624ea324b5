// SPDX-License-Identifier: MIT
#pragma once

#include <core/podmemory.h>

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

/// A growable array of trivially copyable values that grows in steps of a sixteenth, so that little
/// memory sits unused; growing a large array remaps its pages and copies nothing. Arrays can share one
/// block (Share): the values shared then never change, and an array that is to change them, or to grow
/// past its room, first moves to a block of its own.
template <class T>
class TPodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodBuffer() = default;
    TPodBuffer(const TPodBuffer &) = delete;
    TPodBuffer &operator=(const TPodBuffer &) = delete;
    ~TPodBuffer() { Release(); }

    qsizetype Size() const { return FSize; }
    qsizetype Capacity() const { return FCapacity; }
    const T *Data() const { return FData; }
    /// The values' memory when it is mapped pages of its own, which the page helpers may map in ahead
    /// (PageHelpers::Prefault); null when the heap serves it.
    T *MappedData() const { return Bytes() >= PodMemory::kMappedFrom && !FShares ? FData : nullptr; }
    /// Whether the array holds room for no more than `spare` values beyond what the rounding of its
    /// values to pages leaves unused.
    bool Snug(qsizetype spare = 0) const { return FCapacity - FSize < kMinCapacity + spare; }
    /// The bytes that the array holds: all of a block that it shares.
    size_t Bytes() const { return FShares ? FShares->Bytes : size_t(FCapacity) * sizeof(T); }
    const T &operator[](qsizetype i) const { return FData[i]; }

    /// Makes room for `extra` more values and returns where they go; Commit() then counts them in.
    /// Throws std::bad_alloc when memory runs out, leaving the contents as they were.
    T *Reserve(qsizetype extra)
    {
        if (extra > FCapacity - FSize)
            Reallocate(GrownCapacity(extra));
        return FData + FSize;
    }
    /// Like Reserve, but in exactly the memory that `extra` more values need (as it is rounded to whole
    /// pages or heap blocks), for an array whose final size is known.
    T *ReserveExact(qsizetype extra)
    {
        if (extra > FCapacity - FSize)
            Reallocate(FSize + extra);
        return FData + FSize;
    }
    void Commit(qsizetype count) { FSize += count; }

    /// Where the next value goes; Capacity() - Size() values fit there.
    T *End() { return FData + FSize; }

    void Append(const T &value)
    {
        *Reserve(1) = value;
        Commit(1);
    }

    /// Replaces the contents with `count` values from `source`, in as little memory as they need. The
    /// memory held is reused when it is exactly that, as after ReserveExact for them.
    void AssignExact(const T *source, qsizetype count)
    {
        if (FShares || count == 0 || count > FCapacity || FCapacity - count >= kMinCapacity) {
            Release();
            if (count == 0)
                return;
            Reallocate(count);
        }
        PodMemory::Copy(FData, source, size_t(count) * sizeof(T));
        FSize = count;
    }

    /// The capacity that Reserve(extra) grows to when the values do not fit.
    qsizetype GrownCapacity(qsizetype extra) const
    {
        return std::max({FSize + extra, FCapacity + FCapacity / 16, kMinCapacity});
    }

    /// Moves the contents to a block of room for at least `capacity` >= Size() values.
    /// Throws std::bad_alloc when memory runs out, leaving the contents as they were.
    void Reallocate(qsizetype capacity)
    {
        if (size_t(capacity) > size_t(PTRDIFF_MAX) / sizeof(T))
            throw std::bad_alloc();
        size_t bytes = size_t(capacity) * sizeof(T);
        if (FShares && FShares->Owners > 1) {
            // The others keep the block: the values move to one of this array's own.
            T *own = static_cast<T *>(PodMemory::Resize(nullptr, 0, bytes));
            PodMemory::Copy(own, FData, size_t(FSize) * sizeof(T));
            --FShares->Owners;
            FShares = nullptr;
            FData = own;
        } else {
            Unshare();
            FData = static_cast<T *>(PodMemory::Resize(FData, Bytes(), bytes));
        }
        FCapacity = qsizetype(bytes / sizeof(T));
    }

    /// Makes this array hold `source`'s values without copying them, both sharing `source`'s block from
    /// now on. `source` may still append values after them in its room, where this array has none and
    /// reads nothing. Returns false, changing nothing, when even the count of owners finds no memory.
    bool Share(const TPodBuffer &source) noexcept
    {
        if (&source == this)
            return true;
        if (!source.FData) {
            Release();
            return true;
        }
        if (!source.FShares) {
            source.FShares = new (std::nothrow) PodMemory::TShares{1, source.Bytes()};
            if (!source.FShares)
                return false;
        }
        PodMemory::TShares *const shares = source.FShares;
        ++shares->Owners; // first, in case this array shares the block already
        Release();
        FShares = shares;
        FData = source.FData;
        FSize = FCapacity = source.FSize;
        return true;
    }

    /// Drops the contents and gives their memory back, once no other array shares it.
    void Release()
    {
        if (!FShares) {
            PodMemory::Free(FData, Bytes());
        } else if (--FShares->Owners == 0) {
            const size_t bytes = FShares->Bytes;
            delete FShares;
            PodMemory::Free(FData, bytes);
        }
        FShares = nullptr;
        FData = nullptr;
        FSize = FCapacity = 0;
    }

private:
    // A page's worth: the smallest array, and the most that rounding to pages leaves unused.
    static constexpr qsizetype kMinCapacity = qsizetype(4096 / sizeof(T));

    // The block is this array's alone again once the others have let it go: all its room is usable.
    void Unshare()
    {
        if (!FShares)
            return;
        FCapacity = qsizetype(FShares->Bytes / sizeof(T));
        delete FShares;
        FShares = nullptr;
    }

    T *FData = nullptr;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
    // Set while the block may be shared; changed by Share on the array shared from too.
    mutable PodMemory::TShares *FShares = nullptr;
};
