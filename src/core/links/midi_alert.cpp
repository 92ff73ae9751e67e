/*
 * Shows alert messages as banners on a popup host and remembers the numbered ones that stay open.
 * processMessage is the centre: it looks the number up in m_openAlerts, then shows, dismisses or
 * flashes through showBanner and dismiss, which leave the map to their caller.
 * showCantabileMidiAlert turns a plain text into such a message and takes the same path. A
 * recorded alert keeps both its screen and its banner id, since the id has meaning only on the
 * screen that issued it.
 */
#include "core/links/midi_alert.h"

#include "core/messages/banner_model.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"

namespace tavrine {

MidiAlert::MidiAlert(QObject* parent) : QObject(parent) {}

MidiAlert::Colors MidiAlert::colorsFor(const QString& letter)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    struct Row {
        const char* letter;
        unsigned background;
        bool darkText;
    };
    // Material 500 shades, grey 600, white and black.
    static constexpr Row kRows[] = {
        {"B", 0xFF2196F3u, false}, {"G", 0xFF4CAF50u, false}, {"R", 0xFFF44336u, false},
        {"Y", 0xFFFFEB3Bu, true},  {"O", 0xFFFF9800u, true},  {"P", 0xFF9C27B0u, false},
        {"E", 0xFF757575u, false}, {"W", 0xFFFFFFFFu, true},  {"K", 0xFF000000u, false},
    };
    for (const Row& row : kRows) {
        if (letter == QLatin1String(row.letter))
            return {QColor::fromRgba(row.background), row.darkText ? black : white};
    }
    // Lower-case letters, empty text and unknown letters end up here, as the comparison above is
    // exact.
    return {QColor::fromRgba(kBannerGrey), white};
}

int MidiAlert::showBanner(const MidiAlertMessage& message, PopupHost& screen, bool flash) const
{
    const Colors colors = colorsFor(message.colour);
    Banner b;
    b.text = message.text;
    b.background = colors.background;
    b.textColor = colors.text;
    b.edge = alertPosition == MidiAlertPosition::top ? BannerEdge::top : BannerEdge::bottom;
    b.sideMargin = 8;
    b.edgeMargin = 8 + edgeOffset;
    b.innerMargin = 8;
    b.radius = 8;
    b.textSize = alertTextSize;
    b.bold = true;
    b.centered = true;
    b.slideInMs = 400;
    // A kept alert gets duration 0; it is taken down later through the id returned here.
    b.durationMs = flash ? flashDurationMs : 0;
    return screen.banners()->show(b);
}

void MidiAlert::dismiss(const OpenAlert& alert) const
{
    // The screen is held in a QPointer, which turns null when the screen is destroyed; there is
    // then no banner left to dismiss.
    if (alert.screen)
        alert.screen->banners()->dismiss(alert.bannerId);
}

void MidiAlert::processMessage(const MidiAlertMessage& message, PopupHost& screen)
{
    const auto open = m_openAlerts.find(message.number);
    switch (message.type) {
    case MidiAlertMessageType::flash:
        // The id is not recorded, so a later hide cannot reach a flashed banner, and an open alert
        // with the same number stays as it is.
        showBanner(message, screen, true);
        break;
    case MidiAlertMessageType::show:
        // A second show for an open number is ignored, even with a new text or colour; the sender
        // has to hide it first.
        if (open == m_openAlerts.end())
            m_openAlerts[message.number] = {&screen, showBanner(message, screen, false)};
        break;
    case MidiAlertMessageType::hide:
        if (open != m_openAlerts.end()) {
            dismiss(open->second);
            m_openAlerts.erase(open);
        }
        break;
    case MidiAlertMessageType::toggle:
        if (open != m_openAlerts.end()) {
            dismiss(open->second);
            m_openAlerts.erase(open);
        } else {
            m_openAlerts[message.number] = {&screen, showBanner(message, screen, false)};
        }
        break;
    }
}

void MidiAlert::closeAll()
{
    for (const auto& [number, alert] : m_openAlerts)
        dismiss(alert);
    m_openAlerts.clear();
}

void showCantabileMidiAlert(const QString& text, MidiAlert& alerts, PopupHost& screen)
{
    MidiAlertMessage message;
    message.number = 1;
    message.colour = QStringLiteral("O");
    message.type = MidiAlertMessageType::flash;
    message.text = text;
    // Upper-casing only this copy lets "[s]Solo" show "Solo" while the text itself keeps its case.
    const QString prefix = text.left(3).toUpper();
    const struct {
        const char* prefix;
        MidiAlertMessageType type;
    } kPrefixes[] = {{"[S]", MidiAlertMessageType::show},
                     {"[H]", MidiAlertMessageType::hide},
                     {"[T]", MidiAlertMessageType::toggle}};
    for (const auto& p : kPrefixes) {
        if (text.size() >= 3 && prefix == QLatin1String(p.prefix)) {
            message.type = p.type;
            message.text = text.mid(3);
        }
    }
    alerts.processMessage(message, screen);
}

void closeMidiAlerts(MidiAlert& alerts) { alerts.closeAll(); }

} // namespace tavrine
