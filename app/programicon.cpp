// SPDX-License-Identifier: MIT
#include <app/programicon.h>

#include <listfill-config.h>

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

// Renders of the drawing in packaging/, built in as PNG images: the toolkit reads those without a
// plugin, where an SVG icon would need one that the program does not otherwise need.
constexpr std::array kSizes{16, 22, 24, 32, 48, 64, 128, 256};

QString BuiltInFile(int size)
{
    return QStringLiteral(":/listfill/icons/%1.png").arg(size);
}

// The built-in icon, read from its image each time it is asked for. The window system copies a window's
// icon when it is set, so nothing here keeps the images decoded; and since each size is read as the PNG
// it is, the toolkit's image plugins are never loaded to guess its format.
class TBuiltInIconEngine final : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        if (size.isEmpty())
            return {};
        const int wanted = qMin(size.width(), size.height());
        int best = kSizes.back();
        for (const int available : kSizes) {
            if (available >= wanted) {
                best = available;
                break;
            }
        }
        QImageReader reader(BuiltInFile(best), "png");
        reader.setAutoDetectImageFormat(false);
        QPixmap image = QPixmap::fromImage(reader.read());
        if (image.isNull() || image.size() == size)
            return image;
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap image = pixmap(rect.size(), mode, state);
        painter->drawPixmap(
            rect.topLeft() + QPoint((rect.width() - image.width()) / 2, (rect.height() - image.height()) / 2), image);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        QList<QSize> sizes;
        for (const int size : kSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        const int side = qMin(qMin(size.width(), size.height()), kSizes.back());
        return {side, side};
    }

    QIconEngine *clone() const override { return new TBuiltInIconEngine; }
    QString key() const override { return QStringLiteral("listfill-built-in"); }
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon::fromTheme(QStringLiteral(LISTFILL_APP_ID), QIcon(new TBuiltInIconEngine));
}
