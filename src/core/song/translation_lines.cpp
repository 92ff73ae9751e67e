// The translation's sizes, colours and the single-block lines it builds: titles, comments,
// section headers.

#include "core/song/color.h"
#include "core/song/translation_run.h"

namespace tavrine {

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

TranslationRun::TranslationRun(const Settings& settings, bool lightMode, int addTranspose, int capoOverride,
                               PictureLoader loader)
    : s(settings), lightMode(lightMode), addTranspose(addTranspose), capoOverride(capoOverride),
      pictureLoader(std::move(loader)), selectors(parseSelectors(settings.selectors))
{
    // Each digit in showCustomComments switches on the comment of that number, so "037" enables 0,
    // 3 and 7. At most one transpose slot matches, and none when the setting lies outside 0 to 9.
    for (int n = 0; n < 10; ++n) {
        customCommentOn[size_t(n)] = s.showCustomComments.contains(QChar(u'0' + n));
        customTransposeOn[size_t(n)] = s.useCustomTranspose == n;
    }
    lyricColors = {color(s.textColor, s.dmTextColor), color(s.highlightColor, s.dmHighlightColor),
                   color(s.chordColor, s.dmChordColor)};
}

// Both percentages apply at once, and dividing only at the end loses no fraction on the way: 24 at
// 110 and 50 percent is 132000 / 10000, cut to 13.
int TranslationRun::scaledSize() const
{
    return int(s.textSize * qint64(textSizePercent) * qint64(customTextSizePercent) / 10000);
}

QColor TranslationRun::color(const QString& dark, const QString& light) const
{
    return hex2Color(lightMode ? light : dark);
}

// 0 shows the chords whatever the song says, -1 leaves it to the song's two hide flags, and other
// values hide them.
bool TranslationRun::chordsShown() const
{
    return s.hideChords == 0 || (s.hideChords == -1 && !songHideChords && !customHideChords);
}

// The message does not print `fallback`, so the caller must word `effect` to match it.
int TranslationRun::number(const QString& name, const QString& value, int fallback, const QString& effect)
{
    if (const std::optional<int> n = parseSongNumber(value))
        return *n;
    problem(QStringLiteral("{%1}: %2 is not a number; %3").arg(name, quoted(value), effect));
    return fallback;
}

// Unlike number(), this takes no fallback: whatever time2Int returned is used and named in the
// problem.
int TranslationRun::readTime(const QString& name, const QString& value)
{
    bool ok = true;
    const int seconds = time2Int(value, &ok);
    if (!ok)
        problem(QStringLiteral("{%1}: %2 is not a time (m:ss or seconds); read as %3 s")
                    .arg(name, quoted(value))
                    .arg(seconds));
    return seconds;
}

void TranslationRun::appendBody(PrompterLine line)
{
    // A line placed at 100 with height 30 and spacing 5 puts the next one at 135.
    line.y = nextY;
    nextY += line.height + double(s.lineSpacing);
    // Recording comes after y is set and before the move, which leaves `line` without its content.
    environments.record(line);
    bodyLines.append(std::move(line));
}

// Titles, subtitles, the capo line and dividers use the base size, so the text size percentages do
// not change them; comments and section headers use the scaled size.
PrompterLine TranslationRun::createTitle(const QString& title) const
{
    PrompterBlock block;
    block.setText(title, baseSize(), true, false, color(s.titleColor, s.dmTitleColor));
    return PrompterLine::singleBlock(block, true);
}

// createArtist also goes through here, so artist lines follow a change to subtitles.
PrompterLine TranslationRun::createSubtitle(const QString& text) const
{
    PrompterBlock block;
    block.setText(text, baseSize(), false, false, color(s.titleColor, s.dmTitleColor));
    return PrompterLine::singleBlock(block, true);
}

PrompterLine TranslationRun::createCapo(int n) const
{
    PrompterBlock block;
    block.setText(QStringLiteral("*** capo on %1 ***").arg(n), baseSize(), false, true,
                  color(s.commentColor, s.dmCommentColor));
    return PrompterLine::singleBlock(block);
}

PrompterLine TranslationRun::createComment(const QString& text, int custom) const
{
    // The range check keeps the index within the ten custom comments; the default of -1 ends up
    // with the plain comment colour.
    const QColor c = custom >= 0 && custom <= 9 ? color(s.ccColor[size_t(custom)], s.dmCcColor[size_t(custom)])
                                                : color(s.commentColor, s.dmCommentColor);
    return createColoredComment(text, c);
}

// The parameter hides the member function color(), so the colour must be chosen for the theme by
// the caller.
PrompterLine TranslationRun::createColoredComment(const QString& text, const QColor& color) const
{
    PrompterBlock block;
    block.setText(text, scaledSize(), false, true, color);
    return PrompterLine::singleBlock(block);
}

PrompterLine TranslationRun::createSection(const QString& text) const
{
    PrompterBlock block;
    block.setText(text, scaledSize(), true, false, color(s.sectionHeaderColor, s.dmSectionHeaderColor));
    return PrompterLine::singleBlock(block);
}

// Public, unlike the other line builders. It needs only the settings and the light mode, so it
// works on an object whose run() was never called.
PrompterLine TranslationRun::createDivider(const QString& text) const
{
    PrompterBlock block;
    block.setText(text, baseSize(), true, false, color(s.instructionColor, s.dmInstructionColor));
    return PrompterLine::singleBlock(block, true);
}

} // namespace tavrine
