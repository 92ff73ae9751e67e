/*
 * Turns a song's picture request into a bounded, scaled image. The requested percentage is
 * multiplied by the profile's picture size, the file is decoded and scaled to bounds fixed before
 * scaling, and the result travels as PNG bytes that become an image again. The coroutine does the
 * heavy step on a pool thread, the plain reader on its caller's thread, and both yield a null
 * image on failure.
 */
#include "core/song/picture_loader.h"

#include "core/util/file_io.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <algorithm>
#include <cmath>

namespace tavrine {

QSize boundedPictureSize(QSize size, double percent)
{
    // Written as a negation so that a NaN percentage is refused too.
    if (size.isEmpty() || !(percent > 0))
        return {};
    // In floating point first: a percent near 2^31 must not overflow on the way.
    double width = std::floor(size.width() * std::min(percent, 1.0e9) / 100.0);
    if (width < 1)
        return {};
    // The height follows in proportion, but never below one pixel: a very wide picture
    // scaled down stays visible instead of vanishing.
    double height = std::max(1.0, std::round(size.height() * width / size.width()));
    // The tightest of the bounds wins. 40000 x 100 at 100 percent gives 16384 / 40000 = 0.4096,
    // hence 16384 x 40.
    const double shrink = std::min({1.0, kMaxPictureSide / width, kMaxPictureSide / height,
                                    std::sqrt(kMaxPicturePixels / (width * height))});
    if (shrink < 1.0) {
        width = std::max(1.0, std::floor(width * shrink));
        height = std::max(1.0, std::floor(height * shrink));
    }
    return QSize(int(width), int(height));
}

QByteArray decodeAndScalePicture(const QString& path, double percent)
{
    QImageReader reader(existingPathForm(path));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize target = boundedPictureSize(image.size(), percent);
    if (target.isEmpty())
        return {};
    // The target already carries the proportions, so the ratio is ignored here; keeping it could
    // alter the rounded size again.
    const QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        return {};
    return png;
}

namespace {

QString picturePath(const QString& contentFolder, const QString& name)
{
    return contentFolder + QStringLiteral("/Pictures/") + name;
}

// Both factors are percentages: 33 percent at a picture size of 50 is 16.5, rounded to 17.
double pictureResize(double percent, qint64 pictureSize) { return std::round(percent * double(pictureSize) / 100.0); }

QImage fromPng(const QByteArray& png) { return png.isEmpty() ? QImage() : QImage::fromData(png, "PNG"); }

} // namespace

// The strings are taken by value because the coroutine outlives the caller's statement, and
// references could dangle across the suspension.
QCoro::Task<QImage> loadFolderPicture(QString contentFolder, QString name, double percent, qint64 pictureSize)
{
    if (contentFolder.isEmpty())
        co_return QImage();
    const QByteArray png = co_await QtConcurrent::run(decodeAndScalePicture, picturePath(contentFolder, name),
                                                      pictureResize(percent, pictureSize));
    co_return fromPng(png);
}

QImage readFolderPicture(const QString& contentFolder, const QString& name, double percent, qint64 pictureSize)
{
    if (contentFolder.isEmpty())
        return {};
    // Through PNG like the loader above, so that both give the very same pixels.
    return fromPng(decodeAndScalePicture(picturePath(contentFolder, name), pictureResize(percent, pictureSize)));
}

PictureLoader makeFolderPictureLoader(const QString& contentFolder, qint64 pictureSize)
{
    return [contentFolder, pictureSize](const QString& name, double percent) {
        return loadFolderPicture(contentFolder, name, percent, pictureSize);
    };
}

} // namespace tavrine
