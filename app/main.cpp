// SPDX-License-Identifier: MIT
#include <app/commandline.h>
#include <app/translation.h>
#include <app/unit1.h>
#include <display/displaycheck.h>
#include <widgets/tapplication.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Asked before the toolkit starts, since it aborts on a display it cannot open.
    if (const QString reason = PrepareDisplay(argc, argv); !reason.isEmpty()) {
        // Help and the version are still told where no window can be shown.
        const QCoreApplication core(argc, argv);
        if (AsksForHelpOrVersion(QCoreApplication::arguments()))
            return *HandleCommandLine(QCoreApplication::arguments());
        std::fprintf(stderr, "listfill: %s\n", qPrintable(reason));
        return 1;
    }
    TApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(LISTFILL_APP_ID)); // the menu entry's id
    Application->Initialize();
    // The toolkit has taken its own arguments out by now; what is left is ours.
    if (const std::optional<int> exitCode = HandleCommandLine(QCoreApplication::arguments()))
        return *exitCode;
    QTranslator translation;
    InstallTranslation(translation, QLocale::system());
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
