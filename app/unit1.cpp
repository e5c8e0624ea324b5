#include "unit1.h"

#include "tapplication.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : TForm(parent)
{
    setupUi(this);
    FFiller.emplace(FTextDataList, *ListBox1, *Application, [this] { return SpinEdit1->Value(); });
}

void TForm1::FormShow(QObject *)
{
    FTextDataList = std::make_unique<TStringList>();
}

void TForm1::Button1Click(QObject *)
{
    FFiller->StandardFill();
}

void TForm1::Button2Click(QObject *)
{
    FFiller->VirtualFill();
}

void TForm1::FormCloseQuery(QObject *, bool &)
{
    FTextDataList.reset(); // the field is null before the list is deleted
}

void TForm1::ListBox1Data(QWidget *, int Index, QString &Data)
{
    Data = FTextDataList ? FTextDataList->Strings(Index) : QString();
}
