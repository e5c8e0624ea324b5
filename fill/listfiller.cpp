#include "listfiller.h"

#include "generation.h"
#include <core/tstringlist.h>

#include <QScopeGuard>

TListFiller::TListFiller(std::unique_ptr<TStringList> &dataList, IListBox &list, IEventPump &pump,
                         std::function<int()> readN)
    : FDataList(dataList)
    , FList(list)
    , FPump(pump)
    , FReadN(std::move(readN))
{
}

TFillResult TListFiller::StandardFill()
{
    if (!Regenerate(lbStandard))
        return TFillResult::Superseded;
    IListItems &items = FList.Items();
    items.BeginUpdate();
    const auto endUpdate = qScopeGuard([&items] { items.EndUpdate(); });
    items.Assign(*FDataList);
    return TFillResult::Shown;
}

TFillResult TListFiller::VirtualFill()
{
    if (!Regenerate(lbVirtual))
        return TFillResult::Superseded;
    FList.SetCount(FDataList->Count());
    return TFillResult::Shown;
}

bool TListFiller::Regenerate(TListBoxStyle style)
{
    const quint64 fill = ++FNewestFill;
    FList.SetStyle(style);
    FList.Items().Clear();
    if (!FDataList)
        FDataList = std::make_unique<TStringList>();
    const TStringList *lines = FDataList.get();
    return GenerateLines(*FDataList, FReadN, FPump,
                         [this, fill, lines] { return fill == FNewestFill && FDataList.get() == lines; });
}
