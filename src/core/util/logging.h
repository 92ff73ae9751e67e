#pragma once

#include <QLoggingCategory>

// One category per subsystem, so a user can switch on the lines of one link with
// QT_LOGGING_RULES="tavrine.midi.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
Q_DECLARE_LOGGING_CATEGORY(lcProfile)
Q_DECLARE_LOGGING_CATEGORY(lcSong)
Q_DECLARE_LOGGING_CATEGORY(lcPerform)
Q_DECLARE_LOGGING_CATEGORY(lcMidi)
Q_DECLARE_LOGGING_CATEGORY(lcCantabile)
Q_DECLARE_LOGGING_CATEGORY(lcConnect)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
