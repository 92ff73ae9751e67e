#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <vector>

namespace tavrine {

// The parts of a painted image that differ from its plain background, in the image's pixels:
// rows with ink are joined into bands (blank runs shorter than `joinRows` stay inside a band),
// each band as wide as the ink in its rows. An image in a format other than 32 bits a pixel
// is one band, whole.
//
// A song is mostly background between and beside its lines; a view that draws only these
// bands over one fill of the background spares a CPU renderer from copying the empty pixels
// again on every frame of a scroll. (Cutting bands finer, a chord line into its chords, made
// more nodes than it saved pixels on Qt Quick's software renderer.)
std::vector<QRect> inkBands(const QImage& image, const QColor& background, int joinRows);

// The bands of `image` (as inkBands found them, in order) moved to the top of its own memory,
// one under the other from the left edge, each row as long as the widest band: the image that
// returns shares that memory (and keeps it alive); `image` itself no longer shows its picture.
// Band i starts at (0, the heights of the bands before it) in the packed image. A renderer
// copying a band then reads rows that follow one another in memory instead of a short piece of
// each of the picture's long rows, and no memory is taken for it (new memory costs a page
// fault per page, see touchedTileImages). No bands: a null image. An image in a format other
// than 32 bits a pixel is its own single band and is returned as it is.
QImage packInkBands(QImage& image, const std::vector<QRect>& bands);

} // namespace tavrine
