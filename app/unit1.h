// SPDX-License-Identifier: MIT
#pragma once

#include <app/fillreport.h>
#include <app/ui_unit1.h>
#include <core/tstringlist.h>
#include <fill/listfiller.h>
#include <widgets/tform.h>

#include <memory>
#include <optional>

/// The program's window: a list on the left, and on the right a panel with the buttons "lbStandard" and
/// "lbVirtual" and the number entry that says how many lines to make. Its controls and the binding of
/// their events to the handlers below come from the stored layout, unit1.ui. Below the entry, Label1 tells
/// what the last fill cost.
class TForm1 : public TForm, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    /// The data list, or null before the window is shown and after it has been asked to close.
    const TStringList *TextDataList() const { return FTextDataList.get(); }

public Q_SLOTS:
    void FormShow(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);

public:
    /// The list's data handler (TListBox::SetOnData): the data list's line `Index`, or empty without one.
    void ListBox1Data(QWidget *Control, int Index, QString &Data);

private:
    /// Fills the list in `style` with as many lines as the entry asks for, read once at the press; makes
    /// a data list first when there is none.
    void Fill(TListBoxStyle style);
    /// Releases the data list, if there is one, and tells the running fills so.
    void ReleaseDataList();

    /// The data list: made when the window is shown or, after a release, at the next press; released
    /// when the window is asked to close. Nothing else makes or releases it.
    std::unique_ptr<TStringList> FTextDataList;
    std::optional<TFillReport> FReport;
    std::unique_ptr<TListFiller> FFiller;
};

/// The main window, created by the application object.
extern TForm1 *Form1;
