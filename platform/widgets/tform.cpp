// SPDX-License-Identifier: MIT
#include <widgets/tform.h>

#include <widgets/errorreport.h>

#include <QCloseEvent>
#include <QLayout>
#include <QScreen>

#include <algorithm>

TForm::TForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void TForm::Show()
{
    // The layout sets the window's size limits. Settled before the native window is made, they reach
    // the window system with the first map, so a window manager never sees them change; the offscreen
    // platform cannot pass on a later change at all, and warns.
    ensurePolished();
    if (QLayout *layout = this->layout())
        layout->activate();
    show();
}

QString TForm::FontName() const
{
    const QStringList families = font().families();
    return families.isEmpty() ? font().family() : families.first();
}

void TForm::SetFontName(const QString &name)
{
    QFont f = font();
    f.setFamilies(QStringList{name} + FallbackFaces());
    setFont(f);
}

int TForm::FontHeight() const
{
    return font().pixelSize();
}

void TForm::SetFontHeight(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

QStringList TForm::FallbackFaces()
{
    return {QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")};
}

void TForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        Dispatch([this] { Q_EMIT OnShow(this); });
        CentreOnScreen();
    }
    QWidget::showEvent(event);
}

void TForm::CentreOnScreen()
{
    const QRect desktop = screen()->geometry();
    const QSize size = frameGeometry().size();
    move(std::max(desktop.left(), desktop.left() + (desktop.width() - size.width()) / 2),
         std::max(desktop.top(), desktop.top() + (desktop.height() - size.height()) / 2));
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    bool answered = false; // an error in the handler keeps the window open
    Dispatch([&] {
        Q_EMIT OnCloseQuery(this, canClose);
        answered = true;
    });
    return answered && canClose;
}

void TForm::closeEvent(QCloseEvent *event)
{
    event->setAccepted(CloseQuery());
    if (event->isAccepted())
        Q_EMIT Closed();
}
