// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

/// The accessible object of our own controls, for the toolkit's accessibility: a form is a window named
/// by its caption, a button a push button named by its caption, a list box a TListBoxAccessible, a label
/// a status bar named by its accessible name, its text being its description, with the notification of
/// its TAnnouncement as its one child, and a panel a plain container; each tells its place in the
/// screen's pixels (see ToScreenPixels). Null for every other class, which the toolkit then serves
/// itself.
QAccessibleInterface *CreateAccessible(const QString &className, QObject *object);

/// Makes the toolkit use CreateAccessible. Called once, when the application starts.
void InstallAccessibleFactory();
