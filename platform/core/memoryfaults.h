// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class TTextStore;

/// Makes memory run out on purpose, so that tests reach the paths that handle it. A text store asks the
/// installed one only where it obtains memory for lines, never for each line it stores; with none
/// installed it asks nothing.
class IMemoryFaults
{
public:
    virtual ~IMemoryFaults() = default;

    /// `store` obtains memory: it needs room for `needed` lines and would take room for `wanted`, at
    /// least `needed`. Returns the room it may take, at most `wanted`; less than `needed` refuses it, as
    /// when memory runs out.
    virtual qsizetype LineRoom(const TTextStore &store, qsizetype needed, qsizetype wanted) = 0;

    /// Installs `faults` for every store, or none when null.
    static void Install(IMemoryFaults *faults) { FInstalled = faults; }
    static IMemoryFaults *Installed() { return FInstalled; }

private:
    static inline IMemoryFaults *FInstalled = nullptr;
};
