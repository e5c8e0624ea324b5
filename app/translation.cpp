// SPDX-License-Identifier: MIT
#include <app/translation.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace {

// Tries the locale's user-interface languages in order, such as <name>_ja_JP.qm, then <name>_ja.qm.
bool Install(QTranslator &translator, const QLocale &locale, const QString &name, const QString &folder)
{
    if (!translator.load(locale, name, u"_"_s, folder))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace

bool InstallTranslation(QTranslator &translator, const QLocale &locale)
{
    return Install(translator, locale, u"listfill"_s, u":/i18n"_s);
}

bool InstallToolkitTranslation(QTranslator &translator, const QLocale &locale)
{
    // Debian's qt6-translations-l10n; only the words of Qt's base module are shown here.
    return Install(translator, locale, u"qtbase"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
