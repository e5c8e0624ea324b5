// SPDX-License-Identifier: MIT
#include <app/unit1.h>

#include <widgets/tapplication.h>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : TForm(parent)
{
    setupUi(this);
    // Called at once while the list paints, not through the event queue: a row's text is needed there.
    ListBox1->SetOnData([this](QWidget *Control, int Index, QString &Data) { ListBox1Data(Control, Index, Data); });
    FReport.emplace(*Label1);
    FFiller = std::make_unique<TListFiller>(ListBox1->Items(), *Application, *FReport);
}

void TForm1::FormShow(QObject *)
{
    ReleaseDataList(); // a fill that still runs on the list held until now stops
    FTextDataList = std::make_unique<TStringList>();
}

void TForm1::Button1Click(QObject *)
{
    Fill(lbStandard);
}

void TForm1::Button2Click(QObject *)
{
    Fill(lbVirtual);
}

void TForm1::Fill(TListBoxStyle style)
{
    const int n = SpinEdit1->Value();
    SpinEdit1->SetValue(n); // shows the value used, also when the focus stayed in the entry
    if (!FTextDataList)
        FTextDataList = std::make_unique<TStringList>();
    FFiller->Fill(style, *FTextDataList, n);
}

void TForm1::FormCloseQuery(QObject *, bool &)
{
    ReleaseDataList();
}

void TForm1::ReleaseDataList()
{
    if (!FTextDataList)
        return;
    FTextDataList.reset(); // the field is null before the list is deleted
    FFiller->DataListReleased();
}

void TForm1::ListBox1Data(QWidget *, int Index, QString &Data)
{
    Data = FTextDataList ? FTextDataList->Strings(Index) : QString();
}
