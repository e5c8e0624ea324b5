// SPDX-License-Identifier: MIT
#pragma once

class QLocale;
class QTranslator;

/// Loads into `translator` the program's own words (those of the cost label and the list's row positions)
/// in the language of `locale`, from the translations built into the program, and installs it in the
/// application. Returns false, and installs nothing, when none ships for that language; the words then
/// stay in English.
bool InstallTranslation(QTranslator &translator, const QLocale &locale);

/// Loads into `translator` the toolkit's own words, those of its menus and dialogs such as the entry's
/// context menu, in the language of `locale`, from the toolkit's translations folder, and installs it.
/// Returns false, and installs nothing, when the toolkit has none for that language installed.
bool InstallToolkitTranslation(QTranslator &translator, const QLocale &locale);
