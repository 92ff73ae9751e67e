#include "ui/items/tile_images.h"

#include "core/song/song_tiles.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tavrine {

namespace {
// Spares kept: about a first screen's worth of tiles.
constexpr size_t kSpareImages = 6;
} // namespace

TileImages::TileImages()
{
    QObject::connect(&m_maker, &QFutureWatcher<std::vector<QImage>>::finished, &m_maker, [this] { keepWarmed(); });
}

QImage TileImages::take(double width, double height, qreal pixelRatio, const QColor& background)
{
    const QSize pixels = tilePixelSize(width, height, pixelRatio);
    const QImage::Format format = tileImageFormat(background);
    const auto spare = std::find_if(m_spare.begin(), m_spare.end(), [&](const QImage& candidate) {
        return candidate.size() == pixels && candidate.format() == format && candidate.devicePixelRatio() == pixelRatio;
    });
    if (spare == m_spare.end()) {
        ++m_made;
        return newTileImage(width, height, pixelRatio, background);
    }
    QImage reused = std::move(*spare);
    m_spare.erase(spare);
    return reused;
}

void TileImages::retire(QImage image)
{
    if (m_retired.size() < kSpareImages)
        m_retired.push_back(std::move(image));
}

void TileImages::reuseRetired()
{
    for (QImage& image : m_retired) {
        // Shared (a first screen painted ahead, kept with its song) is not ours to paint over.
        if (m_spare.size() < kSpareImages && image.isDetached())
            m_spare.push_back(std::move(image));
    }
    m_retired.clear();
}

void TileImages::warm(int count, double width, qreal pixelRatio, const QColor& background)
{
    count = std::min(count, int(kSpareImages) - int(m_spare.size()));
    if (m_maker.isRunning() || count <= 0 || width < 1)
        return;
    // Made here, touched there: memory a worker allocated would come from its own malloc
    // arena and go back there when its tile is let go of, and two arenas keep more memory
    // between them than one.
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i)
        images.push_back(newTileImage(width, kSongTileHeight, pixelRatio, background));
    m_maker.setFuture(QtConcurrent::run([images = std::move(images), background]() mutable {
        return touchedTileImages(std::move(images), background);
    }));
}

void TileImages::keepWarmed()
{
    // Taken out of the future, not copied: a copy would share each image with the one the
    // future keeps, and the first painting into it would copy it into fresh memory, the very
    // cost these images are made ahead to save. Images of another size or theme than the
    // view's now are never matched by take; they go with the vector.
    std::vector<QImage> images = m_maker.future().takeResult();
    for (QImage& image : images) {
        if (m_spare.size() < kSpareImages)
            m_spare.push_back(std::move(image));
    }
}

std::vector<const uchar*> TileImages::spareMemory() const
{
    std::vector<const uchar*> memory;
    for (const QImage& image : m_spare)
        memory.push_back(image.constBits());
    return memory;
}

} // namespace tavrine
