// SPDX-License-Identifier: MIT
#pragma once

// Memory running out after an exact number of lines, in chosen text stores.

#include <core/memoryfaults.h>
#include <core/textstore.h>

#include <map>

/// Makes chosen text stores refuse lines beyond a count, as when memory runs out, through the stores'
/// one fault seam; installed while it lives. While it is installed every store obtains room for just the
/// lines it needs, so that a limit set while a store fills applies from its next line on (for stores whose
/// line ends take less than the mapped-block size, about a quarter of a million lines).
class LineLimits : public IMemoryFaults
{
public:
    LineLimits() { IMemoryFaults::Install(this); }
    ~LineLimits() override { IMemoryFaults::Install(nullptr); }
    LineLimits(const LineLimits &) = delete;
    LineLimits &operator=(const LineLimits &) = delete;

    /// `store` refuses lines beyond its first `count`; a copy assigned to it keeps the first `count`.
    void Limit(const TTextStore &store, qsizetype count) { FLimits[&store] = count; }
    /// Lifts every limit. A limit belongs to the store's address, so lift it before that store goes
    /// away: a new store may take the address.
    void Clear() { FLimits.clear(); }

    qsizetype LineRoom(const TTextStore &store, qsizetype needed, qsizetype) override
    {
        const auto limit = FLimits.find(&store);
        return limit == FLimits.end() || needed <= limit->second ? needed : limit->second;
    }

private:
    std::map<const TTextStore *, qsizetype> FLimits;
};
