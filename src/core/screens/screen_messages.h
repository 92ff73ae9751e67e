#pragma once

#include "core/links/midi_alert_message.h"

#include <QString>
#include <optional>

namespace tavrine {

// The messages a screen shows for the links: banners and the MIDI alert display. The Qt
// Quick screens implement it; tests record the calls.
class ScreenMessages {
public:
    virtual ~ScreenMessages() = default;

    // The information banner (links' alerts, hints).
    virtual void showInform(const QString& text) = 0;
    // The green banner at the top for Cantabile's song and state changes.
    virtual void showCantabileAlert(const QString& text, double topOffset, double textSize) = 0;
    // A configured Cantabile message as MIDI alert 1.
    virtual void showCantabileMidiAlert(const QString& text) = 0;

    // The MIDI alert display: where it shows and how large, then the messages. Without a
    // `position` the alerts stay at the edge they were set to before.
    virtual void setupMidiAlerts(double topOffset, double textSize, std::optional<MidiAlertPosition> position) = 0;
    virtual void processMidiAlert(const MidiAlertMessage& message) = 0;
    virtual void closeMidiAlerts() = 0;
};

} // namespace tavrine
