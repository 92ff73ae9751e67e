#pragma once

#include "core/profile/settings.h"
#include "core/song/translator.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavrine::tool {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitUsage = 2;

// Prints to standard output / standard error as UTF-8.
void out(const QString& text);
void err(const QString& text);

// The profile of --profile FILE (the profile file form), or the values of a new profile.
// Prints the reason and yields nothing when the file cannot be read.
std::optional<Settings> loadProfile(const QString& path);

// Registers the song screen's fonts, which are compiled into the program.
void loadFonts();

struct SongFile {
    bool readable = false;
    QString error;
    Translation translation;
};

// Reads and translates one song file as the song page would, pictures from the file's
// folder's "Pictures".
QCoro::Task<SongFile> translateFile(QString path, Settings settings, bool light);

} // namespace tavrine::tool
