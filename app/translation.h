// SPDX-License-Identifier: MIT
#pragma once

class QLocale;
class QTranslator;

/// Loads into `translator` the program's own words (those of the cost label) in the language of `locale`,
/// from the translations built into the program, and installs it in the application. Returns false, and
/// installs nothing, when none ships for that language; the words then stay in English.
bool InstallTranslation(QTranslator &translator, const QLocale &locale);
