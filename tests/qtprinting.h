// SPDX-License-Identifier: MIT
#pragma once

#include <QAnyStringView>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <ostream>

// Lets GoogleTest show Qt values as text in its failure messages.

inline void PrintTo(QStringView text, std::ostream *out)
{
    *out << '"' << text.toString().toStdString() << '"';
}

// QString converts to the view types, but GoogleTest's own PrintTo template would beat such a
// conversion; this exact match wins over the template.
inline void PrintTo(const QString &text, std::ostream *out)
{
    // The explicit view selects the overload above; passing the QString itself would recurse
    // without end.
    PrintTo(QStringView(text), out);
}

inline void PrintTo(QAnyStringView text, std::ostream *out)
{
    *out << '"' << text.toString().toStdString() << '"';
}

inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << " x " << size.height();
}

// QRect(1, 2, 30, 40) prints as 1,2 30 x 40.
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << " x " << rect.height();
}
