/*
 * Turns a finished translation into a JSON tree. translationToJson writes the values read from the
 * file and puts the output of songToJson under "model"; that one descends through lines and blocks
 * to the style of each text. Every function only reads its argument and returns a new value, so
 * there is no shared state and no order of calls to keep. Key names and their presence are part of
 * the output that the golden files hold, so a change to either shows up there.
 */
#include "core/song/song_json.h"

#include "core/song/color.h"
#include "core/song/laid_out_text.h"
#include "core/song/screen_data.h"
#include "core/song/translator.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tavrine {

namespace {

// Differences beyond the third decimal, such as those left by floating-point sums, do not reach
// the output.
double real(double value)
{
    // 12.34567 becomes 12345.67, rounds to 12346 and comes back as 12.346.
    const double rounded = std::round(value * 1000.0) / 1000.0;
    // -0.0004 rounds to negative zero, which compares equal to 0 and is replaced by the positive
    // one.
    return rounded == 0 ? 0.0 : rounded; // no "-0.0"
}

// Family, size, bold and italic hold for the whole text; only the colour changes from run to run,
// so the runs carry nothing else.
Json styleToJson(const LaidOutText& text)
{
    Json style = Json::object();
    style["family"] = toStd(text.family());
    style["size"] = text.size();
    style["bold"] = text.bold();
    style["italic"] = text.italic();
    Json runs = Json::array();
    // A braced list made up of pairs that each start with a string becomes a JSON object, here one
    // with the keys "text" and "color". The other lists below rely on the same rule.
    for (const ColoredText& run : text.runs())
        runs.push_back(Json{{"text", toStd(run.text)}, {"color", toStd(colorToHex(run.color))}});
    style["runs"] = std::move(runs);
    return style;
}

Json blockToJson(const PrompterBlock& block)
{
    Json json = Json::object();
    json["text"] = toStd(block.text);
    json["chord"] = toStd(block.chord);
    json["hasText"] = block.hasText;
    json["hasChord"] = block.hasChord;
    json["width"] = real(block.width);
    json["height"] = real(block.height);
    json["textHeight"] = real(block.textHeight);
    json["chordHeight"] = real(block.chordHeight);
    // The key is written in either case, with null when there is no text or no painter. The
    // pointer is tested before it is dereferenced, so a block flagged as having text but lacking a
    // painter also gives null.
    json["textStyle"] = block.hasText && block.textPainter ? styleToJson(*block.textPainter) : Json();
    json["chordStyle"] = block.hasChord && block.chordPainter ? styleToJson(*block.chordPainter) : Json();
    return json;
}

Json lineToJson(const PrompterLine& line)
{
    Json json = Json::object();
    json["y"] = real(line.y);
    json["height"] = real(line.height);
    json["width"] = real(line.width);
    json["chordHeight"] = real(line.chordHeight);
    json["isEmpty"] = line.isEmpty;
    json["isPicture"] = line.isPicture;
    json["centered"] = line.centered;
    json["hasChords"] = line.hasChords;
    Json blocks = Json::array();
    for (const PrompterBlock& block : line.blocks)
        blocks.push_back(blockToJson(block));
    json["blocks"] = std::move(blocks);
    // Only the size of a picture is written, not its pixels; other lines get null.
    json["image"] = line.isPicture ? Json{{"width", line.image.width()}, {"height", line.image.height()}} : Json();
    return json;
}

// Serves both the finished scroll table of the song and the time marks as they were read, so a
// change here alters both lists.
Json scrollsToJson(const QList<ScrollEntry>& entries)
{
    Json list = Json::array();
    for (const ScrollEntry& e : entries)
        list.push_back(Json{{"position", real(e.position)}, {"time", e.time}, {"speed", real(e.speed)}});
    return list;
}

} // namespace

Json songToJson(const PrompterSong& song)
{
    Json json = Json::object();
    json["title"] = toStd(song.title);
    json["height"] = real(song.height);
    json["headerHeight"] = real(song.headerHeight);
    json["metronome"] = song.metronome;
    json["hasScrollInfo"] = song.hasScrollInfo;
    json["isNonSong"] = song.isNonSong;
    // Starting from an explicit array makes a song without tempos give [] where a default Json
    // would stay null. The other lists do the same.
    Json tempos = Json::array();
    for (const TempoEntry& t : song.tempos)
        tempos.push_back(Json{{"position", real(t.position)}, {"tempo", t.tempo}});
    json["tempos"] = std::move(tempos);
    Json pauses = Json::array();
    for (const PauseEntry& p : song.pauses)
        pauses.push_back(Json{{"position", real(p.position)}, {"seconds", p.seconds}});
    json["pauses"] = std::move(pauses);
    json["scrolls"] = scrollsToJson(song.scrolls);
    Json lines = Json::array();
    for (const PrompterLine& line : song.lines)
        lines.push_back(lineToJson(line));
    json["lines"] = std::move(lines);
    return json;
}

Json translationToJson(const Translation& translation)
{
    Json json = Json::object();
    json["duration"] = translation.songDuration;
    json["key"] = toStd(translation.songKey);
    json["capo"] = translation.songCapo;
    json["transpose"] = translation.songTranspose;
    json["timeMarks"] = scrollsToJson(translation.timeMarks);
    // Bar marks go out as bar, tempo and beats, not as seconds; the times made from them appear
    // only in the model's scrolls.
    Json bars = Json::array();
    for (const BarsEntry& b : translation.barMarks)
        bars.push_back(Json{{"position", real(b.position)}, {"bar", b.bar}, {"tempo", b.tempo},
                            {"beatsPerBar", b.beatsPerBar}});
    json["barMarks"] = std::move(bars);
    Json problems = Json::array();
    for (const SongProblem& p : translation.problems)
        problems.push_back(Json{{"line", p.line}, {"message", toStd(p.message)}});
    json["problems"] = std::move(problems);
    // Present only when the song has them, so that the files of songs written for this
    // program alone read as they always did.
    if (!translation.meta.isEmpty()) {
        Json meta = Json::array();
        for (const SongMeta& m : translation.meta)
            meta.push_back(Json{{"name", toStd(m.name)}, {"value", toStd(m.value)}});
        json["meta"] = std::move(meta);
    }
    if (!translation.ignoredOnStage.isEmpty()) {
        Json ignored = Json::array();
        for (const IgnoredDirective& d : translation.ignoredOnStage)
            ignored.push_back(Json{{"line", d.line}, {"directive", toStd(d.name)}});
        json["ignoredOnStage"] = std::move(ignored);
    }
    // A file with one song gets no "songs" key; one with two gets "songs": 2.
    if (translation.songCount > 1)
        json["songs"] = translation.songCount;
    json["model"] = songToJson(translation.song);
    return json;
}

} // namespace tavrine
