// SPDX-License-Identifier: MIT
#include <widgets/accessiblefactory.h>

#include <widgets/announcement.h>
#include <widgets/screenpixels.h>
#include <widgets/tlabel.h>
#include <widgets/tlistbox.h>
#include <widgets/tlistboxaccessible.h>

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {

/// What a control tells a screen reader without moving the focus (TAnnouncement): a notification, which
/// a screen reader speaks when it shows, named by the text told last. It is no widget of its own and is
/// not drawn, so it is never visible: a screen reader that reads the status bar on the user's command
/// reads only what is visible there, which is the label's text, once.
class TNotificationAccessible final : public QAccessibleInterface
{
public:
    explicit TNotificationAccessible(QWidget *source)
        : FSource(source)
    {
    }

    bool isValid() const override { return FSource; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FSource ? FSource->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FSource.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text type) const override
    {
        const TAnnouncement *told = TAnnouncement::Of(FSource);
        return type == QAccessible::Name && told ? told->Told() : QString();
    }

    QRect rect() const override { return {}; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.invalid = !FSource;
        return state;
    }

private:
    QPointer<QWidget> FSource;
};

/// A control of ours, whose place on the screen is told in the screen's pixels (see ToScreenPixels):
/// its rectangle, and the child at a point, which a screen reader gives in those pixels too.
class TPlacedAccessible : public QAccessibleWidget
{
public:
    TPlacedAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QRect rect() const override { return ToScreenPixels(widget(), QAccessibleWidget::rect()); }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QWidget *self = widget();
        QWidget *hit = self->childAt(self->mapFromGlobal(FromScreenPixels(self, QPoint(x, y))));
        while (hit && hit->parentWidget() != self)
            hit = hit->parentWidget();
        return hit ? QAccessible::queryAccessibleInterface(hit) : nullptr;
    }
};

/// A push button as the toolkit's own tells it, named by its caption and pressed by its Press action,
/// with its place in the screen's pixels.
class TButtonAccessible final : public TPlacedAccessible
{
public:
    explicit TButtonAccessible(QAbstractButton *button)
        : TPlacedAccessible(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutMnemonic(Button()->text());
        return TPlacedAccessible::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = TPlacedAccessible::state();
        const QAbstractButton *button = Button();
        state.pressed = button->isDown();
        state.checkable = button->isCheckable();
        state.checked = button->isChecked();
        if (const auto *push = qobject_cast<const QPushButton *>(button))
            state.defaultButton = push->isDefault();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + TPlacedAccessible::actionNames(); }
    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            TPlacedAccessible::doAction(name);
            return;
        }
        if (widget()->isEnabled())
            Button()->animateClick();
    }

private:
    QAbstractButton *Button() const { return static_cast<QAbstractButton *>(widget()); }

    /// The caption as it reads: "&&" is an ampersand, a single one marks the mnemonic.
    static QString WithoutMnemonic(const QString &caption)
    {
        QString name;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == u'&') {
                ++i; // what follows it stands for itself
                if (i == caption.size())
                    break;
            }
            name += caption[i];
        }
        return name;
    }
};

/// A label that tells the state of something, such as the outcome of the last fill: a status bar,
/// named by its accessible name ("what it tells"), its text being its description ("what it says now").
/// Its one child is the notification through which it tells its news (TAnnouncement).
class TStatusAccessible final : public TPlacedAccessible
{
public:
    explicit TStatusAccessible(TLabel *label)
        : TPlacedAccessible(label, QAccessible::StatusBar)
        , FNotification(QAccessible::registerAccessibleInterface(new TNotificationAccessible(label)))
    {
    }
    ~TStatusAccessible() override { QAccessible::deleteAccessibleInterface(FNotification); }
    TStatusAccessible(const TStatusAccessible &) = delete;
    TStatusAccessible &operator=(const TStatusAccessible &) = delete;

    QString text(QAccessible::Text type) const override
    {
        const auto *label = static_cast<const TLabel *>(widget());
        if (type == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        if (type == QAccessible::Description)
            return label->text();
        return QAccessibleWidget::text(type);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::accessibleInterface(FNotification) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == QAccessible::accessibleInterface(FNotification) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

private:
    QAccessible::Id FNotification;
};

} // namespace

QAccessibleInterface *CreateAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TListBox"))
        if (auto *list = qobject_cast<TListBox *>(object))
            return new TListBoxAccessible(list);
    if (className == QLatin1String("TButton"))
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            return new TButtonAccessible(button);
    if (className == QLatin1String("TLabel"))
        if (auto *label = qobject_cast<TLabel *>(object))
            return new TStatusAccessible(label);
    if (className == QLatin1String("TForm") && object->isWidgetType())
        return new TPlacedAccessible(static_cast<QWidget *>(object), QAccessible::Window);
    // A plain container, which a screen reader passes over, rather than an unnamed frame.
    if (className == QLatin1String("TPanel") && object->isWidgetType())
        return new TPlacedAccessible(static_cast<QWidget *>(object), QAccessible::Client);
    return nullptr;
}

void InstallAccessibleFactory()
{
    QAccessible::installFactory(CreateAccessible);
}
