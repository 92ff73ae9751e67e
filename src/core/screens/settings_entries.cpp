/*
 * Describes the settings pages as data: screens with an id, a title and an ordered list of
 * entries. Small helpers fill in one entry of a kind, the screen functions arrange them, and
 * buildScreens collects the screens. settingsScreens builds that table on its first call and
 * returns the same object from then on, which lets findSettingsScreen hand out pointers into it.
 * No setting is read or written here; an entry just names its key. The bindable keys and the color
 * palette are separate lists, built anew for each call.
 */
#include "core/screens/settings_entries.h"

namespace tavrine {

namespace {

// Decodes the bytes as UTF-8, which for plain ASCII gives the same text as Latin-1.
QString text(const char* latin1) { return QString::fromUtf8(latin1); }

// A heading holds no list of its own. Its section is told by position alone: the entries after it,
// up to the next group. Moving an entry within a screen can therefore put it under another
// heading.
SettingsEntry group(const char* title)
{
    SettingsEntry e;
    e.kind = EntryKind::group;
    e.label = text(title);
    return e;
}

// Words to read and nothing to change, so the entry has no key.
SettingsEntry note(const char* words)
{
    SettingsEntry e;
    e.kind = EntryKind::note;
    e.label = text(words);
    return e;
}

// `target` is the id of the screen to open, and findSettingsScreen compares ids exactly. Whoever
// renames a screen's id has to change the links to it as well.
SettingsEntry link(const char* label, const char* target, const char* subtitle = "")
{
    SettingsEntry e;
    e.kind = EntryKind::link;
    e.label = text(label);
    e.subtitle = text(subtitle);
    e.target = text(target);
    return e;
}

// `key` names the setting behind the switch. It is plain text that the compiler cannot check, so a
// misspelt key still builds.
SettingsEntry toggle(const char* label, const char* key, const char* subtitle = "")
{
    SettingsEntry e;
    e.kind = EntryKind::toggle;
    e.label = text(label);
    e.key = text(key);
    e.subtitle = text(subtitle);
    return e;
}

// `source` tells where the options come from. With ChoiceSource::fixed the caller adds them to
// `choices` afterwards, as intChoice, channelChoice and tlConnect do. The entries with other
// sources leave `choices` empty, and the reader of the table has to supply the options.
SettingsEntry choice(const char* label, const char* key, ChoiceSource source, const char* subtitle = "")
{
    SettingsEntry e;
    e.kind = EntryKind::choice;
    e.label = text(label);
    e.key = text(key);
    e.choiceSource = source;
    e.subtitle = text(subtitle);
    return e;
}

// A choice list over integer values with their labels.
SettingsEntry intChoice(const char* label, const char* key, std::initializer_list<std::pair<qint64, const char*>> values)
{
    // The options keep the order in which they are written, and each value is stored as a qint64.
    // {2, "Silent"} becomes the value 2 with the label "Silent".
    SettingsEntry e = choice(label, key, ChoiceSource::fixed);
    for (const auto& [value, name] : values)
        e.choices.append({QVariant(value), text(name)});
    return e;
}

// Channel lists: `first` labelled "1" up to 15 labelled "16", after an optional "omni".
SettingsEntry channelChoice(const char* label, const char* key, bool omni)
{
    SettingsEntry e = choice(label, key, ChoiceSource::fixed);
    // -1 lies outside the channels 0 to 15, so it cannot be mistaken for one of them. With omni
    // the list has 17 options, without it 16.
    if (omni)
        e.choices.append({QVariant(qint64(-1)), QStringLiteral("omni")});
    // The stored channel is one less than the label: the option "10" stores 9.
    for (qint64 channel = 0; channel < 16; ++channel)
        e.choices.append({QVariant(channel), QString::number(channel + 1)});
    return e;
}

// The range and step are in the setting's own unit. The sliders in this table span a whole number
// of steps, so both ends can be reached: 25 to 80 in steps of 5 makes 11 steps.
SettingsEntry slider(const char* label, const char* key, double minimum, double maximum, double step)
{
    SettingsEntry e;
    e.kind = EntryKind::slider;
    e.label = text(label);
    e.key = text(key);
    e.minimum = minimum;
    e.maximum = maximum;
    e.step = step;
    return e;
}

// Without a validator argument the entry is marked as needing no check. Entries with a required
// form, such as the port or the host address, name theirs.
SettingsEntry textEntry(const char* label, const char* key, EntryValidator validator = EntryValidator::none)
{
    SettingsEntry e;
    e.kind = EntryKind::text;
    e.label = text(label);
    e.key = text(key);
    e.validator = validator;
    return e;
}

// The MIDI screen puts its keys together from a prefix and a command name, so the key arrives as a
// QString. textEntry takes literals only; it gets an empty key, which the next step replaces.
SettingsEntry midiKey(const char* label, const QString& key)
{
    SettingsEntry e = textEntry(label, "", EntryValidator::midiCommand);
    e.key = key;
    e.learn = EntryLearn::midi;
    return e;
}

// The options are not stored in the entry. ChoiceSource::keyBindings stands for them, and
// keyBindingValues returns the list of keys that can be bound.
SettingsEntry keyBinding(const char* label, const char* key)
{
    SettingsEntry e = choice(label, key, ChoiceSource::keyBindings);
    e.learn = EntryLearn::key;
    return e;
}

// Takes QStrings where most helpers take literals, because colors() composes the keys, and for the
// custom comments the labels too, at run time.
SettingsEntry colorEntry(const QString& label, const QString& key, const QString& subtitle = {})
{
    SettingsEntry e;
    e.kind = EntryKind::color;
    e.label = label;
    e.key = key;
    e.subtitle = subtitle;
    return e;
}

// The starting screen, from which the other screens in buildScreens are linked by id. The targets
// "profiles" and "sources" match no screen there, so findSettingsScreen returns nullptr for these
// two and code that follows the links has to allow for that.
SettingsScreen mainScreen()
{
    return {QStringLiteral("main"),
            QStringLiteral("Tavrine settings"),
            {
                group("Profiles"),
                choice("Selected Profile", "selectedProfile", ChoiceSource::profiles),
                toggle("Select Profile on Startup", "promptforProfile"),
                link("Manage Profiles", "profiles"),
                group("Display"),
                link("List Display", "listDisplay"),
                link("Song Display", "songDisplay"),
                link("Colors (dark mode)", "colorsDark"),
                link("Colors (light mode)", "colorsLight"),
                link("Desktop Display", "desktopDisplay"),
                group("control"),
                link("Keyboard", "keyboard", "Control Tavrine with a Bluetooth or USB keyboard"),
                link("TL Connect", "tlConnect", "Master-Slave connection between Tavrine devices"),
                link("Cantabile Connection", "cantabile",
                     "Network control between Tavrine and VST live host Cantabile"),
                link("MIDI", "midi", "MIDI control between Tavrine and external devices"),
                group("Song Files"),
                choice("Source Path", "source", ChoiceSource::sources),
                link("Manage Sources", "sources"),
                intChoice("Sync on Startup", "startupSyncBehavior", {{0, "None"}, {1, "Interactive"}, {2, "Silent"}}),
                toggle("Automatically close successful Sync", "autoCloseSync"),
            }};
}

// The search screen uses the text size, color and energy settings from this group. It copies the
// profile when it opens, so a change shows there the next time it is opened. It shows the artist
// whatever "hideArtist" says.
SettingsScreen listDisplay()
{
    return {QStringLiteral("listDisplay"),
            QStringLiteral("List Display"),
            {
                group("Song Lists"),
                intChoice("List Text Size", "listTextSize", {{0, "Automatic"}, {1, "Small"}, {2, "Medium"}, {3, "Large"}}),
                toggle("Hide Artist in List", "hideArtist"),
                toggle("Use Song Colors in List", "useColorInList"),
                toggle("Use Song Energy in List", "useEnergyInList"),
                toggle("Highlight Last Viewed Song", "highlightLastViewed"),
                choice("Initial View", "initialView", ChoiceSource::views),
            }};
}

SettingsScreen songDisplay()
{
    // Made ahead of the screen because a loop adds most of its options: -1 for none, then 0 to 9,
    // eleven in all. Using -1 keeps "none" apart from a chosen 0.
    SettingsEntry transpose = intChoice("Use Custom Transpose / Capo", "useCustomTranspose", {{-1, "- none -"}});
    for (qint64 i = 0; i <= 9; ++i)
        transpose.choices.append({QVariant(i), QString::number(i)});
    // The number for a special option differs from entry to entry. "hideChords" has -1 for
    // automatic, while the header, footer and button bar sizes start at 1 and have no automatic
    // option. Copying a list from one entry to another therefore needs a look at its values.
    return {QStringLiteral("songDisplay"),
            QStringLiteral("Song Display"),
            {
                group("Metrics"),
                slider("Text Size", "textSize", 12, 64, 1),
                slider("Picture Size", "pictureSize", 10, 200, 1),
                slider("Line Spacing", "lineSpacing", 0, 16, 1),
                slider("Side Margin", "sideMargin", 0, 40, 1),
                group("Song Display Options"),
                textEntry("Show Custom Comments (tap me)", "showCustomComments"),
                transpose,
                textEntry("ChordPro Selectors (comma separated)", "selectors"),
                toggle("Chords Bold", "chordsBold"),
                toggle("Chorus Bold", "chorusBold"),
                toggle("German Chords", "germanChords"),
                toggle("Remove Multiple Empty Lines", "cleanEmptyLines"),
                toggle("Hide Section Titles", "hideSections"),
                toggle("Hide All Comments", "hideComments"),
                intChoice("Hide Chords", "hideChords", {{-1, "Automatic"}, {0, "Never"}, {1, "Always"}}),
                group("Scrolling"),
                toggle("Automatic Scrolling", "autoScroll"),
                slider("Fast Scrolling Speed", "scrollSpeed", 10, 50, 5),
                slider("Full Page Scroll", "fullPageAmount", 60, 100, 5),
                slider("Half Page Scroll", "halfPageAmount", 25, 80, 5),
                slider("Screen Focus", "screenFocus", 20, 80, 5),
                slider("Trailing Blank Space", "tailSize", 0, 50, 5),
                toggle("Start Scrolling With Down Button", "startOnDown"),
                group("Page Layout"),
                intChoice("Header Size", "headerSize", {{1, "Small"}, {2, "Medium"}, {3, "Large"}, {4, "Huge"}}),
                intChoice("Footer Size", "footerSize", {{1, "Small"}, {2, "Medium"}, {3, "Large"}}),
                intChoice("Buttons Bar Size", "buttonBarSize", {{1, "Small"}, {2, "Large"}}),
                toggle("24 Hour Clock", "clock24Hrs"),
            }};
}

// The two palettes share their entries; the light one's keys carry the prefix "dm".
SettingsScreen colors(bool dark)
{
    // Gives the settings key for a color in the chosen palette. "chordColor" stays as it is for
    // the dark one and becomes "dmChordColor" for the light one, with its first letter raised to
    // keep the camel case. The name must not be empty, since at(0) reads its first character.
    const auto key = [dark](const char* name) {
        const QString plain = text(name);
        return dark ? plain : QStringLiteral("dm") + plain.at(0).toUpper() + plain.mid(1);
    };
    // Starts with no entries; they are appended below because the keys depend on `dark`.
    SettingsScreen screen{dark ? QStringLiteral("colorsDark") : QStringLiteral("colorsLight"),
                          dark ? QStringLiteral("Colors (dark mode)") : QStringLiteral("Colors (light mode)"),
                          {}};
    auto& e = screen.entries;
    e.push_back(colorEntry(QStringLiteral("Background color"), key("backgroundColor")));
    e.push_back(colorEntry(QStringLiteral("Title color"), key("titleColor"), dark ? QStringLiteral("my Title") : QString()));
    e.push_back(colorEntry(QStringLiteral("Text color"), key("textColor")));
    e.push_back(colorEntry(QStringLiteral("Highlight color"), key("highlightColor")));
    e.push_back(colorEntry(QStringLiteral("Chord color"), key("chordColor")));
    e.push_back(colorEntry(QStringLiteral("Section header color"), key("sectionHeaderColor")));
    e.push_back(colorEntry(QStringLiteral("Divider / instruction color"), key("instructionColor")));
    e.push_back(colorEntry(QStringLiteral("Comment color"), key("commentColor")));
    e.push_back(group("Custom Comments"));
    // Ten colors, numbered from 0 in both label and key. The number is added after the prefix has
    // been handled, so number 3 has the key "ccColor3" in the dark palette and "dmCcColor3" in the
    // light one.
    for (int i = 0; i < 10; ++i)
        e.push_back(colorEntry(QStringLiteral("Custom Comment %1").arg(i), key("ccColor") + QString::number(i)));
    return screen;
}

SettingsScreen desktopDisplay()
{
    return {QStringLiteral("desktopDisplay"),
            QStringLiteral("Desktop Display"),
            {
                group("Desktop Window"),
                toggle("Always on top", "alwaysOnTop"),
                toggle("Full Screen", "fullScreen"),
            }};
}

// Binds the same nine commands that the MIDI screen offers for input, under keys of their own:
// "keyUp" here, "midiInKeyUp" there. A command added to one screen does not appear on the other by
// itself.
SettingsScreen keyboard()
{
    return {QStringLiteral("keyboard"),
            QStringLiteral("Keyboard settings"),
            {
                group("Commands"),
                keyBinding("Play / Pause", "keyPausePlay"),
                keyBinding("Up", "keyUp"),
                keyBinding("Down", "keyDown"),
                keyBinding("Next Song", "keyNextSong"),
                keyBinding("Previous Song", "keyPrevSong"),
                keyBinding("Reset Song", "keyReset"),
                keyBinding("Universal Key", "keyUniversal"),
                keyBinding("Scroll Faster", "keyScrollFaster"),
                keyBinding("Scroll Slower", "keyScrollSlower"),
                toggle("Confirm Song Change While Playing", "confirmSongChange"),
            }};
}

// The key "midiChangeToAllOnPC" is also used on the Cantabile and MIDI screens. The three switches
// stand for one setting, so changing it on one screen changes it for all three links.
SettingsScreen tlConnect()
{
    // The values are the strings "master" and "slave", which intChoice cannot hold, so the two
    // options are set by hand.
    SettingsEntry role = choice("Role of this device", "connectRole", ChoiceSource::fixed);
    role.choices = {{QVariant(QStringLiteral("master")), QStringLiteral("Master")},
                    {QVariant(QStringLiteral("slave")), QStringLiteral("Slave")}};
    SettingsEntry port = textEntry("Server Port", "connectServerPort", EntryValidator::port);
    // `role` and `port` have to be finished before the list below is made. It takes copies, so a
    // later change to these variables would not reach the screen.
    port.numeric = true;
    return {QStringLiteral("tlConnect"),
            QStringLiteral("TL Connect"),
            {
                group("General"),
                toggle("Use TL Connect", "tavrineConnect"),
                role,
                textEntry("Master Name", "connectServerName"),
                port,
                toggle("No Connect Timeout", "connectNoTimeOut", "Never give up trying to connect to Master"),
                toggle("Show Connect Alerts", "connectShowAlerts", "Inform me when network connection changes"),
                group("Slave Settings"),
                note("The following settings only apply for role as Slave"),
                toggle("Change Song", "connectChangeSongs", "Change songs with master"),
                toggle("Change Setlist to 'All Songs' if needed", "midiChangeToAllOnPC",
                       "When song to load isn't in current setlist"),
                toggle("Follow Play/Pause", "connectPlayPause",
                       "Use Play/Pause commands (including Universal key) from master"),
                toggle("Follow Up/Down", "connectUpDown", "Use Up/Down commands from master"),
                toggle("Follow Reset", "connectReset", "Use Reset to Start commands from master"),
            }};
}

SettingsScreen cantabile()
{
    // The literal part ends with the heading "Custom Messages", so that the rows appended by the
    // loop fall into that section. Entries for an earlier section belong above it, not after the
    // loop.
    SettingsScreen screen{QStringLiteral("cantabile"),
                          QStringLiteral("Cantabile Connection"),
                          {
                              group("General"),
                              toggle("Use Cantabile Connection", "cantabileNetwork"),
                              textEntry("Cantabile Network Address (no http:)", "cantabileHost",
                                        EntryValidator::hostAddress),
                              toggle("Show Network Alerts", "cantabileShowAlerts",
                                     "Inform me when network connection changes"),
                              group("Services"),
                              toggle("Show Song / State Changes", "cantabileShowChanges", "Display a splash alert"),
                              toggle("Change Cantabile Songs", "cantabileSendPC", "Send song change commands to Cantabile"),
                              toggle("Change Tavrine songs", "cantabileChangeSongs", "Follow Cantabile song changes"),
                              toggle("Change Setlist to 'All Songs' if needed", "midiChangeToAllOnPC",
                                     "When song to load isn't in current setlist"),
                              toggle("Control Tavrine Buttons", "cantabileUseCC", "Use CC 6 from Cantabile to control Tavrine"),
                              textEntry("CC Midi port", "cantabileMidiPort"),
                              note("Note: to use song changing, you need to have MidiSend.txt and/or MidiReceive.txt in "
                                   "the MIDI subfolder of your song folder"),
                              group("Custom Messages"),
                          }};
    // Label and key count differently: labels start at 1, keys at 0, and the controller value at
    // 11. For i = 0 this gives "Message 1 (CC 6-11)" with the key "cantabileMessage0", for i = 4
    // "Message 5 (CC 6-15)" with "cantabileMessage4".
    for (int i = 0; i < 5; ++i) {
        // Label and key contain numbers and are set as QStrings afterwards, so the helper gets
        // empty literals.
        SettingsEntry message = textEntry("", "");
        message.label = QStringLiteral("Message %1 (CC 6-%2)").arg(i + 1).arg(11 + i);
        message.key = QStringLiteral("cantabileMessage%1").arg(i);
        screen.entries.push_back(message);
    }
    return screen;
}

// Belongs together with kCommandKeys by position: the label at an index describes the key at the
// same index. Add, remove or reorder commands in both arrays alike.
const char* const kCommandLabels[] = {"Play/Pause", "Up", "Down", "Next Song", "Previous Song", "Reset", "Universal"};
// These begin with a capital because a prefix always comes before them: "KeyUp" becomes
// "midiInKeyUp" or "midiOutKeyUp".
const char* const kCommandKeys[] = {"KeyPausePlay", "KeyUp", "KeyDown", "KeyNextSong", "KeyPrevSong", "KeyReset",
                                    "KeyUniversal"};
// Commands that are only received: the tempo nudge sends nothing.
const char* const kInputOnlyLabels[] = {"Scroll Faster", "Scroll Slower"};
// Paired by position with kInputOnlyLabels, in the same way as the two arrays above.
const char* const kInputOnlyKeys[] = {"KeyScrollFaster", "KeyScrollSlower"};

// The literal list reaches as far as the switch for MIDI key commands. The rest is appended, since
// the command rows come from loops and the output section has to follow them.
SettingsScreen midi()
{
    SettingsScreen screen{
        QStringLiteral("midi"),
        QStringLiteral("MIDI settings"),
        {
            group("General"),
            toggle("Use MIDI", "midi"),
            toggle("Show MIDI Status Alerts", "midiShowAlerts", "Inform me when internal MIDI status changes"),
            choice("MIDI device", "midiInPort", ChoiceSource::midiDevices),
            group("MIDI Input"),
            channelChoice("Input MIDI channel", "midiInChannel", true),
            toggle("Change Tavrine Songs", "midiInPC", "On program change commands reveived"),
            toggle("Change Setlist to 'All Songs' if needed", "midiChangeToAllOnPC",
                   "When song to load isn't in current setlist"),
            note("Note: to use song changing, you need to have MidiReceive.txt in the MIDI subfolder of your song folder"),
            toggle("Show MIDI Alerts", "midiInAlerts", "Alerts sent via Sysex commands"),
            toggle("Use MIDI Key Commands", "midiInKeys", "React to Note On / CC commands"),
        }};
    auto& e = screen.entries;
    // The number of keys sets the bounds for both arrays, so there must be at least as many
    // labels. Index 3 joins "Next Song" with "midiInKeyNextSong".
    for (size_t i = 0; i < std::size(kCommandKeys); ++i)
        e.push_back(midiKey(kCommandLabels[i], QStringLiteral("midiIn") + text(kCommandKeys[i])));
    for (size_t i = 0; i < std::size(kInputOnlyKeys); ++i)
        e.push_back(midiKey(kInputOnlyLabels[i], QStringLiteral("midiIn") + text(kInputOnlyKeys[i])));
    e.push_back(group("MIDI Output"));
    // No omni option here: a message is sent on one definite channel, while input can listen to
    // all of them.
    e.push_back(channelChoice("Output MIDI channel", "midiOutChannel", false));
    e.push_back(toggle("Send Program Changes", "midiOutPC", "On changing Tavrine songs"));
    e.push_back(toggle("Always Send Bank Select", "midiAlwaysSendBankSelect", "Send BankSelect with every program change"));
    e.push_back(note("Note: to send program change commands, you need to have MidiSend.txt in the MIDI subfolder of "
                     "your song folder"));
    e.push_back(toggle("Send MIDI Key Commands", "midiOutKeys", "Send Note On / CC commands with Tavrine buttons"));
    // Runs over the shared commands only, which leaves out the two scroll speed commands. Input
    // and output are separate settings, so Reset has both "midiInKeyReset" and "midiOutKeyReset".
    for (size_t i = 0; i < std::size(kCommandKeys); ++i)
        e.push_back(midiKey(kCommandLabels[i], QStringLiteral("midiOut") + text(kCommandKeys[i])));
    return screen;
}

// Sets the order of the screens in the table. A new screen function has to be called here,
// otherwise its id is not found and links to it lead nowhere. Both color screens come from the
// same function.
std::vector<SettingsScreen> buildScreens()
{
    return {mainScreen(), listDisplay(), songDisplay(), colors(true), colors(false), desktopDisplay(),
            keyboard(),   tlConnect(),   cantabile(),   midi()};
}

} // namespace

// The table never changes once built.
const std::vector<SettingsScreen>& settingsScreens()
{
    // Built on the first call; C++ makes sure that this happens once, even when several threads
    // call at the same time. Callers get a const reference and share this one table.
    static const std::vector<SettingsScreen> screens = buildScreens();
    return screens;
}

// Compares ids one by one and returns the first match, so ids need to be unique. The pointer leads
// into the static table and stays valid while the program runs; the caller must not delete it. An
// unknown id gives nullptr.
const SettingsScreen* findSettingsScreen(const QString& id)
{
    for (const SettingsScreen& screen : settingsScreens()) {
        if (screen.id == id)
            return &screen;
    }
    return nullptr;
}

// The first value means no key. Ten special keys in braces and the letters A to Z follow, which
// makes 37 values in all. They are the strings a binding can take, so changing the spelling of one
// would leave bindings saved in the old spelling without a match in this list.
QStringList keyBindingValues()
{
    QStringList values{QStringLiteral("- none -"), QStringLiteral("{UP}"),        QStringLiteral("{DOWN}"),
                       QStringLiteral("{LEFT}"),   QStringLiteral("{RIGHT}"),     QStringLiteral("{SPACE}"),
                       QStringLiteral("{RETURN}"), QStringLiteral("{BACKSPACE}"), QStringLiteral("{ESCAPE}"),
                       QStringLiteral("{PGUP}"),   QStringLiteral("{PGDN}")};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        values << QString(QLatin1Char(letter));
    return values;
}

// Returns the 18 families of the table and then White and Black, 20 in all. The table's families
// have ten shades each, running from light to dark, but White and Black have a single one, so
// callers must go by the length of `shades`.
QList<ColorFamily> colorPalette()
{
    // Material Design primary swatches, shades 50, 100, 200, ... 900 (RGB).
    static const struct {
        const char* name;
        // The size is fixed at ten. A family written with fewer values would still compile, and
        // the rest would be filled with 0 and show up as black.
        unsigned shades[10];
    } kFamilies[] = {
        {"Red", {0xFFEBEE, 0xFFCDD2, 0xEF9A9A, 0xE57373, 0xEF5350, 0xF44336, 0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C}},
        {"Pink", {0xFCE4EC, 0xF8BBD0, 0xF48FB1, 0xF06292, 0xEC407A, 0xE91E63, 0xD81B60, 0xC2185B, 0xAD1457, 0x880E4F}},
        {"Purple", {0xF3E5F5, 0xE1BEE7, 0xCE93D8, 0xBA68C8, 0xAB47BC, 0x9C27B0, 0x8E24AA, 0x7B1FA2, 0x6A1B9A, 0x4A148C}},
        {"Deep Purple",
         {0xEDE7F6, 0xD1C4E9, 0xB39DDB, 0x9575CD, 0x7E57C2, 0x673AB7, 0x5E35B1, 0x512DA8, 0x4527A0, 0x311B92}},
        {"Indigo", {0xE8EAF6, 0xC5CAE9, 0x9FA8DA, 0x7986CB, 0x5C6BC0, 0x3F51B5, 0x3949AB, 0x303F9F, 0x283593, 0x1A237E}},
        {"Blue", {0xE3F2FD, 0xBBDEFB, 0x90CAF9, 0x64B5F6, 0x42A5F5, 0x2196F3, 0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1}},
        {"Light Blue",
         {0xE1F5FE, 0xB3E5FC, 0x81D4FA, 0x4FC3F7, 0x29B6F6, 0x03A9F4, 0x039BE5, 0x0288D1, 0x0277BD, 0x01579B}},
        {"Cyan", {0xE0F7FA, 0xB2EBF2, 0x80DEEA, 0x4DD0E1, 0x26C6DA, 0x00BCD4, 0x00ACC1, 0x0097A7, 0x00838F, 0x006064}},
        {"Teal", {0xE0F2F1, 0xB2DFDB, 0x80CBC4, 0x4DB6AC, 0x26A69A, 0x009688, 0x00897B, 0x00796B, 0x00695C, 0x004D40}},
        {"Green", {0xE8F5E9, 0xC8E6C9, 0xA5D6A7, 0x81C784, 0x66BB6A, 0x4CAF50, 0x43A047, 0x388E3C, 0x2E7D32, 0x1B5E20}},
        {"Light Green",
         {0xF1F8E9, 0xDCEDC8, 0xC5E1A5, 0xAED581, 0x9CCC65, 0x8BC34A, 0x7CB342, 0x689F38, 0x558B2F, 0x33691E}},
        {"Lime", {0xF9FBE7, 0xF0F4C3, 0xE6EE9C, 0xDCE775, 0xD4E157, 0xCDDC39, 0xC0CA33, 0xAFB42B, 0x9E9D24, 0x827717}},
        {"Yellow", {0xFFFDE7, 0xFFF9C4, 0xFFF59D, 0xFFF176, 0xFFEE58, 0xFFEB3B, 0xFDD835, 0xFBC02D, 0xF9A825, 0xF57F17}},
        {"Amber", {0xFFF8E1, 0xFFECB3, 0xFFE082, 0xFFD54F, 0xFFCA28, 0xFFC107, 0xFFB300, 0xFFA000, 0xFF8F00, 0xFF6F00}},
        {"Orange", {0xFFF3E0, 0xFFE0B2, 0xFFCC80, 0xFFB74D, 0xFFA726, 0xFF9800, 0xFB8C00, 0xF57C00, 0xEF6C00, 0xE65100}},
        {"Deep Orange",
         {0xFBE9E7, 0xFFCCBC, 0xFFAB91, 0xFF8A65, 0xFF7043, 0xFF5722, 0xF4511E, 0xE64A19, 0xD84315, 0xBF360C}},
        {"Brown", {0xEFEBE9, 0xD7CCC8, 0xBCAAA4, 0xA1887F, 0x8D6E63, 0x795548, 0x6D4C41, 0x5D4037, 0x4E342E, 0x3E2723}},
        {"Grey", {0xFAFAFA, 0xF5F5F5, 0xEEEEEE, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121}},
    };
    // Puts full opacity in front and pads the color to six hex digits. 0x03A9F4 becomes
    // "#ff03a9f4"; without the padding its leading zero would be lost, leaving seven digits that
    // no longer read as alpha, red, green and blue.
    const auto argb = [](unsigned rgb) { return QStringLiteral("#ff%1").arg(rgb, 6, 16, QLatin1Char('0')); };
    QList<ColorFamily> palette;
    for (const auto& family : kFamilies) {
        ColorFamily entry{QString::fromLatin1(family.name), {}};
        for (unsigned shade : family.shades)
            entry.shades << argb(shade);
        palette << entry;
    }
    // Added by hand because the table's rows are made for ten shades. The strings have the same
    // form that argb produces.
    palette << ColorFamily{QStringLiteral("White"), {QStringLiteral("#ffffffff")}};
    palette << ColorFamily{QStringLiteral("Black"), {QStringLiteral("#ff000000")}};
    return palette;
}

} // namespace tavrine
