#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace PodMemory {
/// Resizes a block of `oldBytes` to at least `newBytes`, keeping its contents, and returns it with the
/// size it was given. Large blocks are mapped pages, which grow by remapping instead of copying.
/// Throws std::bad_alloc, leaving the block as it was, when memory runs out.
void *Resize(void *block, size_t oldBytes, size_t &newBytes);
/// Gives back a block that Resize returned with size `bytes`.
void Free(void *block, size_t bytes) noexcept;
} // namespace PodMemory

/// A growable array of trivially copyable values that grows in steps of a sixteenth, so that little
/// memory sits unused; growing a large array remaps its pages and copies nothing.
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
    const T &operator[](qsizetype i) const { return FData[i]; }

    /// Makes room for `extra` more values and returns where they go; Commit() then counts them in.
    /// Throws std::bad_alloc when memory runs out, leaving the contents as they were.
    T *Reserve(qsizetype extra)
    {
        if (extra > FCapacity - FSize)
            Reallocate(GrownCapacity(extra));
        return FData + FSize;
    }
    void Commit(qsizetype count) { FSize += count; }

    void Append(const T &value)
    {
        *Reserve(1) = value;
        Commit(1);
    }

    /// Replaces the contents with `count` values from `source`, in as little memory as they need.
    void AssignExact(const T *source, qsizetype count)
    {
        Release();
        if (count == 0)
            return;
        Reallocate(count);
        std::memcpy(FData, source, size_t(count) * sizeof(T));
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
        FData = static_cast<T *>(PodMemory::Resize(FData, size_t(FCapacity) * sizeof(T), bytes));
        FCapacity = qsizetype(bytes / sizeof(T));
    }

    /// Drops the contents and gives their memory back.
    void Release()
    {
        PodMemory::Free(FData, size_t(FCapacity) * sizeof(T));
        FData = nullptr;
        FSize = FCapacity = 0;
    }

private:
    static constexpr qsizetype kMinCapacity = qsizetype(4096 / sizeof(T));

    T *FData = nullptr;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
};
