// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;
class TLabel;

/// Tells a screen reader a short text, such as the outcome of a long action, without moving the focus.
/// The toolkit has no call for that. Screen readers speak a notification the moment it shows, so the
/// text is told as a notification that shows inside the accessible object of `source`, the label that
/// the text belongs to (see CreateAccessible): TAnnouncement is a child of that label, and the label's
/// accessible object finds it there.
///
/// A text is told once the current event has been handled. While a modal window is up, such as the
/// message box that reports an error, it waits until that is gone and the focus is back, so that the
/// message is heard first and the text then. A newer text replaces one not yet told.
class TAnnouncement : public QObject
{
    Q_OBJECT

public:
    explicit TAnnouncement(TLabel &source);

    /// Tells `text` soon (see above).
    void Tell(const QString &text);
    /// Forgets the text not yet told, if any.
    void Cancel();
    /// Whether a text waits to be told; for tests.
    bool Waiting() const { return FTimer.isActive(); }

    /// The text told last, which the notification holds; empty before the first.
    const QString &Told() const { return FTold; }
    /// The announcement of `source`, or null where it has none.
    static TAnnouncement *Of(const QWidget *source);

private:
    void TryToTell();
    /// Tells `text` now.
    void TellNow(const QString &text);

    TLabel &FSource;
    QTimer FTimer{this}; // the announcement's child, where a test finds it: each timeout is one look
    QString FText;
    QString FTold;
    int FTries = 0;
};
