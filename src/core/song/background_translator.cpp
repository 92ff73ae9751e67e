#include "core/song/background_translator.h"

#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrine {

BackgroundTranslator::BackgroundTranslator()
{
    m_worker.setMaxThreadCount(1);
    // Never let the thread go idle-expire: its font cache would go with it.
    m_worker.setExpiryTimeout(-1);
    m_worker.setObjectName(QStringLiteral("song translator"));
}

BackgroundTranslator::~BackgroundTranslator() { m_worker.waitForDone(); }

bool BackgroundTranslator::available()
{
    // Qt 6 shapes text on any thread once the platform's font database is up, which only a
    // QGuiApplication brings.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFuture<Translation> BackgroundTranslator::start(TranslationInput input, std::optional<TileConditions> paintAhead)
{
    return QtConcurrent::run(&m_worker, [input = std::move(input), paintAhead = std::move(paintAhead)] {
        Translation translation = translateNow(input);
        if (paintAhead)
            translation.song.firstScreen = paintFirstScreen(translation.song, *paintAhead);
        return translation;
    });
}

std::optional<PrompterSong> BackgroundTranslator::adopt(Translation translation)
{
    PrompterSong song = std::move(translation.song);
    if (!song.adoptFontsOf(m_fonts))
        return std::nullopt;
    return song;
}

} // namespace tavrine
