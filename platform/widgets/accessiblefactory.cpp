// SPDX-License-Identifier: MIT
#include <widgets/accessiblefactory.h>

#include <widgets/tlistbox.h>
#include <widgets/tlistboxaccessible.h>

#include <QAccessibleWidget>

QAccessibleInterface *CreateAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TListBox"))
        if (auto *list = qobject_cast<TListBox *>(object))
            return new TListBoxAccessible(list);
    if (className == QLatin1String("TForm") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

void InstallAccessibleFactory()
{
    QAccessible::installFactory(CreateAccessible);
}
