#pragma once

#include "core/library/records.h"
#include "core/profile/settings.h"
#include "core/song/background_translator.h"
#include "core/song/screen_data.h"
#include "core/song/translator.h"

#include <QCoroTask>
#include <QObject>
#include <QSizeF>
#include <functional>
#include <optional>

namespace tavrine {

class GlobalDataManager;

// Everything a song's screen model depends on. A model made under one key is shown only
// under an equal key: the file's lines as read now, the profile the page uses, the theme,
// the page overrides and the view size.
struct ModelKey {
    qint64 songId = -1;
    QString title;
    QStringList lines;
    Settings settings;
    bool darkMode = false;
    int addTranspose = 0;
    int capoOverride = -1;
    QSizeF viewSize;
    bool operator==(const ModelKey&) const = default;
};

// Reads an entry's song and translates it into the screen model, and makes the divider of
// an entry that is not a song.
//
// Models are made off the interface thread where the platform allows it: a long song's load
// on one worker, the neighbours' on another, so that the page keeps answering while a song is
// translated, and a load never waits behind a neighbour. A song of ordinary length is
// translated in place when a load waits for it (see kInPlaceLineLimit). Loads translate one
// at a time: a newer load waits for a running one to end.
class SongLoader : public QObject {
    Q_OBJECT
public:
    explicit SongLoader(GlobalDataManager& globals, QObject* parent = nullptr);

    // The profile the page uses (copied), and the theme.
    void setSettings(const Settings& settings);
    void setDarkMode(bool dark);

    // On by default where text can be shaped off the interface thread; off makes every model
    // on this thread (what the platforms without it do, and a benchmark's comparison).
    void setTranslateInBackground(bool on) { m_translateInBackground = on; }
    // A load of a song of up to this many lines is translated on the interface thread: for
    // such a song that takes under half a frame, less than the trip to the worker and back
    // (whose shaping also runs slower). Longer songs, and every neighbour, are made on the
    // workers, so the interface thread never waits long. 0 sends every load to the worker.
    static constexpr qsizetype kInPlaceLineLimit = 400;
    void setInPlaceLineLimit(qsizetype lines) { m_inPlaceLineLimit = lines; }

    // The device pixel ratio of the view that shows the songs: neighbours come with their
    // first screen painted for it.
    void setPixelRatio(qreal ratio) { m_pixelRatio = ratio; }
    qreal pixelRatio() const { return m_pixelRatio; }

    // The page's transpose and capo overrides, used by loads (never by neighbours).
    void setOverrides(int addTranspose, int capo) { m_translator.setOverrides(addTranspose, capo); }
    void clearOverrides() { m_translator.clearOverrides(); }
    int addTranspose() const { return m_translator.getAddTranspose(); }
    int capoOverride() const { return m_translator.getCapoOverride(); }

    // The key of a song entry for a view of `viewSize`, as its file reads now: with the page
    // overrides for a load, without them for a neighbour (moves to it clear them).
    ModelKey keyFor(const SetlistItem& item, QSizeF viewSize, bool withOverrides) const;

    // The model of a load: waits for an earlier load's translation to end, then translates.
    // None when `stillWanted` says no after a wait (a newer load began) or the loader went away.
    QCoro::Task<std::optional<PrompterSong>> translateForLoad(ModelKey key, std::function<bool()> stillWanted);
    // A neighbour's model, made on the neighbours' worker with its first screen painted
    // (see PrompterSong::firstScreen); none when the loader went away.
    QCoro::Task<std::optional<PrompterSong>> translateNeighbour(ModelKey key);
    // Paints the first screen of `song`, made under `key`, on this thread (whose fonts its
    // glyphs must be drawn with).
    void paintAhead(PrompterSong& song, const ModelKey& key) const;
    // The screen of an entry that is not a song: its divider, a few lines down.
    PrompterSong dividerModel(const SetlistItem& item) const;

    // Song files translated so far, by loads and neighbours alike.
    int translationsRun() const { return m_translationsRun; }

Q_SIGNALS:
    // A load's translation ended (a load waiting to translate may go on).
    void translationEnded();

private:
    QCoro::Task<std::optional<PrompterSong>> makeModel(ModelKey key, bool neighbour);
    TranslationInput translationInput(const ModelKey& key) const;
    TileConditions tileConditions(const ModelKey& key) const;

    GlobalDataManager& m_globals;
    Settings m_s;
    PrompterTranslator m_translator;
    // Neighbours are translated by their own translator: moves to them clear the page
    // overrides, so they are made without any, whatever the current song uses.
    PrompterTranslator m_neighbourTranslator;
    bool m_translateInBackground = BackgroundTranslator::available();
    qsizetype m_inPlaceLineLimit = kInPlaceLineLimit;
    BackgroundTranslator m_loadWorker;
    BackgroundTranslator m_neighbourWorker;
    qreal m_pixelRatio = 1;
    bool m_translating = false;
    int m_translationsRun = 0;
};

} // namespace tavrine
