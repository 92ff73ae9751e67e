/*
 * Remembers song scroll speeds as percentages in a JSON file. Opening a folder fills an in-memory
 * map from that file; lookups read only the map, and remembering a changed speed updates the map
 * and then rewrites the whole file. Normal speed is never stored, so a missing entry means normal.
 * The folder has to be opened first, because the file's path is built from it and an empty folder
 * makes saving fail.
 */
#include "core/perform/song_speed_memory.h"

#include "core/util/file_io.h"
#include "core/util/logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace tavrine {

int nudgedSpeed(int percent, int steps)
{
    // Negative steps slow the song down; at a limit, further nudges that way return the same
    // limit.
    return std::clamp(percent + steps * kSpeedStep, kSlowestSpeed, kFastestSpeed);
}

QString speedText(int percent)
{
    if (percent == kNormalSpeed)
        return {};
    // Only %1 is replaced, the last percent sign is literal: 120 gives "Speed 120%".
    return QStringLiteral("Speed %1%").arg(percent);
}

QString SongSpeedMemory::songName(const QString& source, const QString& fileName)
{
    // The source is part of the key, so equal file names in two sources keep separate speeds.
    return source + QLatin1Char('/') + fileName;
}

QString SongSpeedMemory::path() const
{
    return m_folder + QLatin1Char('/') + kFileName;
}

void SongSpeedMemory::open(const QString& folder)
{
    m_folder = folder;
    m_speeds.clear();
    m_damaged = false;
    const Result<FileContent> read = readWholeFile(path());
    if (!read) {
        // Makes the next save move the unread file aside instead of overwriting it.
        m_damaged = true;
        qCWarning(lcPerform).noquote() << "The song speeds cannot be read, songs play at their own speed:" << read.error();
        return;
    }
    // A missing file is not damage: the map stays empty and the first save writes the file.
    if (!read->exists)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read->bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_damaged = true;
        qCWarning(lcPerform).noquote() << "The song speeds in" << path()
                                       << "are damaged and are not used; songs play at their own speed";
        return;
    }
    const QJsonObject speeds = document.object();
    for (auto it = speeds.begin(); it != speeds.end(); ++it) {
        // A value out of the range or not a whole number is left out, the others are kept.
        const int percent = it.value().toInt(0);
        if (percent >= kSlowestSpeed && percent <= kFastestSpeed && percent != kNormalSpeed)
            m_speeds.insert(it.key(), percent);
    }
}

int SongSpeedMemory::speedOf(const QString& song) const
{
    return m_speeds.value(song, kNormalSpeed);
}

bool SongSpeedMemory::remember(const QString& song, int percent)
{
    if (percent == speedOf(song))
        return true;
    if (percent == kNormalSpeed)
        m_speeds.remove(song);
    else
        m_speeds.insert(song, percent);
    // The map already holds the new speed, so it applies until the next open even if saving fails.
    return save();
}

bool SongSpeedMemory::save()
{
    if (m_folder.isEmpty())
        return false;
    if (m_damaged) {
        // The damaged file stays for whoever wants to mend it.
        const QString aside = path() + QStringLiteral(".damaged");
        // QFile::rename does not overwrite, so an earlier set-aside copy has to go first.
        QFile::remove(aside);
        if (!QFile::rename(path(), aside)) {
            qCWarning(lcPerform).noquote() << "The damaged song speeds cannot be moved aside; the new speeds are"
                                           << "kept until Tavrine closes";
            return false;
        }
        // Cleared only after the move succeeded; otherwise each later save tries the move again
        // before writing.
        m_damaged = false;
    }
    QJsonObject speeds;
    for (auto it = m_speeds.cbegin(); it != m_speeds.cend(); ++it)
        speeds.insert(it.key(), it.value());
    const Status written = writeFileAtomically(path(), QJsonDocument(speeds).toJson(QJsonDocument::Indented));
    if (!written) {
        qCWarning(lcPerform).noquote() << "The song speeds cannot be saved:" << written.error;
        return false;
    }
    return true;
}

} // namespace tavrine
