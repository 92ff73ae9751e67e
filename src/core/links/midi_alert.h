#pragma once

#include "core/links/midi_alert_message.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <map>

namespace tavrine {

class PopupHost;

// Turns alert messages (from MIDI system-exclusive data or from configured Cantabile texts)
// into banners on the current screen and keeps track of the numbered ones, so a sender can
// show, hide and toggle an alert by its number; a flashed alert goes by itself.
class MidiAlert : public QObject {
    Q_OBJECT
public:
    struct Colors {
        QColor background;
        QColor text;
    };

    explicit MidiAlert(QObject* parent = nullptr);

    void processMessage(const MidiAlertMessage& message, PopupHost& screen);
    // Dismisses every recorded banner and forgets them.
    void closeAll();
    void setAlertPosition() { alertPosition = MidiAlertPosition::top; }
    void setFlashDuration() { flashDurationMs = 1500; }

    bool isOpen(int number) const { return m_openAlerts.count(number) > 0; }
    int openCount() const { return int(m_openAlerts.size()); }

    // The colours of a colour letter (exact, upper case); dark grey and white otherwise.
    static Colors colorsFor(const QString& letter);

    int flashDurationMs = 2500;
    MidiAlertPosition alertPosition = MidiAlertPosition::bottom;
    double alertTextSize = 16;
    double edgeOffset = 0;

private:
    // Shows the banner of `message`; returns its id on `screen`.
    int showBanner(const MidiAlertMessage& message, PopupHost& screen, bool flash) const;

    struct OpenAlert {
        QPointer<PopupHost> screen;
        int bannerId = 0;
    };
    void dismiss(const OpenAlert& alert) const;

    std::map<int, OpenAlert> m_openAlerts;
};

// A configured Cantabile message as alert number 1 in orange: "[S]", "[H]" and "[T]" (any
// case) show, hide or toggle it with the text after the prefix; anything else flashes the
// whole text.
void showCantabileMidiAlert(const QString& text, MidiAlert& alerts, PopupHost& screen);
// Dismisses every MIDI alert banner.
void closeMidiAlerts(MidiAlert& alerts);

} // namespace tavrine
