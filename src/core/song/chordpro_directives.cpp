// The directives that songs written for other ChordPro programs use and that this
// program's own song format had no meaning for: environments with labels, the chorus recall,
// comment variants, descriptive meta data, several songs in one file, and the layout
// directives of printed songbooks, which a scrolling screen leaves alone.

#include "core/song/directive_vocabulary.h"
#include "core/song/translation_run.h"

namespace tavrine {

namespace {

const QString kNotationNotShown = QStringLiteral("(music notation not shown)");

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

} // namespace

bool TranslationRun::processChordProDirective(const Directive& directive)
{
    const QString& name = directive.name;
    if (const std::optional<EnvironmentEdge> edge = environmentEdge(name)) {
        processEnvironment(edge->start, edge->environment, directive);
    } else if (name == QLatin1String("chorus")) {
        recallChorus(directive.label());
    } else if (isOneOf(name, {"comment_italic", "ci", "comment_box", "cb"})) {
        if (!s.hideComments && !ignoring)
            appendBody(createComment(directive.value));
    } else if (name == QLatin1String("highlight")) {
        if (!s.hideComments && !ignoring)
            appendBody(createColoredComment(directive.value, color(s.highlightColor, s.dmHighlightColor)));
    } else if (isMetaName(name)) {
        result.meta.append({name, directive.value});
    } else if (isOneOf(name, {"new_song", "ns"})) {
        startNewSong();
    } else if (isIgnoredOnStage(name)) {
        noteIgnoredOnStage(directive);
    } else {
        return false;
    }
    return true;
}

void TranslationRun::processEnvironment(bool start, const QString& environment, const Directive& directive)
{
    const bool chorus = environment == QLatin1String("chorus");
    if (!start) {
        if (chorus) {
            inChorus = false;
            environments.endChorus();
        } else if (environment == QLatin1String("tab")) {
            inTab = false;
        } else if (environment == QLatin1String("grid")) {
            inGrid = false;
        }
        return;
    }

    const QString label = directive.label();
    if (!label.isEmpty() && !s.hideSections)
        appendBody(createSection(label));
    if (chorus) {
        inChorus = true;
        // After the label: a recall shows its own label, or this one, before the lines.
        environments.startChorus(label);
    } else if (environment == QLatin1String("tab")) {
        inTab = true;
    } else if (environment == QLatin1String("grid")) {
        inGrid = true;
    } else if (isNotationEnvironment(environment)) {
        if (!s.hideComments)
            appendBody(createComment(kNotationNotShown));
        environments.skipBodyOf(environment);
    }
}

void TranslationRun::recallChorus(const QString& label)
{
    if (ignoring)
        return;
    // Inside the chorus it would repeat itself into itself, growing with every recall.
    if (environments.recordingChorus()) {
        problem(QStringLiteral("{chorus} inside a chorus is ignored"));
        return;
    }
    if (!environments.hasChorus())
        problem(QStringLiteral("{chorus}: there is no chorus before it to repeat"));
    const QString shown = label.isEmpty() ? environments.chorusLabel() : label;
    if (!shown.isEmpty() && !s.hideSections)
        appendBody(createSection(shown));
    // Copies of the lines as they were laid out, in the chorus's sizes and colours.
    const QList<PrompterLine> lines = environments.chorusLines();
    for (const PrompterLine& line : lines)
        appendBody(line);
}

void TranslationRun::startNewSong()
{
    ++result.songCount;
    // Sections do not run on into the next song, and its "{chorus}" repeats its own chorus.
    inChorus = inTab = inGrid = inHighlight = false;
    environments.reset();
    if (!bodyLines.isEmpty() && !bodyLines.last().isEmpty)
        appendBody(convertTextLine(QString()));
}

void TranslationRun::noteIgnoredOnStage(const Directive& directive)
{
    result.ignoredOnStage.append({currentLine, directive.written.toLower()});
}

QString TranslationRun::imageName(const Directive& directive)
{
    const QString source = directive.attributes.isEmpty() ? directive.value : directive.attribute(QStringLiteral("src"));
    // Pictures are looked up by name in the content folder's "Pictures".
    return source.section(QLatin1Char('/'), -1);
}

} // namespace tavrine
