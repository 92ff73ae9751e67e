/*
 * Draws a song at a given scroll offset and holds just what the next paint needs. The setters
 * store a value and ask for a repaint, which Qt merges, so several changes in one turn of the
 * event loop cost one paint. Painting also reports a changed view size, so listeners learn the
 * size that was really drawn.
 */
#include "ui/song/song_view.h"

#include "core/song/color.h"
#include "core/song/screen_data.h"

#include <QPainter>

namespace tavrine {

SongView::SongView(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the widget before painting, so paintEvent has to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

SongView::~SongView() = default;

void SongView::setSong(std::shared_ptr<const PrompterSong> song)
{
    m_song = std::move(song);
    update();
}

void SongView::clearSong()
{
    m_song.reset();
    update();
}

void SongView::setSettings(const Settings& settings)
{
    m_settings = settings;
    update();
}

void SongView::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
}

void SongView::setScrollOffset(double offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    update();
}

void SongView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = QSizeF(width(), height());
    // Without a song the painter gets no lines and the offset -1; the stored offset stays as it
    // was.
    const PrompterPainter prompter(m_song ? &m_song->lines : nullptr, m_song ? m_scrollOffset : -1, m_dark,
                                   m_settings);
    prompter.paint(painter, size);
    if (size != m_lastPaintSize) {
        // Stored before the signal, so a slot reading lastPaintSize() gets the new size.
        m_lastPaintSize = size;
        Q_EMIT viewSizeChanged(size);
    }
    if (!m_song) {
        painter.setPen(hex2Color(m_dark ? m_settings.textColor : m_settings.dmTextColor));
        QFont font = painter.font();
        // The waiting text is at least 12 pixels high: a text size of 8 gives 12, and 40 stays 40.
        font.setPixelSize(int(std::max<qint64>(12, m_settings.textSize)));
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Please wait..."));
    }
}

} // namespace tavrine
