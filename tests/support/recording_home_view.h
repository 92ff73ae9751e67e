/*
 * Answers the calls a home screen would get without showing anything: each call adds a line of
 * text to a list, and questions and page openings return values the test has set. The page
 * coroutines never wait, so by the time the caller awaits one, its line is recorded and its hook
 * has run. A test sets answers and hooks, drives the logic, then compares the list, whole or
 * through only.
 */
#pragma once

#include "core/screens/home_view.h"
#include "core/state/global_data_manager.h"

#include <QStringList>
#include <functional>

namespace tavrine::test {

// Records what the logic asks of the screen, one line per call.
class RecordingView final : public HomeView {
public:
    QStringList calls;
    // What askTwoOptions returns; it is the same for every question until the test changes it.
    int twoOptionsAnswer = -1;
    qint64 songPageResult = -1;
    // Stays -1 until the song page is opened, then holds the index of the latest queue.
    qint64 songIndexWhenOpened = -1;
    QString listWhenOpened;
    // The queue the song page was last opened on.
    SongPageQueue queueWhenOpened;
    GlobalDataManager* globals = nullptr;
    // Run while the song page or the search screen is "shown".
    std::function<void()> whileSongPage;
    std::function<void()> whileSearchPage;
    // What the user does on the settings screen before leaving it.
    std::function<void()> settingsPageAction;

    void showInform(const QString& text) override { calls << QStringLiteral("inform:") + text; }
    void showConfirm() override { calls << QStringLiteral("confirm"); }
    void showAlert(const QString& text) override { calls << QStringLiteral("alert:") + text; }
    void showCantabileAlert(const QString& text, double topOffset, double textSize) override
    {
        calls << QStringLiteral("cantabileAlert:%1@%2/%3").arg(text).arg(topOffset).arg(textSize);
    }
    void showCantabileMidiAlert(const QString& text) override { calls << QStringLiteral("cantabileMidiAlert:") + text; }
    void setupMidiAlerts(double topOffset, double textSize, std::optional<MidiAlertPosition> position) override
    {
        // No position is recorded as unchanged, so setupMidiAlerts(10, 24, std::nullopt) gives
        // "setupMidiAlerts:10/24@unchanged".
        const QString edge = !position ? QStringLiteral("unchanged")
                             : *position == MidiAlertPosition::top ? QStringLiteral("top") : QStringLiteral("bottom");
        calls << QStringLiteral("setupMidiAlerts:%1/%2@%3").arg(topOffset).arg(textSize).arg(edge);
    }
    void processMidiAlert(const MidiAlertMessage& message) override { calls << QStringLiteral("midiAlert:") + message.text; }
    void closeMidiAlerts() override { calls << QStringLiteral("closeMidiAlerts"); }
    QCoro::Task<int> askTwoOptions(QString title, QString text, QString first, QString second) override
    {
        // All four texts go in through one arg call, so a text that itself holds %1 is not
        // expanded again.
        calls << QStringLiteral("ask:%1|%2|%3|%4").arg(title, text, first, second);
        co_return twoOptionsAnswer;
    }
    void showProgress(const QString& message) override { calls << QStringLiteral("progress:") + message; }
    void hideProgress() override { calls << QStringLiteral("hideProgress"); }
    QCoro::Task<qint64> openSongPage(SongPageQueue queue) override
    {
        // Read before the queue is moved into queueWhenOpened below.
        songIndexWhenOpened = queue.index;
        listWhenOpened = queue.list.name;
        calls << QStringLiteral("songPage:%1").arg(queue.index);
        queueWhenOpened = std::move(queue);
        // The hook runs after the queue is stored and before the result is read, so it can inspect
        // queueWhenOpened and still choose songPageResult.
        if (whileSongPage)
            whileSongPage();
        co_return songPageResult;
    }
    QCoro::Task<> openSearchPage() override
    {
        calls << QStringLiteral("searchPage");
        if (whileSearchPage)
            whileSearchPage();
        co_return;
    }
    QCoro::Task<> openAboutPage() override
    {
        calls << QStringLiteral("aboutPage");
        co_return;
    }
    QCoro::Task<> openSyncPage() override
    {
        calls << QStringLiteral("syncPage");
        co_return;
    }
    QCoro::Task<> openSettingsPage() override
    {
        calls << QStringLiteral("settingsPage");
        if (settingsPageAction)
            settingsPageAction();
        co_return;
    }
    QCoro::Task<> openDiagnosticsPage() override
    {
        calls << QStringLiteral("diagnosticsPage");
        co_return;
    }
    void scrollToRow(qint64 row, bool animated) override
    {
        // Row 12 gives "scroll:12 animated" or plain "scroll:12".
        calls << QStringLiteral("scroll:%1%2").arg(row).arg(animated ? QStringLiteral(" animated") : QString());
    }
    void closeWindow() override { calls << QStringLiteral("closeWindow"); }

    // The calls whose text starts with one of `prefixes`, in order.
    QStringList only(std::initializer_list<const char*> prefixes) const
    {
        QStringList kept;
        for (const QString& call : calls) {
            for (const char* prefix : prefixes) {
                // Case counts and only the start is matched: "progress" keeps "progress:Loading"
                // but not "hideProgress". The break keeps a call once when several prefixes match
                // it.
                if (call.startsWith(QLatin1String(prefix))) {
                    kept << call;
                    break;
                }
            }
        }
        return kept;
    }
};

} // namespace tavrine::test
