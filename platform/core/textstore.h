#pragma once

#include <core/podbuffer.h>

#include <QStringView>


/// Text lines kept as UTF-16 in one contiguous buffer, with the end offset of each line in a second one:
/// about two bytes a character and four a line, with no allocation per line.
class TTextStore
{
public:
    qsizetype Count() const { return FEnds.Size(); }

    /// The line at `index`, 0 <= index < Count(); valid until the store next changes.
    QStringView Line(qsizetype index) const
    {
        const qsizetype begin = index == 0 ? 0 : FEnds[index - 1];
        return QStringView(FText.Data() + begin, FEnds[index] - begin);
    }

    /// Appends a line. Throws std::bad_alloc, leaving the store as it was, when memory runs out.
    void Append(QStringView line);

    /// Replaces the lines with copies of `source`'s, in exactly the memory they need.
    /// Throws std::bad_alloc when memory runs out; the lines copied until then stay.
    void Assign(const TTextStore &source);

    /// Removes every line and gives the memory back.
    void Clear();

    /// The memory that the store holds, in bytes.
    qsizetype AllocatedBytes() const;

private:
    // Every way of obtaining memory for lines goes through these two, which ask the installed
    // IMemoryFaults, so that tests can make memory run out after an exact number of lines.

    /// Grows the line ends to room for at least `needed` lines, `wanted` when it may.
    /// Throws std::bad_alloc when memory runs out.
    void ObtainLines(qsizetype needed, qsizetype wanted);
    /// The room for lines that the store may obtain: `wanted`, or less when memory is made to run out.
    qsizetype LineRoom(qsizetype needed, qsizetype wanted) const;

    TPodBuffer<char16_t> FText;
    TPodBuffer<quint32> FEnds;
};
