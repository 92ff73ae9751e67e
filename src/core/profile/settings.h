#pragma once

// One settings profile: every display, colour, scrolling, keyboard, MIDI, Cantabile,
// TL Connect and window setting, with its file, cache, clipboard and legacy-row forms.

#include "core/util/json.h"
#include "core/util/result.h"

#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>

namespace tavrine {

struct Settings {
    // Identity and content source
    qint64 id = -1;
    QString profileName = QStringLiteral("Default");
    std::optional<qint64> source; // content source id; none or -1 = no source
    QString homeDir;

    // Sizes and song lists
    qint64 textSize = 18;
    qint64 listTextSize = 0;
    qint64 pictureSize = 100;
    qint64 buttonBarSize = 1;
    qint64 headerSize = 1;
    qint64 footerSize = 1;
    bool useColorInList = false;
    bool useEnergyInList = false;
    bool highlightLastViewed = false;
    bool hideArtist = false;
    QString initialView;

    // Song display
    qint64 lineSpacing = 0;
    qint64 sideMargin = 0;
    bool chordsAboveText = true;
    bool chordsBold = true;
    bool chorusBold = false;
    bool germanChords = false;
    qint64 chordOutput = 0;
    bool hideSections = false;
    bool hideComments = false;
    qint64 hideChords = -1;
    bool cleanEmptyLines = true;

    // Dark palette
    QString textColor = QStringLiteral("#ffffff");
    QString titleColor = QStringLiteral("#ffffff");
    QString backgroundColor = QStringLiteral("#000000");
    QString chordColor = QStringLiteral("#f44336");
    QString commentColor = QStringLiteral("#7986cb");
    QString sectionHeaderColor = QStringLiteral("#ffc107");
    QString highlightColor = QStringLiteral("#aed581");
    QString instructionColor = QStringLiteral("#7986cb");
    std::array<QString, 10> ccColor;

    // Light palette
    QString dmTextColor = QStringLiteral("#000000");
    QString dmTitleColor = QStringLiteral("#000000");
    QString dmBackgroundColor = QStringLiteral("#ffffff");
    QString dmChordColor = QStringLiteral("#f44336");
    QString dmCommentColor = QStringLiteral("#5c65c0");
    QString dmSectionHeaderColor = QStringLiteral("#ff8f00");
    QString dmHighlightColor = QStringLiteral("#4caf50");
    QString dmInstructionColor = QStringLiteral("#5c65c0");
    std::array<QString, 10> dmCcColor;

    // Custom comments, transposition, scrolling and page layout
    QString showCustomComments;
    qint64 useCustomTranspose = -1;
    QString selectors; // comma-separated; directives with another selector suffix are ignored
    bool autoScroll = true;
    qint64 halfPageAmount = 40;
    qint64 fullPageAmount = 90;
    qint64 screenFocus = 30;
    qint64 tailSize = 30;
    qint64 scrollSpeed = 20;
    bool startOnDown = false;
    bool clock24Hrs = true;
    qint64 splashDuration = 2;
    qint64 splashWindowHeight = 100;
    qint64 splashWindowWidth = 300;
    qint64 splashTextSize = 24;

    // Computer keyboard bindings: "" or "{UP}", "{SPACE}", …, or one capital letter
    QString keyDown;
    QString keyUp;
    QString keyNextSong;
    QString keyPrevSong;
    QString keyPausePlay;
    QString keyReset;
    QString keyUniversal;
    QString keyScrollFaster;
    QString keyScrollSlower;
    // While a song plays, next and previous (but a link's song changes) need a second press.
    bool confirmSongChange = false;

    // MIDI (command fields hold command codes, -1 for none)
    bool midi = false;
    bool midiShowAlerts = false;
    bool midiInKeys = false;
    bool midiInPC = false;
    bool midiChangeToAllOnPC = true;
    bool midiInAlerts = false;
    qint64 midiInChannel = -1;
    QString midiInPort;
    qint64 midiInKeyDown = -1;
    qint64 midiInKeyUp = -1;
    qint64 midiInKeyNextSong = -1;
    qint64 midiInKeyPrevSong = -1;
    qint64 midiInKeyPausePlay = -1;
    qint64 midiInKeyReset = -1;
    qint64 midiInKeyUniversal = -1;
    qint64 midiInKeyScrollFaster = -1;
    qint64 midiInKeyScrollSlower = -1;
    bool midiOutKeys = false;
    bool midiOutPC = false;
    bool midiAlwaysSendBankSelect = true;
    qint64 midiOutChannel = 0;
    QString midiOutPort;
    qint64 midiOutKeyDown = -1;
    qint64 midiOutKeyUp = -1;
    qint64 midiOutKeyNextSong = -1;
    qint64 midiOutKeyPrevSong = -1;
    qint64 midiOutKeyPausePlay = -1;
    qint64 midiOutKeyReset = -1;
    qint64 midiOutKeyUniversal = -1;

    // Cantabile link
    bool cantabileNetwork = false;
    QString cantabileHost;
    bool cantabileShowAlerts = false;
    bool cantabileShowChanges = false;
    bool cantabileSendPC = false;
    bool cantabileChangeSongs = false;
    bool cantabileUseCC = false;
    QString cantabileMidiPort = QStringLiteral("Tavrine");
    std::array<QString, 5> cantabileMessage;

    // TL Connect link
    bool tavrineConnect = false;
    QString connectRole = QStringLiteral("slave");
    QString connectServerName = QStringLiteral("Tavrine");
    qint64 connectServerPort = 3000;
    bool connectNoTimeOut = false;
    bool connectShowAlerts = false;
    bool connectChangeSongs = true;
    bool connectPlayPause = false;
    bool connectUpDown = false;
    bool connectReset = false;

    // Desktop window
    bool fullScreen = false;
    bool alwaysOnTop = false;
    qint64 screenLayout = 0;
    qint64 fullScreenDisplay = -1;
    qint64 screenX = -1;
    qint64 screenY = -1;
    qint64 screenW = -1;
    qint64 screenH = -1;
    qint64 songX = -1;
    qint64 songY = -1;
    qint64 songW = -1;
    qint64 songH = -1;
    bool startMaximized = true;
    qint64 alertScreen = 0;

    Settings();

    // Back to the values of a new profile.
    void initSettings();

    // The source id, or -1 when none.
    qint64 sourceId() const { return source.value_or(-1); }

    // File form: every key in table order; the compact JSON text of it.
    Json toMapFile() const;
    QByteArray toJson() const;
    // Reads the file form. Absent or null keys take their "absent" value; a value of the
    // wrong type makes the whole profile unreadable.
    static Result<Settings> fromMapFile(const Json& map);

    // The shareable text: the file form without `source`, plus clipboardID and sourceName,
    // indented by three spaces.
    QByteArray toClipboard(const QString& sourceName) const;

    // Cache form, as the settings screen edits it.
    QVariantMap toMapSet() const;
    static Settings fromMapSet(const QVariantMap& map);

    // One row of the legacy database's profiles table.
    static Settings fromMapDB(const QVariantMap& row);

    bool operator==(const Settings&) const = default;
};

// MIDI command strings ("N C4", "CC 7") and their codes (0x9000 + note, 0xB000 + controller).
qint64 midi2Int(const QString& text);
QString int2Midi(qint64 code);

// A number of either kind as an integer: reals truncate toward zero, anything else gives 0.
qint64 makeInt(const QVariant& value);

// The keys of a profile in file order.
QStringList settingsKeys();

} // namespace tavrine
