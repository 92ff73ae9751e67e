/*
 * Defines the logging categories the header declares; the QtInfoMsg threshold keeps debug lines
 * off until a logging rule enables them, while info and warnings pass by default.
 */
#include "core/util/logging.h"

Q_LOGGING_CATEGORY(lcApp, "tavrine.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLibrary, "tavrine.library", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProfile, "tavrine.profile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSong, "tavrine.song", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPerform, "tavrine.perform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMidi, "tavrine.midi", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCantabile, "tavrine.cantabile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConnect, "tavrine.connect", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "tavrine.platform", QtInfoMsg)
