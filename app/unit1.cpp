#include "unit1.h"

#include <widgets/tapplication.h>

#include <functional>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : TForm(parent)
{
    setupUi(this);
    FReport.emplace(*Label1, [this] { return FTextDataList ? FTextDataList->Count() : 0; });
    FFiller.emplace(FTextDataList, *ListBox1, *Application, [this] {
        const int n = SpinEdit1->Value();
        FReport->Generating(n + 1);
        return n;
    });
}

void TForm1::FormShow(QObject *)
{
    FTextDataList = std::make_unique<TStringList>();
}

void TForm1::Button1Click(QObject *)
{
    Fill(&TListFiller::StandardFill);
}

void TForm1::Button2Click(QObject *)
{
    Fill(&TListFiller::VirtualFill);
}

void TForm1::Fill(TFillResult (TListFiller::*fill)())
{
    const quint64 report = FReport->Begin();
    try {
        const TFillResult result = std::invoke(fill, *FFiller);
        FReport->End(report, result, ListBox1->Items().Count(), ListBox1->RowBytes());
    } catch (...) {
        FReport->Failed(report);
        throw;
    }
}

void TForm1::FormCloseQuery(QObject *, bool &)
{
    FTextDataList.reset(); // the field is null before the list is deleted
}

void TForm1::ListBox1Data(QWidget *, int Index, QString &Data)
{
    Data = FTextDataList ? FTextDataList->Strings(Index) : QString();
}
