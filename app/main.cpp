// SPDX-License-Identifier: MIT
#include <app/commandline.h>
#include <app/programicon.h>
#include <app/translation.h>
#include <app/unit1.h>
#include <widgets/tapplication.h>

#include <listfill-config.h>

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

QStringList Arguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the toolkit starts, so that help, the version and a refused command line are told
    // whether or not a window could be shown.
    const TCommandLine commandLine(Arguments(argc, argv), QStringLiteral(LISTFILL_VERSION));
    if (commandLine.Request() != TCommandLine::TRequest::Run)
        return commandLine.Answer();
    TApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(LISTFILL_APP_ID)); // the menu entry's id
    // Starts the toolkit, or tells in one line why it cannot: it would abort on a display it cannot open,
    // and wait for good on a thread it could not start.
    if (const QString reason = Application->Initialize(); !reason.isEmpty()) {
        std::fprintf(stderr, LISTFILL_NAME ": %s\n", qPrintable(reason));
        return 1;
    }
    // The icon theme's lookup and the icon's images would hold the window up: set once it is there.
    Application->WhenShown([] { QApplication::setWindowIcon(ProgramIcon()); });
    QTranslator translation, toolkitTranslation;
    InstallTranslation(translation, QLocale::system());
    InstallToolkitTranslation(toolkitTranslation, QLocale::system());
    Application->CreateForm(Form1);
    return Application->Run();
}
