#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

/// A growable array of trivially copyable values that grows in steps of a sixteenth.
/// Large blocks are grown with realloc, which the C library serves by remapping pages
/// rather than copying them, so small steps stay cheap and little memory sits unused.
template <class T>
class TPodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodBuffer() = default;
    TPodBuffer(const TPodBuffer &) = delete;
    TPodBuffer &operator=(const TPodBuffer &) = delete;
    ~TPodBuffer() { std::free(FData); }

    qsizetype Size() const { return FSize; }
    qsizetype Capacity() const { return FCapacity; }
    const T *Data() const { return FData; }
    T *Data() { return FData; }
    const T &operator[](qsizetype i) const { return FData[i]; }

    /// Makes room for `extra` more values and returns where they go; Commit() then counts them in.
    /// Throws std::bad_alloc when memory runs out, leaving the contents as they were.
    T *Reserve(qsizetype extra)
    {
        if (extra > FCapacity - FSize)
            Grow(FSize + extra);
        return FData + FSize;
    }
    void Commit(qsizetype count) { FSize += count; }

    void Append(const T &value)
    {
        *Reserve(1) = value;
        Commit(1);
    }

    /// Replaces the contents with `count` values from `source`, allocating exactly that much.
    void AssignExact(const T *source, qsizetype count)
    {
        Release();
        if (count == 0)
            return;
        Allocate(count);
        std::memcpy(FData, source, size_t(count) * sizeof(T));
        FSize = count;
    }

    /// Drops the contents and gives their memory back.
    void Release()
    {
        std::free(FData);
        FData = nullptr;
        FSize = FCapacity = 0;
    }

private:
    static constexpr qsizetype kMinCapacity = qsizetype(4096 / sizeof(T));

    void Grow(qsizetype needed)
    {
        Allocate(std::max({needed, FCapacity + FCapacity / 16, kMinCapacity}));
    }

    void Allocate(qsizetype capacity)
    {
        if (size_t(capacity) > size_t(PTRDIFF_MAX) / sizeof(T))
            throw std::bad_alloc();
        void *grown = std::realloc(FData, size_t(capacity) * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        FData = static_cast<T *>(grown);
        FCapacity = capacity;
    }

    T *FData = nullptr;
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
};
