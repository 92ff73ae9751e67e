#pragma once

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace tavrine {

// Loads a picture of the content folder's "Pictures" at `percent` of the profile's picture
// size; a null image when it cannot be loaded.
using PictureLoader = std::function<QCoro::Task<QImage>(const QString& name, double percent)>;
// The same, read at once on the calling thread (a worker's).
using PictureReader = std::function<QImage(const QString& name, double percent)>;

// The largest picture a song may show, whatever size it asks for: a side of at most 16384
// pixels and at most 16 million pixels (64 MB as 32-bit colour, twice that with the inverted
// copy of the light theme). Beyond that no screen shows the picture whole, and hostile sizes
// ({picturesize: 2147483647}) would take all memory. The bound is fixed rather than the
// view's size: the picture is scaled once per load, on a worker, before the song is laid out,
// and the view changes size (full screen, a moved window) without reloading it.
inline constexpr double kMaxPictureSide = 16384;
inline constexpr double kMaxPicturePixels = 16.0 * 1024 * 1024;

// The size a picture of `size` pixels gets at `percent` of its width (truncated; the height in
// proportion, at least 1), shrunk in proportion to the bounds above; empty when the width
// comes to less than one pixel. Computed before anything is allocated.
QSize boundedPictureSize(QSize size, double percent);

// Reads, decodes and scales one picture to boundedPictureSize; PNG bytes, or empty when the
// file is missing or not an image. Runs on a worker thread: plain arguments only.
QByteArray decodeAndScalePicture(const QString& path, double percent);

// Decodes and scales `contentFolder`/"Pictures"/`name` on a worker thread, at
// `percent` × `pictureSize` / 100 percent of its width; a null image when it cannot be loaded.
QCoro::Task<QImage> loadFolderPicture(QString contentFolder, QString name, double percent, qint64 pictureSize);

// The same, read at once on the calling thread; what a translation on a worker thread uses.
QImage readFolderPicture(const QString& contentFolder, const QString& name, double percent, qint64 pictureSize);

// The same as a loader bound to one folder and picture size.
PictureLoader makeFolderPictureLoader(const QString& contentFolder, qint64 pictureSize);

} // namespace tavrine
