// SPDX-License-Identifier: MIT
#include <widgets/announcement.h>

#include <widgets/tlabel.h>

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <utility>

using namespace std::chrono_literals;

namespace {

// How often it looks again whether a modal window has gone and the focus is back.
constexpr auto kRetryPeriod = 100ms;
// Once the modal window is gone, the focus comes back when the window system has activated our window
// again, within a few tens of milliseconds where a window manager runs; past this many looks without it,
// as where none runs, the text is told all the same, in time to be heard as the answer to the key.
constexpr int kTriesForTheFocus = 5;

bool ModalWindowUp()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

bool FocusIsBack()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus->isVisible() && focus->isActiveWindow();
}

} // namespace

TAnnouncement::TAnnouncement(TLabel &source)
    : QObject(&source)
    , FSource(source)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TAnnouncement::TryToTell);
}

TAnnouncement *TAnnouncement::Of(const QWidget *source)
{
    return source ? source->findChild<TAnnouncement *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TAnnouncement::Tell(const QString &text)
{
    FText = text;
    FTries = 0;
    FTimer.start(0);
}

void TAnnouncement::Cancel()
{
    FTimer.stop();
    FText.clear();
}

void TAnnouncement::TryToTell()
{
    if (ModalWindowUp()) {
        FTries = 1; // from now on, wait for the focus to come back
        FTimer.start(kRetryPeriod);
        return;
    }
    if (FTries > 0 && !FocusIsBack() && FTries < kTriesForTheFocus) {
        ++FTries;
        FTimer.start(kRetryPeriod);
        return;
    }
    TellNow(std::exchange(FText, QString()));
}

void TAnnouncement::TellNow(const QString &text)
{
    FTold = text;
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    // The notification is the one child of the label's accessible object. Its new name is told first:
    // a screen reader that keeps the names it has read would speak the old text.
    QAccessibleEvent named(&FSource, QAccessible::NameChanged);
    named.setChild(0);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent event(&FSource, QAccessible::ObjectShow);
    event.setChild(0);
    QAccessible::updateAccessibility(&event);
}
