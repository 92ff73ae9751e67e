#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <functional>

namespace tavrine {

// Loads a picture of the content folder's "Pictures" at `percent` of the profile's picture
// size; a null image when it cannot be loaded.
using PictureLoader = std::function<QCoro::Task<QImage>(const QString& name, double percent)>;

// Reads, decodes and scales one picture to `percent` of its width; PNG bytes, or empty
// when the file is missing or not an image. Runs on a worker thread: plain arguments only.
QByteArray decodeAndScalePicture(const QString& path, int percent);

// Decodes and scales `contentFolder`/"Pictures"/`name` on a worker thread, at
// `percent` × `pictureSize` / 100 percent of its width; a null image when it cannot be loaded.
QCoro::Task<QImage> loadFolderPicture(QString contentFolder, QString name, double percent, qint64 pictureSize);

// The same as a loader bound to one folder and picture size.
PictureLoader makeFolderPictureLoader(const QString& contentFolder, qint64 pictureSize);

} // namespace tavrine
