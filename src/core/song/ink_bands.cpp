#include "core/song/ink_bands.h"

#include <algorithm>
#include <cstring>

namespace tavrine {

namespace {

bool hasWholeWordPixels(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

// The background as the image stores it (a fill in the image's own format, so alpha and
// premultiplication match what the painter wrote).
quint32 storedPixel(QImage::Format format, const QColor& colour)
{
    QImage one(1, 1, format);
    one.fill(colour);
    quint32 pixel = 0;
    std::memcpy(&pixel, one.constBits(), sizeof pixel);
    return pixel;
}

// Pixels compared at once while looking for the ink in a row: memcmp compares many at a time
// where a loop compares one, and most of a painted tile is background.
constexpr int kRunPixels = 64;

// The first pixel of [from, to) that is not the background, or `to`; `plain` holds at least
// to - from background pixels.
const quint32* firstInk(const quint32* from, const quint32* to, const quint32* plain)
{
    while (to - from >= kRunPixels && std::memcmp(from, plain, sizeof(quint32) * kRunPixels) == 0)
        from += kRunPixels;
    while (from < to && *from == *plain)
        ++from;
    return from;
}

// The last pixel of [from, to) that is not the background; `from` is one.
const quint32* lastInk(const quint32* from, const quint32* to, const quint32* plain)
{
    while (to - from > kRunPixels && std::memcmp(to - kRunPixels, plain, sizeof(quint32) * kRunPixels) == 0)
        to -= kRunPixels;
    do
        --to;
    while (*to == *plain);
    return to;
}

} // namespace

std::vector<QRect> inkBands(const QImage& image, const QColor& background, int joinRows)
{
    if (image.isNull())
        return {};
    if (!hasWholeWordPixels(image.format()))
        return {image.rect()};

    const int width = image.width();
    // A row of nothing but background, to compare the image's rows with.
    const std::vector<quint32> plain(size_t(width), storedPixel(image.format(), background));
    const size_t rowBytes = sizeof(quint32) * size_t(width);
    std::vector<QRect> bands;
    // The band being gathered: its first and last ink rows and the ink's columns so far.
    int top = -1, bottom = -1, left = width, right = -1;
    auto closeBand = [&] {
        if (top >= 0)
            bands.emplace_back(QPoint(left, top), QPoint(right, bottom));
        top = -1;
        left = width;
        right = -1;
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        const auto* end = row + width;
        if (std::memcmp(row, plain.data(), rowBytes) == 0)
            continue;
        const quint32* first = firstInk(row, end, plain.data());
        // The last ink pixel: searched from the right, it stops at `first` at worst.
        const quint32* last = lastInk(first, end, plain.data());
        if (top >= 0 && y - bottom - 1 >= joinRows)
            closeBand();
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, int(first - row));
        right = std::max(right, int(last - row));
    }
    closeBand();
    return bands;
}

QImage packInkBands(QImage& image, const std::vector<QRect>& bands)
{
    if (bands.empty() || image.isNull())
        return {};
    if (!hasWholeWordPixels(image.format()))
        return image;
    int width = 0;
    int height = 0;
    for (const QRect& band : bands) {
        width = std::max(width, band.width());
        height += band.height();
    }
    uchar* memory = image.bits();
    const qsizetype packedLine = qsizetype(width) * 4;
    // Forward and in place: packed row k comes from a picture row at least k down, and the
    // packed rows are no longer than the picture's, so no row is overwritten before it is
    // read (memmove covers a row that overlaps itself).
    qsizetype to = 0;
    for (const QRect& band : bands) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            std::memmove(memory + to, image.constScanLine(y) + qsizetype(band.left()) * 4,
                         size_t(band.width()) * 4);
            to += packedLine;
        }
    }
    // The packed image holds a reference to `image`'s memory for as long as it (or a copy of
    // it, a texture's pixmap among them) lives.
    auto* keeper = new QImage(image);
    QImage packed(
        memory, width, height, packedLine, image.format(),
        [](void* held) { delete static_cast<QImage*>(held); }, keeper);
    packed.setDevicePixelRatio(image.devicePixelRatio());
    return packed;
}

} // namespace tavrine
