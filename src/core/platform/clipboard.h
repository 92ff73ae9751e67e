#pragma once

#include "core/platform/platform_registry.h"

#include <QString>

namespace tavrine {

// The system clipboard, as plain text.
class Clipboard : public PlatformService {
public:
    // The clipboard's text, "" when it holds none.
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace tavrine
