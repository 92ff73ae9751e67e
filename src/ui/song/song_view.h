#pragma once

#include "core/profile/settings.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace tavrine {

class PrompterSong;

// Shows a song model through the prompter painter at a scroll offset, or "Please wait..."
// while no song is ready. The song page drives the offset; the view only draws.
class SongView : public QWidget {
    Q_OBJECT
public:
    explicit SongView(QWidget* parent = nullptr);
    ~SongView() override;

    // The model is shared, never changed: the view keeps it alive while it shows it.
    void setSong(std::shared_ptr<const PrompterSong> song);
    // Back to the waiting state ("Please wait...").
    void clearSong();
    void setSettings(const Settings& settings);
    void setDark(bool dark);
    // Repaints only when the offset changes.
    void setScrollOffset(double offset);

    double scrollOffset() const { return m_scrollOffset; }
    bool isWaiting() const { return !m_song; }
    QSizeF lastPaintSize() const { return m_lastPaintSize; }

Q_SIGNALS:
    // The size of the last paint changed: the scrolling arithmetic follows it.
    void viewSizeChanged(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const PrompterSong> m_song;
    Settings m_settings;
    bool m_dark = true;
    double m_scrollOffset = 0;
    QSizeF m_lastPaintSize;
};

} // namespace tavrine
