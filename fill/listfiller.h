#pragma once

#include <core/listboxapi.h>

#include <QtGlobal>

#include <functional>
#include <memory>

class IEventPump;
class TStringList;

/// How a fill ended.
enum class TFillResult {
    Shown, ///< the list shows the lines
    Superseded, ///< a newer fill, or the data list's release, stopped it before it handed anything over
};

/// The window's two ways of filling its list: each regenerates the data list, then hands it to the list.
/// The generation pumps events, so a fill can start while another one runs. The newest fill wins: an older
/// one stops at its next pump and hands nothing over. A data list released meanwhile is never touched
/// again, and the next fill makes a fresh one.
class TListFiller
{
public:
    /// `dataList` is the window's data list, `readN` reads the number entry.
    TListFiller(std::unique_ptr<TStringList> &dataList, IListBox &list, IEventPump &pump, std::function<int()> readN);

    /// The standard style: the list gets its own copy of all N + 1 lines. The list's redrawing resumes
    /// even when it cannot take them all.
    TFillResult StandardFill();

    /// The virtual style: the list is told that there are N + 1 rows and asks for each row's text.
    TFillResult VirtualFill();

private:
    /// Puts the list in `style`, empties it and regenerates the data list; false when superseded.
    bool Regenerate(TListBoxStyle style);

    std::unique_ptr<TStringList> &FDataList;
    IListBox &FList;
    IEventPump &FPump;
    std::function<int()> FReadN;
    quint64 FNewestFill = 0;
};
