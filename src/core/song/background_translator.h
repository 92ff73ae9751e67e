#pragma once

#include "core/song/laid_out_text.h"
#include "core/song/song_tiles.h"
#include "core/song/translator.h"

#include <QFuture>
#include <QThreadPool>
#include <optional>

namespace tavrine {

// Makes songs' screen models on a thread of its own, so that translating and shaping a song
// (the costly part of showing it) never holds up the interface thread: the song on screen
// keeps scrolling and the pedal keeps answering meanwhile.
//
// The worker is one thread that lives as long as this object: its font engines stay cached
// from one song to the next. A model comes back with its glyphs shaped by those engines;
// `adopt` moves them to the calling thread's twins of the same fonts before anything paints
// them (see ThreadFonts).
class BackgroundTranslator {
public:
    BackgroundTranslator();
    // Waits for a translation under way.
    ~BackgroundTranslator();
    BackgroundTranslator(const BackgroundTranslator&) = delete;
    BackgroundTranslator& operator=(const BackgroundTranslator&) = delete;

    // Whether text can be shaped off the interface thread here; where it cannot, callers
    // translate on their own thread.
    static bool available();

    // Starts translating `input` on the worker; the future ends with the translation. With
    // `paintAhead` the worker also paints the song's first screen for those conditions (its
    // own fonts shaped the glyphs, so it draws them), and the model carries it.
    QFuture<Translation> start(TranslationInput input, std::optional<TileConditions> paintAhead = std::nullopt);

    // The finished translation's model, moved to this thread's fonts; none when one of its
    // fonts has no twin here (the caller then translates on its own thread).
    std::optional<PrompterSong> adopt(Translation translation);

private:
    QThreadPool m_worker;
    ThreadFonts m_fonts;
};

} // namespace tavrine
