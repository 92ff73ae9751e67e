#include "core/song/song_environments.h"

#include "core/song/directive_vocabulary.h"

namespace tavrine {

void SongEnvironments::skipBodyOf(const QString& environment) { m_skipped = environment; }

bool SongEnvironments::endsSkippedBody(const std::optional<Directive>& directive)
{
    if (!directive || m_skipped.isEmpty())
        return false;
    // The end of the skipped environment closes it whatever its selector: the start
    // directive decided already that its body is not shown.
    const std::optional<EnvironmentEdge> edge = environmentEdge(directive->name);
    if (!edge || edge->start || edge->environment != m_skipped)
        return false;
    m_skipped.clear();
    return true;
}

void SongEnvironments::startChorus(const QString& label)
{
    m_recording = true;
    m_hasChorus = true;
    m_chorusLabel = label;
    m_chorusLines.clear();
}

void SongEnvironments::record(const PrompterLine& line)
{
    if (m_recording)
        m_chorusLines.append(line);
}

} // namespace tavrine
