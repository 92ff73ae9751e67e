#pragma once

#include "core/song/directive.h"
#include "core/song/screen_data.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavrine {

// What the environments of a song ("start_of_X" … "end_of_X") remember between lines: the
// body being left out (music notation, or an environment for a selector not chosen) and the
// most recent chorus, which "{chorus}" repeats.
class SongEnvironments {
public:
    // Leaves out every line up to the end directive of `environment`.
    void skipBodyOf(const QString& environment);
    bool skipping() const { return !m_skipped.isEmpty(); }
    // While skipping: whether `directive` (the one in the line, if any) ends the skipped body;
    // it then stops skipping.
    bool endsSkippedBody(const std::optional<Directive>& directive);
    // The environment being left out, "" when none.
    const QString& skippedEnvironment() const { return m_skipped; }

    // A chorus starts: its label and the lines appended until it ends are remembered.
    void startChorus(const QString& label);
    void endChorus() { m_recording = false; }
    // Remembers a body line appended while a chorus is open.
    void record(const PrompterLine& line);
    bool recordingChorus() const { return m_recording; }
    bool hasChorus() const { return m_hasChorus; }
    const QString& chorusLabel() const { return m_chorusLabel; }
    const QList<PrompterLine>& chorusLines() const { return m_chorusLines; }

    // A new song in the same file: nothing of the one before is repeated or skipped.
    void reset() { *this = SongEnvironments(); }

private:
    QString m_skipped;
    bool m_recording = false;
    bool m_hasChorus = false;
    QString m_chorusLabel;
    QList<PrompterLine> m_chorusLines;
};

} // namespace tavrine
