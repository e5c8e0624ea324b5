// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>

/// A top-level window with a sizeable frame, a system menu and a close box, but no minimise or
/// maximise button, in the button-face colour. It raises OnShow before it first appears, centres itself
/// on the screen, and raises OnCloseQuery when it is asked to close. Its controls take its font.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)

public:
    explicit TForm(QWidget *parent = nullptr);

    /// Lays the form out, so that the window system learns its size limits when it first maps it, then
    /// shows it, raising OnShow first. Show forms through this rather than QWidget::show().
    void Show();

    /// Asks the close question through OnCloseQuery without closing the form: whether it may close.
    /// An error in the handler answers no.
    bool CloseQuery();

    /// The font face that the form asks for; the faces of FallbackFaces() stand in when it is missing.
    QString FontName() const;
    void SetFontName(const QString &name);
    /// The font's character height in pixels.
    int FontHeight() const;
    void SetFontHeight(int pixels);

    /// Faces tried in turn when the named one is not installed: gothic faces found on Linux desktops.
    static QStringList FallbackFaces();

Q_SIGNALS:
    void OnShow(QObject *Sender);
    /// Leave CanClose true to let the window close.
    void OnCloseQuery(QObject *Sender, bool &CanClose);
    /// Raised when the form has agreed to close; the application ends the program when its main form has.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CentreOnScreen();
};
