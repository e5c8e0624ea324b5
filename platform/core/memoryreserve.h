// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

/// A block of address space held back while memory is plentiful, so that it can be given back when
/// memory has run out and the program still has to report that. It reserves addresses only: it takes no
/// pages of memory, only room in the address space, which is what a 32-bit process or an address-space
/// limit runs out of.
class TMemoryReserve
{
public:
    explicit TMemoryReserve(std::size_t bytes) noexcept
        : FBytes(bytes)
    {
    }
    ~TMemoryReserve() { Release(); }
    TMemoryReserve(const TMemoryReserve &) = delete;
    TMemoryReserve &operator=(const TMemoryReserve &) = delete;

    /// Takes the block unless it is held already; false when there is no room for it now.
    bool Acquire() noexcept;
    /// Gives the block back, so that what comes next can use its room.
    void Release() noexcept;
    bool Held() const noexcept { return FBlock != nullptr; }
    std::size_t Bytes() const noexcept { return FBytes; }

    /// Whether `bytes` more of address space can be had now, as a block of them: tells, without taking
    /// anything, whether what comes next will find room.
    static bool Room(std::size_t bytes) noexcept;

private:
    std::size_t FBytes;
    void *FBlock = nullptr;
};
