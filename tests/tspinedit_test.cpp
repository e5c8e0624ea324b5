// SPDX-License-Identifier: MIT
#include "qtprinting.h"
#include "widgettest.h"
#include <widgets/beep.h>
#include <widgets/focusmark.h>
#include <widgets/tapplication.h>
#include <widgets/tspinedit.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <algorithm>
#include <climits>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The entry as the window sets it up, with a button beside it to take the focus away.
class SpinEditTest : public testing::Test
{
protected:
    // Opens the protected style option, to find where the arrow buttons are.
    class Entry : public TSpinEdit
    {
    public:
        using TSpinEdit::TSpinEdit;
        // The rectangle comes from the style in force and the entry's present size and state, so
        // it is asked for anew at each use, and not kept across a change of style or size. It is
        // in the entry's own logical coordinates, which QTest::mouseClick takes as they are.
        QRect ArrowRect(QStyle::SubControl arrow)
        {
            QStyleOptionSpinBox option;
            initStyleOption(&option);
            return style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this);
        }
    };

    // The window has to be shown and active before the entry can take the focus, hence the order
    // of the last steps. The bell is hooked up at the end, so that only what a test does itself is
    // counted.
    void SetUp() override
    {
        // The window, as parent, deletes the entry and the button; the fixture's pointers to them
        // are not owners.
        FEntry = new Entry(&FWindow);
        FEntry->setGeometry(10, 10, 100, 21);
        // The limits go in before the value, because SetValue clamps to the limits in force.
        FEntry->SetMinValue(10'000);
        FEntry->SetMaxValue(1'000'000);
        FEntry->SetIncrement(1'000);
        FEntry->SetValue(50'000);
        FOther = new QPushButton(QStringLiteral("other"), &FWindow);
        FOther->setGeometry(10, 40, 100, 25);
        ASSERT_TRUE(ShowActive(FWindow));
        FEntry->setFocus();
        ASSERT_TRUE(FEntry->hasFocus());
        BeepForTests = [this] { ++FBeeps; };
    }

    // The hook is a global that outlives the fixture, and the lambda in it holds this, so it has
    // to be emptied before the fixture is destroyed.
    void TearDown() override { BeepForTests = nullptr; }

    // Replaces the text the way a user does: select all, delete, type.
    void Type(const QString &keys)
    {
        // The first two keys empty the entry, and empty `keys` send nothing more, so
        // Type(QString()) is how the tests clear it. The cursor is left after the last character
        // typed, which is where a following Insert puts its text.
        QTest::keyClick(FEntry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(FEntry, Qt::Key_Backspace);
        // A failed ASSERT returns from this helper only; the calling test records the failure and
        // goes on.
        ASSERT_EQ(FEntry->text(), QString());
        QTest::keyClicks(FEntry, keys);
    }

    // Enters `text` at the cursor in one of the ways a user does.
    enum class TEntry { Typed, Pasted, Committed, CommittedEach };
    // Nothing is cleared or selected here: the text goes in at the cursor, or over a selection the
    // caller made. The four ways differ in how much arrives at once. Typed and CommittedEach hand
    // over one character at a time, so the entry has to accept unfinished text such as "1." on the
    // way to "1.5"; Pasted and Committed hand over the whole text, which can be judged as one.
    void Insert(TEntry how, const QString &text)
    {
        switch (how) {
        case TEntry::Typed: // a key for each character, as the window system sends them
            // Going by code points keeps a character beyond 16 bits in one key event, with both
            // halves of its surrogate pair, so that refusing it rings the bell once and not twice.
            // The key code is unknown because only the event's text matters.
            for (const uint c : text.toUcs4()) {
                const char32_t character = c;
                QTest::sendKeyEvent(QTest::Click, FEntry, Qt::Key_unknown, QString::fromUcs4(&character, 1), {});
            }
            break;
        case TEntry::Pasted:
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(FEntry, Qt::Key_V, Qt::ControlModifier);
            break;
        case TEntry::Committed: { // as an input method hands over what was composed
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(FEntry, &event);
            break;
        }
        // As the platform's input method commits each character as it is typed, to the object with the focus.
        case TEntry::CommittedEach:
            // The focus object is asked for at each character, so the entry must have the focus
            // when this starts.
            for (const uint c : text.toUcs4()) {
                const char32_t character = c;
                QInputMethodEvent event;
                event.setCommitString(QString::fromUcs4(&character, 1));
                QApplication::sendEvent(QGuiApplication::focusObject(), &event);
            }
            break;
        }
    }

    // Losing the focus is what makes the entry replace its text with the number it read, so the
    // tests look at the text both before and after this call. Each loop that leaves the entry
    // gives it the focus back at the top of its next round.
    void Leave()
    {
        FOther->setFocus();
        ASSERT_FALSE(FEntry->hasFocus());
    }

    QWidget FWindow;
    Entry *FEntry = nullptr;
    QPushButton *FOther = nullptr;
    // Bells rung since the count was last set to 0. Tests that expect a count for each case reset
    // it themselves.
    int FBeeps = 0;
};

// Value reads the text as it stands, within the limits, while the text itself stays as typed until
// the focus leaves. Typing "5" shows "5" and reads 10,000 at once; after leaving, the entry shows
// "10000" too. Text that is not a whole number, such as "", "+", "1.5" or "20000-", reads as the
// minimum.
TEST_F(SpinEditTest, TypedTextReadsAndShowsWithinTheLimits)
{
    const struct
    {
        const char *name;
        QString keys;
        QString textWhileTyping; // what the entry shows before the focus leaves
        int value; // Value, before and after leaving
        // One for each key refused: "50x0000" loses its x, rings once and goes on to "500000".
        int beeps;
    } cases[] = {
        {"below the minimum", u"5"_s, u"5"_s, 10'000, 0},
        {"within the limits", u"123000"_s, u"123000"_s, 123'000, 0},
        {"not a step", u"12345"_s, u"12345"_s, 12'345, 0},
        {"above the maximum", u"1200000"_s, u"1200000"_s, 1'000'000, 0},
        {"too big for 32 bits", u"9999999999"_s, u"9999999999"_s, 1'000'000, 0},
        {"far too big", u"99999999999999999999999"_s, u"99999999999999999999999"_s, 1'000'000, 0},
        {"negative", u"-5"_s, u"-5"_s, 10'000, 0},
        {"negative and too big", u"-9999999999"_s, u"-9999999999"_s, 10'000, 0},
        {"plus sign", u"+20000"_s, u"+20000"_s, 20'000, 0},
        {"letters refused key by key", u"abc"_s, u""_s, 10'000, 3},
        {"letter among digits", u"50x0000"_s, u"500000"_s, 500'000, 1},
        {"nothing", u""_s, u""_s, 10'000, 0},
        {"sign alone", u"+"_s, u"+"_s, 10'000, 0},
        {"decimal", u"1.5"_s, u"1.5"_s, 10'000, 0},
        {"sign after digits", u"20000-"_s, u"20000-"_s, 10'000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FEntry->setFocus();
        // Reset before Type, so the keys that select and delete the old text must be silent as
        // well.
        FBeeps = 0;
        Type(c.keys);
        EXPECT_EQ(FEntry->text(), c.textWhileTyping);
        EXPECT_EQ(FEntry->Value(), c.value);
        EXPECT_EQ(FBeeps, c.beeps);

        Leave();
        EXPECT_EQ(FEntry->text(), QString::number(c.value));
        EXPECT_EQ(FEntry->Value(), c.value);
    }
}

// Digits and signs are turned into ASCII as they go in, not when the focus leaves, so `shown` is
// already ASCII while the entry is being edited. Each case runs in each of the three ways, as the
// conversion must not depend on how the text arrives.
TEST_F(SpinEditTest, DigitsOfEveryScriptReadAsTheirDigitsAndShowInAscii)
{
    const struct
    {
        const char *name;
        QString text;
        QString shown; // while the entry has the focus, and so what it reads
        int value;
    } cases[] = {
        {"full-width digits", u"１２３４５６"_s, u"123456"_s, 123'456},
        {"full-width plus sign", u"＋２００００"_s, u"+20000"_s, 20'000},
        {"full-width minus sign", u"－５"_s, u"-5"_s, 10'000},
        {"full-width, above the maximum", u"９９９９９９９９９９"_s, u"9999999999"_s, 1'000'000},
        {"Arabic-Indic digits", u"١٢٣٤٥٦"_s, u"123456"_s, 123'456},
        {"Persian digits", u"۷۷۷۷۷۷"_s, u"777777"_s, 777'777},
        {"digits beyond 16 bits", u"𝟏𝟐𝟑𝟒𝟓"_s, u"12345"_s, 12'345},
        {"scripts mixed", u"1２٣۴5"_s, u"12345"_s, 12'345},
        {"ASCII", u"-20000"_s, u"-20000"_s, 10'000},
    };
    const struct
    {
        const char *name;
        TEntry how;
    } ways[] = {{"typed", TEntry::Typed}, {"pasted", TEntry::Pasted}, {"committed", TEntry::Committed}};
    for (const auto &way : ways) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            FEntry->setFocus();
            FBeeps = 0;
            // Empties the entry, which still shows the number left by the case before.
            Type(QString());
            Insert(way.how, c.text);
            EXPECT_EQ(FEntry->text(), c.shown);
            EXPECT_EQ(FEntry->Value(), c.value);
            EXPECT_EQ(FBeeps, 0);
            Leave();
            EXPECT_EQ(FEntry->text(), QString::number(c.value));
        }
    }
}

// Numbers far beyond 64 bits, chosen so that a reading that wrapped around at 2^64 would land within the
// limits, at 500,000, instead of past them.
TEST_F(SpinEditTest, NumbersOfManyDigitsReadAsTheLimitTheyPass)
{
    // 2^64 times a power of ten, plus 500,000.
    const auto wrapsTo500000 = [](int digits) {
        // The two fixed parts take 20 and 6 digits, so `digits` must be at least 26 and the zeros
        // between fill the rest. For 40 digits there are 14 zeros, which makes the number 2^64
        // times 10^20, plus 500,000; its remainder modulo 2^64 is 500,000.
        return u"18446744073709551616"_s + QString(digits - 26, u'0') + u"500000"_s;
    };
    const struct
    {
        const char *name;
        QString text;
        int digits;
        int value;
    } cases[] = {
        {"20 digits", u"18446744073710051616"_s, 20, 1'000'000}, // 2^64 + 500,000
        {"40 digits", wrapsTo500000(40), 40, 1'000'000},
        {"10,000 digits", wrapsTo500000(10'000), 10'000, 1'000'000},
        {"20 digits, negative", u"-18446744073709051616"_s, 20, 10'000}, // -(2^64 - 500,000)
    };
    const struct
    {
        const char *name;
        TEntry how;
    } ways[] = {{"typed", TEntry::Typed}, {"pasted", TEntry::Pasted}};
    for (const auto &way : ways) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            // Checks the test's own data: the length without the minus sign must be the number of
            // digits that the case's name promises.
            ASSERT_EQ(c.text.size() - c.text.startsWith(u'-'), c.digits);
            FEntry->setFocus();
            Type(QString());
            Insert(way.how, c.text);
            // The text has to stay whole, all 10,000 digits of it, although its value is cut to a
            // limit.
            EXPECT_EQ(FEntry->text(), c.text);
            EXPECT_EQ(FEntry->Value(), c.value);
            Leave();
            EXPECT_EQ(FEntry->text(), QString::number(c.value));
        }
    }
    // The count is not reset anywhere in this test, so this one check covers every case in both
    // ways.
    EXPECT_EQ(FBeeps, 0);
}

// Digits in the locale's groups of three read as the number, typed or pasted, and white space or a line
// break around a pasted number goes; typed groups of other sizes read as text that is not a whole number.
TEST_F(SpinEditTest, GroupedDigitsAndWhiteSpaceAroundAPasteReadAsTheNumber)
{
    // A default-constructed QLocale is a copy of the present default. The guard puts it back on
    // any way out of the test, so that a case's locale does not leak into the tests that follow.
    const QLocale before;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // The same characters read differently by locale: "25.000" is 25,000 in German, while "25,000"
    // is a decimal there and reads as the minimum. The wrongly grouped texts here are typed or
    // committed a character at a time, so they stay in the entry without a bell;
    // RefusedTextBeepsAndLeavesTheEntryAsItWas pastes such texts and expects them to be refused.
    const struct
    {
        const char *name;
        QLocale locale;
        TEntry how;
        QString text;
        QString shown; // while the entry has the focus
        int value;
    } cases[] = {
        {"typed in groups", QLocale::c(), TEntry::Typed, u"1,000,000"_s, u"1,000,000"_s, 1'000'000},
        {"pasted in groups", QLocale::c(), TEntry::Pasted, u"250,000"_s, u"250,000"_s, 250'000},
        {"full-width comma", QLocale::c(), TEntry::Typed, u"２０，０００"_s, u"20,000"_s, 20'000},
        {"signed, in groups", QLocale::c(), TEntry::Pasted, u"+20,000"_s, u"+20,000"_s, 20'000},
        {"above the maximum, in groups", QLocale::c(), TEntry::Pasted, u"9,999,999,999"_s, u"9,999,999,999"_s,
         1'000'000},
        {"spaces and a line break around", QLocale::c(), TEntry::Pasted, u" 300000\n"_s, u"300000"_s, 300'000},
        {"tab, spaces and CRLF around groups", QLocale::c(), TEntry::Pasted, u"\t 20,000 \r\n"_s, u"20,000"_s, 20'000},
        {"German groups", QLocale(QLocale::German, QLocale::Germany), TEntry::Pasted, u"1.000.000"_s, u"1.000.000"_s,
         1'000'000},
        {"German groups, typed", QLocale(QLocale::German, QLocale::Germany), TEntry::Typed, u"25.000"_s, u"25.000"_s,
         25'000},
        {"German decimal comma", QLocale(QLocale::German, QLocale::Germany), TEntry::Typed, u"25,000"_s, u"25,000"_s,
         10'000},
        {"group of two", QLocale::c(), TEntry::Typed, u"20,00"_s, u"20,00"_s, 10'000},
        {"first group of four", QLocale::c(), TEntry::Typed, u"2000,000"_s, u"2000,000"_s, 10'000},
        {"group of four after", QLocale::c(), TEntry::Typed, u"20,0000"_s, u"20,0000"_s, 10'000},
        {"separator first", QLocale::c(), TEntry::Typed, u",200,000"_s, u",200,000"_s, 10'000},
        {"separator last", QLocale::c(), TEntry::Typed, u"200,000,"_s, u"200,000,"_s, 10'000},
        {"two separators", QLocale::c(), TEntry::Typed, u"200,,000"_s, u"200,,000"_s, 10'000},
        {"full-width decimal", QLocale::c(), TEntry::Typed, u"１．５"_s, u"1.5"_s, 10'000},
        {"full-width decimal, committed a character at a time", QLocale::c(), TEntry::CommittedEach, u"１．５"_s,
         u"1.5"_s, 10'000},
        {"groups and a decimal", QLocale::c(), TEntry::Typed, u"20,000.5"_s, u"20,000.5"_s, 10'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The entry was made in SetUp under the earlier default, so the German cases pass only if
        // it takes up a default that changes afterwards.
        QLocale::setDefault(c.locale);
        FEntry->setFocus();
        Type(QString());
        FBeeps = 0;
        Insert(c.how, c.text);
        EXPECT_EQ(FEntry->text(), c.shown);
        EXPECT_EQ(FEntry->Value(), c.value);
        EXPECT_EQ(FBeeps, 0);
        Leave();
        EXPECT_EQ(FEntry->text(), QString::number(c.value));
    }
}

// Each case inserts after a "5" already in the entry, so a refusal shows as "5" left alone. Keys
// are refused one by one: of "1ａ2x" the 1 and the 2 go in, giving "512", and the two letters ring
// twice. A paste or a commit is taken or refused as a whole, with one bell. The paste " 300000\n"
// is good in an empty entry, but here its leading space would fall within the number.
TEST_F(SpinEditTest, RefusedTextBeepsAndLeavesTheEntryAsItWas)
{
    const struct
    {
        const char *name;
        TEntry how;
        QString text;
        QString shown;
        int beeps;
    } cases[] = {
        {"typed letters, key by key", TEntry::Typed, u"1ａ2x"_s, u"512"_s, 2},
        {"typed superscript, not a decimal digit", TEntry::Typed, u"²"_s, u"5"_s, 1},
        {"typed character beyond 16 bits", TEntry::Typed, u"1😀"_s, u"51"_s, 1},
        {"pasted letters", TEntry::Pasted, u"abc"_s, u"5"_s, 1},
        {"pasted letter among digits, as a whole", TEntry::Pasted, u"12a3"_s, u"5"_s, 1},
        {"pasted full-width letter", TEntry::Pasted, u"１ｘ"_s, u"5"_s, 1},
        {"pasted space", TEntry::Pasted, u"12 000"_s, u"5"_s, 1},
        {"pasted line break within", TEntry::Pasted, u"12\n000"_s, u"5"_s, 1},
        {"pasted letter within white space", TEntry::Pasted, u" 1x \n"_s, u"5"_s, 1},
        {"pasted after digits, white space then within", TEntry::Pasted, u" 300000\n"_s, u"5"_s, 1},
        {"typed space", TEntry::Typed, u" "_s, u"5"_s, 1},
        {"committed letters", TEntry::Committed, u"ａｂ"_s, u"5"_s, 1},
        {"pasted decimal", TEntry::Pasted, u"20000.0"_s, u"5"_s, 1},
        {"pasted full-width decimal", TEntry::Pasted, u"１．５"_s, u"5"_s, 1},
        {"committed full-width decimal", TEntry::Committed, u"１．５"_s, u"5"_s, 1},
        {"pasted group of two", TEntry::Pasted, u"20,00"_s, u"5"_s, 1},
        {"pasted first group of four", TEntry::Pasted, u"2000,000"_s, u"5"_s, 1},
        {"pasted group of four after", TEntry::Pasted, u"20,0000"_s, u"5"_s, 1},
        {"pasted separator first", TEntry::Pasted, u",20,000"_s, u"5"_s, 1}, // "5,20,000" in all
        {"pasted separator last", TEntry::Pasted, u"200,000,"_s, u"5"_s, 1},
        {"pasted two separators", TEntry::Pasted, u"200,,000"_s, u"5"_s, 1},
        {"pasted groups and a decimal", TEntry::Pasted, u"20,000.5"_s, u"5"_s, 1},
        {"pasted sign alone", TEntry::Pasted, u" + "_s, u"5"_s, 1},
        {"pasted decimal point alone", TEntry::Pasted, u"."_s, u"5"_s, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FEntry->setFocus();
        Type(u"5"_s);
        // Reset after Type, so only the insertion's bells are counted.
        FBeeps = 0;
        Insert(c.how, c.text);
        EXPECT_EQ(FEntry->text(), c.shown);
        EXPECT_EQ(FBeeps, c.beeps);
    }
}

// A paste reads as the number that the user's locale writes, with its own grouping (Indian groups of two
// above the thousands included) and with the separators people type for the locale's own; any other
// grouping, a decimal, or another locale's separator is refused with the bell, and the entry keeps what
// it had. What each locale writes is taken from the toolkit's own formatting here, as the label writes it.
TEST_F(SpinEditTest, PastesReadAsTheLocaleWritesNumbersOrAreRefused)
{
    const QLocale before;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // What people type for a separator that the locale prints as a character keyboards lack.
    const std::map<QString, QStringList> typedSeparators = {
        {u"fr_FR"_s, {u" "_s, u"\u00A0"_s}},
        {u"de_CH"_s, {u"'"_s}},
    };
    // The label's own figure, as the C locale's would be were its grouping not turned off.
    const auto grouped = [](QLocale locale, int figure) {
        // Set on the by-value copy, so the caller's locale keeps its own options.
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        return locale.toString(figure);
    };
    // What the entry is expected to show: decimal digits of any script become ASCII, while
    // separators stay as they were written.
    const auto asciiDigits = [](QString text) {
        for (QChar &c : text)
            if (c.isDigit())
                c = QChar(u'0' + c.digitValue());
        return text;
    };
    // 1,000,001 lies past the maximum and reads as 1,000,000. 10,001 is one above the minimum,
    // which is what unreadable text reads as, so a true reading can be told from a failed one.
    // 250,001 is grouped differently by the two systems, as 2,50,001 in India and 250,001
    // elsewhere.
    const struct
    {
        int figure;
        int value;
    } figures[] = {{1'000'001, 1'000'000}, {250'001, 250'001}, {10'001, 10'001}};
    const QString locales[] = {u"en_US"_s, u"en_IN"_s, u"hi_IN"_s, u"de_DE"_s, u"de_CH"_s,
                               u"fr_FR"_s, u"ja_JP"_s, u"ar_EG"_s, u"C"_s};
    for (const QString &name : locales) {
        const QLocale locale(name);
        QLocale::setDefault(locale);
        const QString separator = locale.groupSeparator();
        // The "5" is selected before the paste, so accepted text replaces it entirely and is
        // judged by itself, while a refused paste leaves "5" behind.
        const auto paste = [&](const QString &text) { // over the whole text
            FEntry->setFocus();
            Type(u"5"_s);
            QTest::keyClick(FEntry, Qt::Key_A, Qt::ControlModifier);
            FBeeps = 0;
            Insert(TEntry::Pasted, text);
        };
        for (const auto &f : figures) {
            const QString written = grouped(locale, f.figure);
            QStringList spellings{written};
            // The spelling with the locale's own separator is tried in every locale; fr_FR adds
            // two more and de_CH one. The count check comes first because at() throws for a name
            // that is not in the map.
            for (const QString &typed : typedSeparators.count(name) ? typedSeparators.at(name) : QStringList())
                spellings.append(QString(written).replace(separator, typed));
            for (const QString &text : spellings) {
                SCOPED_TRACE((name + u", pasted "_s + text).toStdString());
                paste(text);
                // The separator stays as it was pasted, even where it is not the one the locale
                // prints: "250'001" is shown with its apostrophe until the focus leaves.
                EXPECT_EQ(FEntry->text(), asciiDigits(text));
                EXPECT_EQ(FEntry->Value(), f.value);
                EXPECT_EQ(FBeeps, 0);
            }
        }
        // The grouping that the locale does not write of the two, a middle group of four, a decimal, and
        // a separator of another locale's.
        const bool indian = asciiDigits(grouped(locale, 1'000'000)).startsWith(u"10"_s);
        // A full stop, or a comma where the full stop is the locale's own separator. It stands
        // twice in the refused text, so that text is no number even where the character is the
        // locale's decimal point.
        const QString foreign = separator == u"."_s ? u","_s : u"."_s;
        // For en_US these are "10,00,000", "1,0000,000", "20,000.0" and "1.000.000"; for en_IN the
        // first is "1,000,000" instead. The decimal is refused although its fraction is zero.
        const QString refused[] = {
            indian ? u"1"_s + separator + u"000"_s + separator + u"000"_s
                   : u"10"_s + separator + u"00"_s + separator + u"000"_s,
            u"1"_s + separator + u"0000"_s + separator + u"000"_s,
            grouped(locale, 20'000) + locale.decimalPoint() + u"0"_s,
            u"1"_s + foreign + u"000"_s + foreign + u"000"_s,
        };
        for (const QString &text : refused) {
            SCOPED_TRACE((name + u", refused "_s + text).toStdString());
            paste(text);
            EXPECT_EQ(FEntry->text(), u"5"_s);
            EXPECT_EQ(FBeeps, 1);
        }
    }
}

// The main Return key and the keypad's Enter arrive as different key codes, so both are pressed;
// each rings once. The text stays as typed and the focus stays in the entry.
TEST_F(SpinEditTest, EnterBeepsAndChangesNothing)
{
    Type(u"20000"_s);
    QTest::keyClick(FEntry, Qt::Key_Return);
    QTest::keyClick(FEntry, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(FBeeps, 2);
    EXPECT_EQ(FEntry->text(), u"20000"_s);
    EXPECT_TRUE(FEntry->hasFocus());
}

// A step that would pass a limit stops at it: 999,500 plus 1,000 gives 1,000,000, and 10,500 less
// 1,000 gives 10,000. A step at the limit changes nothing and rings no bell, as the count at the
// end shows for all cases together.
TEST_F(SpinEditTest, KeysAndArrowButtonsStepWithinTheLimits)
{
    const auto up = [this] { QTest::keyClick(FEntry, Qt::Key_Up); };
    const auto down = [this] { QTest::keyClick(FEntry, Qt::Key_Down); };
    const auto upArrow = [this] {
        QTest::mouseClick(FEntry, Qt::LeftButton, {}, FEntry->ArrowRect(QStyle::SC_SpinBoxUp).center());
    };
    const auto downArrow = [this] {
        QTest::mouseClick(FEntry, Qt::LeftButton, {}, FEntry->ArrowRect(QStyle::SC_SpinBoxDown).center());
    };
    const struct
    {
        const char *name;
        int from;
        // The four lambdas have four different types; std::function lets one field hold any of
        // them.
        std::function<void()> step;
        int to;
    } cases[] = {
        {"Up key", 50'000, up, 51'000},
        {"Down key", 50'000, down, 49'000},
        {"up arrow", 50'000, upArrow, 51'000},
        {"down arrow", 50'000, downArrow, 49'000},
        {"Up key to the maximum, not beyond", 999'500, up, 1'000'000},
        {"up arrow to the maximum, not beyond", 999'500, upArrow, 1'000'000},
        {"Up key at the maximum", 1'000'000, up, 1'000'000},
        {"up arrow at the maximum", 1'000'000, upArrow, 1'000'000},
        {"Down key to the minimum, not beyond", 10'500, down, 10'000},
        {"down arrow to the minimum, not beyond", 10'500, downArrow, 10'000},
        {"Down key at the minimum", 10'000, down, 10'000},
        {"down arrow at the minimum", 10'000, downArrow, 10'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FEntry->SetValue(c.from);
        c.step();
        EXPECT_EQ(FEntry->Value(), c.to);
        EXPECT_EQ(FEntry->text(), QString::number(c.to));
    }
    EXPECT_EQ(FBeeps, 0);
}

// Under every style the toolkit has here, each step button of an entry of the window's size shows an arrow
// pointing its way: ink that stands out from the button, widest at the bottom of the up arrow and at the
// top of the down arrow.
TEST_F(SpinEditTest, ArrowsShowUnderEveryStyle)
{
    // The name is kept and not the pointer, because QApplication::setStyle deletes the style it
    // replaces.
    const QString before = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
    const QStringList styles = QStyleFactory::keys();
    // Without this, an empty or short list of styles would let the loop pass having checked little
    // or nothing.
    ASSERT_TRUE(styles.contains(u"Fusion"_s) && styles.contains(u"Windows"_s)) << styles.join(u' ').toStdString();
    for (const QString &name : styles) {
        SCOPED_TRACE(name.toStdString());
        QApplication::setStyle(name);
        // Made anew after the style is set, and without a parent; grab() paints it without its
        // being shown on the screen.
        Entry entry;
        entry.resize(73, 21);
        entry.SetMinValue(10'000);
        entry.SetMaxValue(1'000'000);
        entry.SetValue(50'000);
        const QImage image = entry.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = image.devicePixelRatio();
        for (const QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            SCOPED_TRACE(arrow == QStyle::SC_SpinBoxUp ? "up" : "down");
            // The rectangle is in logical pixels and the image in device pixels, hence the
            // scaling; one pixel then goes from each side to drop the button's edge. At a ratio of
            // 2, a button of 16 by 10 becomes 32 by 20, and 30 by 18 after the trim.
            const QRect button = QRect(entry.ArrowRect(arrow).topLeft() * ratio, entry.ArrowRect(arrow).size() * ratio)
                                     .adjusted(1, 1, -1, -1);
            ASSERT_FALSE(button.isEmpty());
            // Ink: pixels that stand out from the button's face, less the lines of its frame, which cross it.
            const QColor face = entry.palette().color(QPalette::Button);
            const auto isInk = [&](int x, int y) { return ContrastRatio(image.pixelColor(x, y), face) >= 3.0; };
            // A row that is ink from end to end is taken for a frame line, not for part of the
            // arrow; wholeColumn does the same for upright lines.
            const auto wholeRow = [&](int y) {
                for (int x = button.left(); x <= button.right(); ++x)
                    if (!isInk(x, y))
                        return false;
                return true;
            };
            const auto wholeColumn = [&](int x) {
                for (int y = button.top(); y <= button.bottom(); ++y)
                    if (!isInk(x, y))
                        return false;
                return true;
            };
            // Ink pixels by row. A row gets an entry only once ink is found in it, so the size is
            // the number of rows with ink, and the map's order by y puts the topmost first and the
            // bottommost last.
            std::map<int, int> inkInRow;
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = button.left(); x <= button.right(); ++x)
                    if (isInk(x, y) && !wholeRow(y) && !wholeColumn(x))
                        ++inkInRow[y];
            int ink = 0;
            for (const auto &row : inkInRow)
                ink += row.second;
            // Rows of 1, 3 and 5 pixels make 9 and pass; a few stray pixels do not.
            EXPECT_GE(ink, 6) << "no arrow";
            // The direction needs two rows to compare. This also keeps begin() and rbegin() from
            // being read on an empty map, since the failed EXPECT above does not end the test.
            if (inkInRow.size() < 2)
                continue;
            // For an up arrow with rows of 1, 3 and 5 pixels these are 1 and 5, so first is the
            // smaller; a down arrow has them the other way round.
            const int first = inkInRow.begin()->second, last = inkInRow.rbegin()->second;
            if (arrow == QStyle::SC_SpinBoxUp)
                EXPECT_LT(first, last) << "the up arrow does not point up";
            else
                EXPECT_GT(first, last) << "the down arrow does not point down";
        }
    }
}

// A step starts from the value that the text reads as, not from the digits shown: "5" reads 10,000
// and steps up to 11,000, and "9999999999" reads 1,000,000 and steps down to 999,000. The new
// number shows at once, with the focus still in the entry.
TEST_F(SpinEditTest, StepsFromTypedTextAsItReads)
{
    Type(u"5"_s);
    QTest::keyClick(FEntry, Qt::Key_Up);
    EXPECT_EQ(FEntry->text(), u"11000"_s);
    Type(u"9999999999"_s);
    QTest::keyClick(FEntry, Qt::Key_Down);
    EXPECT_EQ(FEntry->text(), u"999000"_s);
    // 999,000 plus three steps of 1,000 would be 1,002,000, so the maximum stops it.
    FEntry->stepBy(3);
    EXPECT_EQ(FEntry->text(), u"1000000"_s);
    // This many steps of 1,000 go far beyond the range of int; the result must be the minimum and
    // not a number that wrapped around.
    FEntry->stepBy(-INT_MAX);
    EXPECT_EQ(FEntry->text(), u"10000"_s);
}

// Covers each limit itself, the first value past the maximum and both ends of int. The entry has
// the focus throughout, so SetValue has to put the clamped number in the text itself, without
// waiting for the focus to leave.
TEST_F(SpinEditTest, SetValueClamps)
{
    const struct
    {
        int set, shown;
    } cases[] = {{5, 10'000},         {INT_MIN, 10'000},      {10'000, 10'000},
                 {777'777, 777'777},  {1'000'000, 1'000'000}, {1'000'001, 1'000'000},
                 {INT_MAX, 1'000'000}};
    for (const auto &c : cases) {
        FEntry->SetValue(c.set);
        EXPECT_EQ(FEntry->text(), QString::number(c.shown)) << c.set;
        EXPECT_EQ(FEntry->Value(), c.shown) << c.set;
    }
}

} // namespace
