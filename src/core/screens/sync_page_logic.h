#pragma once

#include <QObject>
#include <functional>

namespace tavrine {

class GlobalDataManager;

// How a sync ended: `complete` when the library was refreshed from every source,
// `incomplete` when a source folder could not be read (nothing was imported), `error` when
// the import failed.
enum class SyncResult { complete, incomplete, error };

// The sync operation: refreshes the library from the content sources, for the sync screen
// and the home screen's silent start-up sync.
class SyncPageManager : public QObject {
    Q_OBJECT
public:
    using Line = std::function<void(const QString&)>;

    explicit SyncPageManager(GlobalDataManager& globals, QObject* parent = nullptr);

    // Runs the import; `report` gets every progress line, `heading` the line above the
    // progress ring. `silent` changes nothing; it says who asked.
    SyncResult syncAll(const Line& report, const Line& heading, bool silent = false);

private:
    GlobalDataManager& m_globals;
};

} // namespace tavrine
