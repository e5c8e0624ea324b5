// SPDX-License-Identifier: MIT
#include <app/translation.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

bool InstallTranslation(QTranslator &translator, const QLocale &locale)
{
    // Tries the locale's user-interface languages in order, such as listfill_ja_JP.qm, then listfill_ja.qm.
    if (!translator.load(locale, u"listfill"_s, u"_"_s, u":/i18n"_s))
        return false;
    return QCoreApplication::installTranslator(&translator);
}
