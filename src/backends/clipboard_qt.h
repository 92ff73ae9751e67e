#pragma once

#include "core/platform/clipboard.h"

namespace tavrine {

// The system clipboard through Qt's application clipboard.
class QtClipboard final : public Clipboard {
public:
    QString text() const override;
    void setText(const QString& text) override;
};

} // namespace tavrine
