// SPDX-License-Identifier: MIT
#include <app/programicon.h>

#include <listfill-config.h>

#include <QDirIterator>

QIcon ProgramIcon()
{
    // Renders of the drawing in packaging/, built in as PNG images: the toolkit reads those without a
    // plugin, where an SVG icon would need one that the program does not otherwise need.
    QIcon builtIn;
    for (QDirIterator it(QStringLiteral(":/listfill/icons"), {QStringLiteral("*.png")}); it.hasNext();)
        builtIn.addFile(it.next());
    return QIcon::fromTheme(QStringLiteral(LISTFILL_APP_ID), builtIn);
}
