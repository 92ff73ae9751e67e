#pragma once

#include "core/profile/settings.h"
#include "core/song/picture_loader.h"
#include "core/song/screen_data.h"

#include <QCoroTask>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tavrine {

class WordShapes;

// Something in a song file that a performer wants to know before the gig. `line` is the
// 1-based line of the file, 0 for the file as a whole.
struct SongProblem {
    int line = 0;
    QString message;
    bool operator==(const SongProblem&) const = default;
};

// A value that only describes the song ("composer", "album", "sorttitle", or any name of
// "{meta: name value}").
struct SongMeta {
    QString name;
    QString value;
    bool operator==(const SongMeta&) const = default;
};

// A directive read and left without effect: page layout, chord diagrams, fonts, or one
// meant for a selector the profile does not choose.
struct IgnoredDirective {
    int line = 0;
    QString name;
    bool operator==(const IgnoredDirective&) const = default;
};

// Everything one translation yields: the screen model and what was noticed on the way.
struct Translation {
    PrompterSong song;
    QList<SongProblem> problems;
    int songDuration = 0;
    QString songKey;
    int songCapo = 0;
    int songTranspose = 0;
    // The marks as read, in song coordinates (time marks before bar marks are converted).
    QList<ScrollEntry> timeMarks;
    QList<BarsEntry> barMarks;
    QList<SongMeta> meta;
    QList<IgnoredDirective> ignoredOnStage;
    // How many songs the file holds ("{new_song}" starts the next).
    int songCount = 1;
};

// Turns the text of a song file into the prompter screen model.
//
// Each translation works on its own copy of the profile, the theme and the page overrides
// taken when it starts, so a second load that starts while an earlier one waits for a
// picture cannot mix its lines into the earlier one: both complete, each in its own file
// order, and the caller keeps the one it asked for last.
class PrompterTranslator {
public:
    // `settings` is the live profile (the global data manager's): read, never written.
    explicit PrompterTranslator(const Settings& settings);

    void setSettings(const Settings& settings) { m_settings = &settings; }
    void setPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }
    // Where the dark-mode flag is read at the start of each translation.
    void setDarkModeSource(std::function<bool()> source) { m_darkModeSource = std::move(source); }
    void setDarkMode(bool dark) { m_lightMode = !dark; }
    bool lightMode() const { return m_lightMode; }

    QCoro::Task<PrompterSong> stringToPrompter(QStringList lines, QString defaultTitle);
    QCoro::Task<Translation> translate(QStringList lines, QString defaultTitle);

    // A centred single-block line for a setlist entry that is not a song.
    PrompterLine createDivider(const QString& text) const;

    void setOverrides(int addTranspose, int capoOverride);
    void clearOverrides() { setOverrides(0, -1); }
    int getAddTranspose() const { return m_addTranspose; }
    int getCapoOverride() const { return m_capoOverride; }

private:
    const Settings* m_settings;
    PictureLoader m_pictureLoader;
    std::function<bool()> m_darkModeSource;
    bool m_lightMode = false;
    int m_addTranspose = 0;
    int m_capoOverride = -1;
    // Kept from song to song: most words of the next song were shaped for an earlier one.
    // Every translation of this translator runs on its thread, as these words' fonts must.
    std::shared_ptr<WordShapes> m_words;
};

// Everything one translation depends on, copied, so that it can be made on another thread:
// the song's lines, the profile, the theme, the page overrides and where pictures come from.
struct TranslationInput {
    QStringList lines;
    QString defaultTitle;
    Settings settings;
    bool lightMode = false;
    int addTranspose = 0;
    int capoOverride = -1;
    // Reads a picture at once on the translating thread; none shows every picture as missing.
    PictureReader pictures;
};

// Translates `input` on the calling thread without waiting for anything (pictures are read
// in place): what a worker thread runs. The same result as PrompterTranslator::translate
// with the same profile, theme, overrides and pictures.
Translation translateNow(const TranslationInput& input);

// A directive's number: a decimal integer with an optional sign, blanks around it ignored.
std::optional<int> parseSongNumber(const QString& text);

// "m:ss" or seconds. `ok`, when given, is cleared when a part could not be read.
int time2Int(const QString& text, bool* ok = nullptr);

} // namespace tavrine
