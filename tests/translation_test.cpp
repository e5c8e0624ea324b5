// SPDX-License-Identifier: MIT
// The program in the user's language: the cost label's words and the rows' positions come from the
// translation that ships for the locale (Japanese, or English), their figures are written as the locale
// writes numbers, and the toolkit's own menus speak the locale's language too.

#include "qtprinting.h"
#include "widgettest.h"
#include <app/fillreport.h>
#include <app/translation.h>
#include <app/unit1.h>
#include <core/errors.h>
#include <widgets/errorreport.h>
#include <widgets/tlabel.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

#include <chrono>
#include <new>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kStandardTells =
    u"Generates as many lines as the entry says and fills the list with a copy of each";
constexpr QStringView kVirtualTells = u"Generates as many lines as the entry says and shows them in the list, which "
                                      u"keeps only their count and asks for each row it shows";

struct LanguageCase
{
    const char *name;
    QLocale locale;
    bool translated; ///< a translation ships for the locale's language
    QStringView summary, progress, takenOver, stopped, failed;
    QStringView rowPosition; ///< the third of 50,001 rows, as a screen reader is told
    QStringView undo, stepUp; ///< two of the entry's context menu's items, from the toolkit's translation
    QStringView standardTells, virtualTells; ///< what each button does, as its description and tooltip
};

/// The locale of the case made the default, as QLocale::system() is when the program starts, and its
/// translation installed as the program installs it.
class Language : public testing::TestWithParam<LanguageCase>
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(GetParam().locale);
        installed = InstallTranslation(translator, GetParam().locale);
        InstallToolkitTranslation(toolkitTranslator, GetParam().locale);
    }

    void TearDown() override
    {
        QCoreApplication::removeTranslator(&toolkitTranslator);
        QCoreApplication::removeTranslator(&translator);
        QLocale::setDefault(previous);
    }

    const QLocale previous;
    QTranslator translator, toolkitTranslator;
    bool installed = false;
};

TEST_P(Language, GivesTheLabelsWordsInTheLocalesLanguageAndItsFiguresInTheLocalesWay)
{
    const LanguageCase &c = GetParam();
    EXPECT_EQ(installed, c.translated);
    EXPECT_EQ(TFillReport::Summary(1'000'001, 41'400us, 24'002'560), c.summary);
    EXPECT_EQ(TFillReport::Progress(500'000, 1'000'001), c.progress);

    TLabel label;
    TFillReport report(label);
    report.FillStarted(100);
    report.FillSuperseded();
    EXPECT_EQ(label.text(), c.takenOver);
    report.FillFailed();
    EXPECT_EQ(label.text(), c.failed);
    report.FillStarted(100);
    report.FillStopped();
    EXPECT_EQ(label.text(), c.stopped);
}

TEST_P(Language, FitsTheLongestFiguresInTheWindowsLabel)
{
    TForm1 form;
    ASSERT_TRUE(ShowActive(form));
    const QFontMetrics metrics = form.Label1->fontMetrics();
    for (const QString &line : TFillReport::Summary(1'000'001, 9'999ms, 999'900'000).split(u'\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), form.Label1->width()) << line.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(TFillReport::Progress(100, 100)), form.Label1->width());
}

TEST_P(Language, TellsARowsPositionInTheLocalesLanguage)
{
    TForm1 form;
    ASSERT_TRUE(ShowActive(form));
    form.SpinEdit1->SetValue(50'000);
    form.Button1Click(nullptr);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form.ListBox1);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface *row = list->tableInterface()->cellAt(2, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Description), GetParam().rowPosition);
}

// Each button tells what it does, to a screen reader as its description and to the pointer as its tooltip,
// in the locale's language; its caption stays as it is.
TEST_P(Language, TheButtonsTellWhatTheyDoInTheLocalesLanguage)
{
    TForm1 form;
    ASSERT_TRUE(ShowActive(form));
    const struct
    {
        TButton *button;
        QStringView caption, tells;
    } buttons[] = {{form.Button1, u"lbStandard", GetParam().standardTells},
                   {form.Button2, u"lbVirtual", GetParam().virtualTells}};
    for (const auto &c : buttons) {
        SCOPED_TRACE(c.caption.toString().toStdString());
        EXPECT_EQ(c.button->text(), c.caption);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.caption);
        EXPECT_EQ(accessible->text(QAccessible::Description), c.tells);
        EXPECT_EQ(c.button->toolTip(), c.tells); // window_language shows it under the pointer
    }
}

// The entry's context menu takes its words from these, in the toolkit's own contexts; the window test
// window_language opens the menu itself.
TEST_P(Language, GivesTheToolkitsOwnWordsInTheLocalesLanguage)
{
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), GetParam().undo);
    EXPECT_EQ(QCoreApplication::translate("QAbstractSpinBox", "&Step up"), GetParam().stepUp);
}

// The program looks for its translations by their bare names in :/i18n, wherever the build's tools would
// have put them; a folder of their own there (from their path in the build) leaves every word in English.
TEST(Translations, LieUnderTheirBareNamesWhereTheProgramLooks)
{
    const QDir folder(u":/i18n"_s);
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name).join(u' '),
              u"listfill_en.qm listfill_ja.qm"_s);
}

// The list's errors, as the window's report shows them, speak the system's language: Japanese under a
// Japanese locale, exactly as that system words them, and English elsewhere; standard error reads English.
TEST_P(Language, GivesTheErrorsInTheLocalesLanguageAndEnglishForStandardError)
{
    const bool japanese = GetParam().locale.language() == QLocale::Japanese;
    const struct
    {
        TErrorText text;
        const char *japanese;
        const char *english;
    } cases[] = {
        {ErrorText::ListIndexOutOfBounds(-1), "リストのインデックスが範囲を超えています (-1)",
         "List index out of bounds (-1)"},
        {ErrorText::CannotInsertLine(), "行を挿入できません", "The line cannot be inserted"},
        {ErrorText::CountNeedsVirtualStyle(u"ListBox1"_s),
         "リストボックス (ListBox1) の Count を設定するには Virtual スタイルでなければなりません",
         "The list box (ListBox1) must have the Virtual style for its Count to be set"},
        {ErrorText::CountRejected(u"ListBox1"_s), "ListBox1.Count の値を設定しようとしてエラーが起きました",
         "An error occurred while setting the value of ListBox1.Count"},
        {ErrorText::OutOfMemory(), "メモリが不足しています", "Out of memory"},
        {ErrorText::UnknownError(), "不明なエラーが発生しました", "An unknown error occurred"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(c.text.Shown.toStdString(), japanese ? c.japanese : c.english);
        EXPECT_EQ(c.text.English.toStdString(), c.english);
        const EListError error(c.text);
        EXPECT_EQ(error.Message(), c.text.Shown);
        EXPECT_STREQ(error.what(), c.english);
    }
    EXPECT_EQ(TErrorReport::MessageOf(std::make_exception_ptr(std::bad_alloc())).toStdString(),
              japanese ? "メモリが不足しています" : "Out of memory");
    EXPECT_EQ(TErrorReport::MessageOf(std::make_exception_ptr(EOutOfMemory())), ErrorText::OutOfMemory().Shown);
}

// Japan groups digits in threes with a comma, as English does; Germany with a full stop, and its decimal
// point is a comma; the toolkit's own words are in German there, though the program's are not. The C
// locale groups none; there the figures are written as in English.
INSTANTIATE_TEST_SUITE_P(
    , Language,
    testing::Values(
        LanguageCase{
            "Japanese", QLocale(QLocale::Japanese, QLocale::Japan), true, u"1,000,001 行\n41 ms\nリスト 24.0 MB",
            u"生成中 49%", u"引き継ぎ", u"中止", u"失敗", u"50,001 行中 3 行目", u"元に戻す(&U)", u"上(&S)",
            u"入力した数の行を生成し、各行の写しをリストに入れます",
            u"入力した数の行を生成してリストに表示します。リストは行数だけを持ち、表示する行をその都度読みます"},
        LanguageCase{"English", QLocale(QLocale::English, QLocale::UnitedKingdom), true,
                     u"1,000,001 rows\n41 ms\nlist 24.0 MB", u"lines 49%", u"taken over", u"stopped", u"failed",
                     u"row 3 of 50,001", u"&Undo", u"&Step up", kStandardTells, kVirtualTells},
        LanguageCase{"CLocale", QLocale::c(), false, u"1,000,001 rows\n41 ms\nlist 24.0 MB", u"lines 49%",
                     u"taken over", u"stopped", u"failed", u"row 3 of 50001", u"&Undo", u"&Step up", kStandardTells,
                     kVirtualTells},
        LanguageCase{"GermanHasNoTranslation", QLocale(QLocale::German, QLocale::Germany), false,
                     u"1.000.001 rows\n41 ms\nlist 24,0 MB", u"lines 49%", u"taken over", u"stopped", u"failed",
                     u"row 3 of 50.001", u"&Rückgängig", u"&Inkrementieren", kStandardTells, kVirtualTells}),
    [](const testing::TestParamInfo<LanguageCase> &info) { return info.param.name; });

} // namespace
