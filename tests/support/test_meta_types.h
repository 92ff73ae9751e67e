#pragma once

// The engine's and the action table's types that test tables use as columns, declared to Qt's
// meta-type system in one place: several test files of a program may be compiled as one unit.

#include "core/control/actions.h"
#include "core/perform/scroll_engine.h"

#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(tavrine::ScrollStatus)
Q_DECLARE_METATYPE(tavrine::ActionTypes)
Q_DECLARE_METATYPE(std::optional<tavrine::ActionTypes>)
Q_DECLARE_METATYPE(tavrine::CommandOrigin)
