#pragma once

// The state and the steps of one song translation. Private to the translator's files
// (translator.cpp, translation_lines.cpp, scroll_table.cpp, chordpro_directives.cpp);
// everyone else uses PrompterTranslator or translateNow.

#include "core/profile/settings.h"
#include "core/song/directive.h"
#include "core/song/laid_out_text.h"
#include "core/song/picture_loader.h"
#include "core/song/screen_data.h"
#include "core/song/song_environments.h"
#include "core/song/translator.h"

#include <QCoroTask>
#include <array>

namespace tavrine {

enum class Custom { ignoreOn, ignoreOff, hideChords, hideOff, textSize, comment, picture, transpose, capo };

struct SourcedTimeMark {
    ScrollEntry mark;
    int line = 0;
    int bar = -1; // the bar number when the mark was made from a bar mark
};

struct SourcedBarMark {
    BarsEntry mark;
    int line = 0;
};

// The state of one translation, reset by being made anew for every song.
class TranslationRun {
public:
    TranslationRun(const Settings& settings, bool lightMode, int addTranspose, int capoOverride,
                   PictureLoader loader);

    QCoro::Task<Translation> run(QStringList lines, QString defaultTitle);
    // Pictures read at once instead of loaded: nothing in the run waits then.
    void setPictureReader(PictureReader reader) { pictureReader = std::move(reader); }
    // Words shaped by earlier translations on this thread, to shape this song's with.
    void setWordShapes(std::shared_ptr<WordShapes> words) { layouts = LayoutCache(std::move(words)); }

    PrompterLine createDivider(const QString& text) const;

private:
    // ---- sizes and colours
    int baseSize() const { return int(s.textSize); }
    int scaledSize() const;
    QColor color(const QString& dark, const QString& light) const;
    int capo() const { return capoOverride != -1 ? capoOverride : songCapo; }
    bool chordsShown() const;
    // Lyric text and chords of tab and grid sections are drawn in the monospaced font.
    bool monospace() const { return inTab || inGrid; }

    void problem(const QString& message) { result.problems.append({currentLine, message}); }
    // A number of a directive, or `fallback` with a problem noted when it cannot be read.
    int number(const QString& name, const QString& value, int fallback, const QString& effect);
    int readTime(const QString& name, const QString& value);

    // ---- lines
    void appendBody(PrompterLine line);
    PrompterLine createTitle(const QString& title) const;
    PrompterLine createSubtitle(const QString& text) const;
    PrompterLine createArtist(const QString& artist) const { return createSubtitle(QStringLiteral("by: ") + artist); }
    PrompterLine createCapo(int n) const;
    PrompterLine createComment(const QString& text, int custom = -1) const;
    PrompterLine createColoredComment(const QString& text, const QColor& color) const;
    PrompterLine createSection(const QString& text) const;
    PrompterLine convertTextLine(const QString& text) const;

    // ---- directives
    QCoro::Task<void> processDirective(Directive directive);
    QCoro::Task<void> processCommand(Directive directive);
    QCoro::Task<void> processPicture(QString name);
    void applyCustom(Custom kind, int n, const QString& name, const QString& value);
    // The directives of other ChordPro programs that this program had no meaning for; false
    // when `directive` is none of them either.
    bool processChordProDirective(const Directive& directive);
    void processEnvironment(bool start, const QString& environment, const Directive& directive);
    void recallChorus(const QString& label);
    void startNewSong();
    void noteIgnoredOnStage(const Directive& directive);
    // The image of "{image: src="…"}" (or its plain value), loaded like a picture.
    static QString imageName(const Directive& directive);

    void assemble(const QString& defaultTitle);
    void buildScrollTable(PrompterSong& song);

    Settings s;
    bool lightMode;
    // The colours of lyric lines, read from the profile once for the run.
    struct LyricColors {
        QColor text;
        QColor highlight;
        QColor chord;
    };
    LyricColors lyricColors;
    int addTranspose;
    int capoOverride;
    PictureLoader pictureLoader;
    PictureReader pictureReader;
    QStringList selectors;

    QString songTitle, songSubtitle, songArtist, songKey;
    int songCapo = 0;
    int songTranspose = 0;
    int songDuration = 0;
    int textSizePercent = 100;
    int pictureSizePercent = 100;
    int customTextSizePercent = 100;
    bool inHighlight = false, inChorus = false, inTab = false, inGrid = false, ignoring = false;
    int ignoringSet = -1;
    bool customHideChords = false, songHideChords = false;
    int metronome = 1;
    std::array<bool, 10> customCommentOn{};
    std::array<bool, 10> customTransposeOn{};
    int currentTempo = 0;
    int beatsPerBar = 4;
    QList<TempoEntry> tempoMarks;
    QList<PauseEntry> pauseMarks;
    QList<SourcedTimeMark> timeMarks;
    QList<SourcedBarMark> barMarks;
    double nextY = 0;
    QList<PrompterLine> bodyLines;
    SongEnvironments environments;

    int currentLine = 0;
    Translation result;
    // Lyric lines are made in const helpers; the cache only remembers what they made.
    mutable LayoutCache layouts;
    // A song spells the same few chords hundreds of times; each is transposed once.
    mutable QHash<QString, QString> transposedChords;
    QString transposed(const QString& chord, int steps, const QString& key) const;
};

// A quoted text for problem messages.
QString quoted(const QString& text);

} // namespace tavrine
