#include "unit1.h"
#include <widgets/tapplication.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const QString reason = NoDisplayReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "listfill: %s\n", qPrintable(reason));
        return 1;
    }
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
