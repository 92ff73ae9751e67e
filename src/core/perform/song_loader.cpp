/*
 * Turns setlist entries into screen models, either on the calling thread or on one of two workers.
 * A caller builds a key with keyFor, which captures the song's lines and display conditions, and
 * passes it to translateForLoad or translateNeighbour; both go through makeModel, which picks the
 * thread. Loads take turns through m_translating and translationEnded, while neighbours do not
 * wait for them. Each coroutine holds a QPointer to the loader and tests it after a wait, before
 * touching members, since the loader may be destroyed meanwhile.
 */
#include "core/perform/song_loader.h"

#include "core/perform/play_queue.h"
#include "core/state/global_data_manager.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPointer>

namespace tavrine {

SongLoader::SongLoader(GlobalDataManager& globals, QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_translator(globals.profiles().settings),
      m_neighbourTranslator(globals.profiles().settings)
{
    // The translators read the theme at the start of each translation and load pictures
    // through the global data manager, which knows the content folder.
    for (PrompterTranslator* translator : {&m_translator, &m_neighbourTranslator}) {
        // Captures globals by reference, so the global data manager must outlive both translators.
        translator->setDarkModeSource([&globals] { return globals.windowState().darkMode; });
        translator->setDarkMode(globals.windowState().darkMode);
        translator->setPictureLoader(
            [&globals](const QString& name, double percent) { return globals.getPicture(name, percent); });
    }
}

void SongLoader::setSettings(const Settings& settings)
{
    m_s = settings;
    m_translator.setSettings(m_s);
    m_neighbourTranslator.setSettings(m_s);
}

void SongLoader::setDarkMode(bool dark)
{
    m_translator.setDarkMode(dark);
    m_neighbourTranslator.setDarkMode(dark);
}

ModelKey SongLoader::keyFor(const SetlistItem& item, QSizeF viewSize, bool withOverrides) const
{
    ModelKey key;
    key.songId = item.songID;
    key.title = item.title;
    key.lines = m_globals.getSongLines(item.songID);
    key.settings = m_s;
    key.darkMode = m_globals.windowState().darkMode;
    // 0 and -1 stand for no override, matching the defaults in ModelKey, so keys made without
    // overrides compare equal.
    key.addTranspose = withOverrides ? m_translator.getAddTranspose() : 0;
    key.capoOverride = withOverrides ? m_translator.getCapoOverride() : -1;
    key.viewSize = viewSize;
    return key;
}

QCoro::Task<std::optional<PrompterSong>> SongLoader::translateForLoad(ModelKey key, std::function<bool()> stillWanted)
{
    QPointer<SongLoader> self(this);
    // One translation at a time: wait for an earlier load's translation to end.
    while (m_translating) {
        // A loop, not a single wait: when several loads wait, one of them may have set
        // m_translating again before this one resumes.
        co_await qCoro(this, &SongLoader::translationEnded);
        if (!self || !stillWanted())
            co_return std::nullopt;
    }
    m_translating = true;
    QCoro::Task<std::optional<PrompterSong>> making = makeModel(std::move(key), false);
    std::optional<PrompterSong> made = co_await making;
    if (!self || !made)
        co_return std::nullopt;
    ++m_translationsRun;
    // Cleared before the signal, or a load woken by it would find the flag still set and wait
    // again.
    m_translating = false;
    Q_EMIT translationEnded();
    // Asked again because a newer load may have begun during the translation, and a slot on the
    // signal may have destroyed the loader. The dropped result still counts in m_translationsRun.
    if (!self || !stillWanted())
        co_return std::nullopt;
    made->isNonSong = false;
    co_return made;
}

QCoro::Task<std::optional<PrompterSong>> SongLoader::translateNeighbour(ModelKey key)
{
    QPointer<SongLoader> self(this);
    QCoro::Task<std::optional<PrompterSong>> making = makeModel(std::move(key), true);
    std::optional<PrompterSong> made = co_await making;
    if (!self || !made)
        co_return std::nullopt;
    ++m_translationsRun;
    made->isNonSong = false;
    co_return made;
}

QCoro::Task<std::optional<PrompterSong>> SongLoader::makeModel(ModelKey key, bool neighbour)
{
    QPointer<SongLoader> self(this);
    // With the default limit a load of 400 lines stays on this thread and one of 401 goes to the
    // worker.
    const bool inPlace = !neighbour && key.lines.size() <= m_inPlaceLineLimit;
    if (m_translateInBackground && !inPlace) {
        BackgroundTranslator& worker = neighbour ? m_neighbourWorker : m_loadWorker;
        // Only a neighbour passes tile conditions to its worker; for a load this stays empty.
        std::optional<TileConditions> paintAhead;
        if (neighbour)
            paintAhead = tileConditions(key);
        QFuture<Translation> translating = worker.start(translationInput(key), std::move(paintAhead));
        Translation translation = co_await translating;
        if (!self)
            co_return std::nullopt;
        std::optional<PrompterSong> song = worker.adopt(std::move(translation));
        if (song)
            co_return song;
        // A font without a twin on this thread: make it here instead.
    }
    // This path takes only lines and title from the key. Settings, theme and overrides come from
    // the translator, so they must still be those the key was made with.
    PrompterTranslator& translator = neighbour ? m_neighbourTranslator : m_translator;
    PrompterSong song = co_await translator.stringToPrompter(key.lines, key.title);
    if (!self)
        co_return std::nullopt;
    // A neighbour is made ahead of time: its first screen is painted now too, never when the
    // performer moves to it.
    if (neighbour)
        paintAhead(song, key);
    co_return song;
}

void SongLoader::paintAhead(PrompterSong& song, const ModelKey& key) const
{
    song.firstScreen = paintFirstScreen(song, tileConditions(key));
}

TileConditions SongLoader::tileConditions(const ModelKey& key) const
{
    return TileConditions{key.viewSize, m_pixelRatio, key.darkMode, key.settings};
}

TranslationInput SongLoader::translationInput(const ModelKey& key) const
{
    TranslationInput input;
    input.lines = key.lines;
    input.defaultTitle = key.title;
    input.settings = key.settings;
    input.lightMode = !key.darkMode;
    input.addTranspose = key.addTranspose;
    input.capoOverride = key.capoOverride;
    // The folder and size as they are now, copied: the worker never reads the live state.
    input.pictures = [folder = m_globals.library().sourceFolder, size = m_globals.profiles().settings.pictureSize](const QString& name,
                                                                                            double percent) {
        return readFolderPicture(folder, name, percent, size);
    };
    return input;
}

// Four blank dividers push the text down to the fifth line. calcPositions comes after the last
// append so that it takes in all five. With hasScrollInfo false, a page down in ScrollEngine
// pauses instead of starting automatic scrolling.
PrompterSong SongLoader::dividerModel(const SetlistItem& item) const
{
    PrompterSong model;
    for (int i = 0; i < 4; ++i)
        model.lines.append(m_translator.createDivider(QStringLiteral(" ")));
    model.lines.append(m_translator.createDivider(dividerText(item)));
    model.calcPositions();
    model.title = item.title;
    model.isNonSong = true;
    model.hasScrollInfo = false;
    return model;
}

} // namespace tavrine
