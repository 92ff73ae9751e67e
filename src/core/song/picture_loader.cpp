#include "core/song/picture_loader.h"

#include "core/util/file_io.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <algorithm>
#include <cmath>

namespace tavrine {

QByteArray decodeAndScalePicture(const QString& path, int percent)
{
    QImageReader reader(existingPathForm(path));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const int width = int(qint64(image.width()) * percent / 100);
    if (width <= 0)
        return {};
    // The height follows in proportion, but never below one pixel: a very wide picture
    // scaled down stays visible instead of vanishing.
    const int height = std::max(1, int(std::lround(double(image.height()) * width / image.width())));
    const QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        return {};
    return png;
}

QCoro::Task<QImage> loadFolderPicture(QString contentFolder, QString name, double percent, qint64 pictureSize)
{
    if (contentFolder.isEmpty())
        co_return QImage();
    const QString path = contentFolder + QStringLiteral("/Pictures/") + name;
    const int resize = int(std::round(percent * double(pictureSize) / 100.0));
    const QByteArray png = co_await QtConcurrent::run(decodeAndScalePicture, path, resize);
    co_return png.isEmpty() ? QImage() : QImage::fromData(png, "PNG");
}

PictureLoader makeFolderPictureLoader(const QString& contentFolder, qint64 pictureSize)
{
    return [contentFolder, pictureSize](const QString& name, double percent) {
        return loadFolderPicture(contentFolder, name, percent, pictureSize);
    };
}

} // namespace tavrine
