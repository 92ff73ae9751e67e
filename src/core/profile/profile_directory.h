#pragma once

#include "core/profile/settings.h"
#include "core/util/result.h"

#include <QString>
#include <QStringList>

namespace tavrine {

// The folder of profile files: one "<name>.json" per profile.
class ProfileDirectory {
public:
    explicit ProfileDirectory(QString folder);

    const QString& folder() const { return m_folder; }
    QString filePath(const QString& name) const;

    // Writes the profile to the file named by its profileName, replacing it atomically.
    Status saveToFile(const Settings& settings) const;
    // The stored profile; a new default profile (named "Default") when no such file exists;
    // a failure naming the file when it cannot be read.
    Result<Settings> fromFile(const QString& name) const;
    Status deleteFile(const QString& name) const;
    // The names of every file in the folder, without their last extension, sorted by code unit.
    QStringList getProfileNames() const;

private:
    QString m_folder;
};

} // namespace tavrine
