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

} // namespace tavrine
