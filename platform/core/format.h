// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <string>

/// A format for one integer, as C's printf reads "%d" and "%.<precision>d", with literal text
/// before and after it. It is parsed once and can then be applied to many values cheaply.
class TIntFormat
{
public:
    /// Throws Exception when `format` does not hold exactly one "%d" or "%.<precision>d".
    explicit TIntFormat(QStringView format);

    /// The longest text that Write can produce, in UTF-16 code units.
    qsizetype MaxLength() const;

    /// Writes the text for `value` to `out`, which has room for MaxLength() code units, and returns its length.
    qsizetype Write(int value, char16_t *out) const;

    /// The code units that the texts for `first`, first + 1, ..., `last` take together; 0 <= first.
    qsizetype TotalLength(int first, int last) const;

    /// Whether every text that Write can produce fits Latin-1, a byte a character.
    bool IsLatin1() const;

private:
    template <class Char>
    friend class TBasicIntCounter;

    struct TParts;
    static TParts Parse(QStringView format);
    explicit TIntFormat(const TParts &parts);

    std::u16string FPrefix;
    std::u16string FSuffix;
    int FPrecision;
};

/// The texts that a TIntFormat gives for a value and each one after it, each made from the one before
/// by counting its decimal digits up in place, as an odometer does: a few instructions a value instead of
/// a division for every two digits. In UTF-16 (TIntCounter), or a byte a character (TLatin1IntCounter)
/// for a format whose texts fit Latin-1.
template <class Char>
class TBasicIntCounter
{
public:
    /// Starts at the text for `first`, which is 0 or more; for Latin-1, `format` must be IsLatin1().
    TBasicIntCounter(const TIntFormat &format, int first);

    int Value() const { return FValue; }
    /// The text for Value(), of which at least 16 characters past its end can be read.
    const Char *Text() const { return FText.data(); }
    qsizetype Length() const { return FLength; }
    /// How many characters can be read from Text(); only tests ask.
    qsizetype ReadableForTests() const { return qsizetype(FText.size()); }

    /// Moves on to the text for Value() + 1; Value() must be below the largest int.
    void Next()
    {
        ++FValue;
        Char *digit = FText.data() + FDigitsEnd;
        while (*--digit == Char('9')) {
            *digit = Char('0');
            if (digit == FText.data() + FDigitsBegin) {
                Widen();
                return;
            }
        }
        ++*digit;
    }

private:
    // All digits were nines and are zeros now: a one goes in front of them, the suffix moves right.
    void Widen();

    std::basic_string<Char> FText;
    qsizetype FDigitsBegin;
    qsizetype FDigitsEnd;
    qsizetype FLength;
    int FValue;
};

using TIntCounter = TBasicIntCounter<char16_t>;
using TLatin1IntCounter = TBasicIntCounter<char>;
