#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <vector>

namespace tavrine {

// The images the song view paints its tiles into, and those it keeps to paint into again.
//
// Memory the allocator gives back to the system comes back as fresh pages, each a page fault
// when a tile is first painted into it, which costs more than the painting. So the images of
// tiles let go of are kept as spares (about a first screen's worth), and spares for the next
// song are made ahead and touched on a worker thread.
class TileImages {
public:
    TileImages();

    // An image for a tile `width` × `height` view pixels: a spare of that size, ratio and format
    // (painting covers every pixel), or a new one.
    QImage take(double width, double height, qreal pixelRatio, const QColor& background);
    // The image of a tile let go of. A scene graph node may still show it: it becomes a spare
    // only at reuseRetired.
    void retire(QImage image);
    // The images retired so far become spares; called once no node shows them any more.
    void reuseRetired();
    // Has up to `count` spare full tiles (`width` view pixels wide) made here and touched on a
    // worker thread (see touchedTileImages); nothing while an earlier batch is being touched.
    void warm(int count, double width, qreal pixelRatio, const QColor& background);

    // Images made for want of a spare.
    int made() const { return m_made; }
    int spares() const { return int(m_spare.size()); }
    // Where the spares' pixels are.
    std::vector<const uchar*> spareMemory() const;

private:
    void keepWarmed();

    std::vector<QImage> m_retired;
    std::vector<QImage> m_spare;
    int m_made = 0;
    // The worker that touches spare images holds nothing of the view: a view that goes while
    // it runs neither waits for it nor hears from it again.
    QFutureWatcher<std::vector<QImage>> m_maker;
};

} // namespace tavrine
