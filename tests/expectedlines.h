// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// The text that data line i, i >= 0, must have: four spaces, then i in at least six digits padded with
/// zeros. Built digit by digit, without the formatting code under test.
inline QString ExpectedLine(int i)
{
    QString digits;
    for (unsigned value = unsigned(i); value > 0 || digits.size() < 6; value /= 10)
        digits.prepend(QChar(char16_t(u'0' + value % 10)));
    return QStringLiteral("    ") + digits;
}
