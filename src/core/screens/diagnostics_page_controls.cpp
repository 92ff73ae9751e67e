/*
 * Runs the tabs and buttons of the diagnostics screen. Reports, tests and tab changes are detached
 * coroutines that count themselves as in flight; reports and test starts also wait their turn on
 * the tab through runExclusive. The manager writes lines through a StatusWriter into
 * m_pendingLines, and flushLines moves them into m_texts with the next frame and tells the screen.
 * Link tests add a running flag and a start number per tab, so a late result cannot undo a newer
 * start. Leaving silences the reports, stops the running tests and waits for link work before
 * closed() is emitted.
 */
#include "core/screens/diagnostics_page_controls.h"

#include "core/platform/clipboard.h"
#include "core/screens/diagnostics_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/util/clock.h"

#include <QPointer>

namespace tavrine {

namespace {

// The link tabs start empty, which changeTab takes as the sign that their configuration is still
// to be printed.
QString initialText(int tab)
{
    switch (tab) {
    case DiagnosticsPageControls::profileTab:
        return QStringLiteral("press Start Diagnostics button...\n");
    case DiagnosticsPageControls::filesTab:
        return QStringLiteral("press List Files button to start...\n");
    default:
        return {};
    }
}

bool validTab(int tab) { return tab >= 0 && tab < DiagnosticsPageControls::kTabCount; }

} // namespace

// Counts an operation of the screen for as long as it runs.
class DiagnosticsPageControls::InFlight {
public:
    // Held through a QPointer, since the controls may be deleted while the coroutine is suspended;
    // the guard then leaves the count alone.
    explicit InFlight(DiagnosticsPageControls* controls) : m_controls(controls) { ++controls->m_inFlight; }
    ~InFlight()
    {
        if (m_controls)
            --m_controls->m_inFlight;
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    QPointer<DiagnosticsPageControls> m_controls;
};

// Counts a start or stop of a link test for as long as it runs.
class DiagnosticsPageControls::LinkWork {
public:
    explicit LinkWork(DiagnosticsPageControls* controls) : m_controls(controls) { ++controls->m_linkWork; }
    ~LinkWork()
    {
        if (m_controls)
            --m_controls->m_linkWork;
    }
    LinkWork(const LinkWork&) = delete;
    LinkWork& operator=(const LinkWork&) = delete;

private:
    QPointer<DiagnosticsPageControls> m_controls;
};

DiagnosticsPageControls::DiagnosticsPageControls(DiagnosticsPageManager& manager, Clock& clock,
                                                 PlatformRegistry& platform, QObject* parent)
    : QObject(parent), m_manager(manager), m_clock(clock), m_platform(platform), m_flushTimer(clock.createTimer())
{
    for (int tab = 0; tab < kTabCount; ++tab)
        m_texts.at(size_t(tab)) = initialText(tab);
    connect(m_flushTimer.get(), &Timer::timeout, this, &DiagnosticsPageControls::flushLines);
}

DiagnosticsPageControls::~DiagnosticsPageControls() = default;

QString DiagnosticsPageControls::tabLabel(int tab)
{
    switch (tab) {
    case profileTab:
        return QStringLiteral("Profile");
    case filesTab:
        return QStringLiteral("Files");
    case midiTab:
        return QStringLiteral("MIDI");
    case cantabileTab:
        return QStringLiteral("Cantabile");
    case connectTab:
        return QStringLiteral("TL Connect");
    default:
        return {};
    }
}

QString DiagnosticsPageControls::title() const { return QStringLiteral("Diagnostics - ") + tabLabel(m_tab); }

QString DiagnosticsPageControls::textOf(int tab) const { return validTab(tab) ? m_texts.at(size_t(tab)) : QString(); }

bool DiagnosticsPageControls::runningOf(int tab) const
{
    switch (tab) {
    case midiTab:
        return m_midiListening;
    case cantabileTab:
        return m_cantabileConnected;
    case connectTab:
        return m_connectConnected;
    default:
        return false;
    }
}

bool DiagnosticsPageControls::testRunning() const { return runningOf(m_tab); }

// The profile and files tabs have no flag, so they end in nullptr and return. An unchanged value
// returns as well, so from here runningChanged comes only with a real change.
void DiagnosticsPageControls::setRunning(int tab, bool running)
{
    bool* flag = tab == midiTab ? &m_midiListening
                 : tab == cantabileTab ? &m_cantabileConnected
                 : tab == connectTab  ? &m_connectConnected
                                      : nullptr;
    if (!flag || *flag == running)
        return;
    *flag = running;
    Q_EMIT runningChanged();
}

void DiagnosticsPageControls::open()
{
    // Reports from an earlier visit hold the old number and so cannot write into the fresh texts.
    ++m_reportGeneration;
    m_tab = profileTab;
    for (int tab = 0; tab < kTabCount; ++tab) {
        m_texts.at(size_t(tab)) = initialText(tab);
        // Lines an earlier visit left unflushed would otherwise be appended at the next flush.
        m_pendingLines.at(size_t(tab)).clear();
    }
    m_midiListening = m_cantabileConnected = m_connectConnected = false;
    Q_EMIT tabChanged();
    Q_EMIT textChanged();
    Q_EMIT runningChanged();
}

// ---------------------------------------------------------------------------------------
// Status writers

// A line is taken at once and shows with the next frame: the writer never waits, so a long
// report holds nothing up, and leaving the screen need not wait for it.
StatusWriter DiagnosticsPageControls::writerFor(int tab)
{
    // Used by the link tests and made without a generation check, so their closing lines still get
    // through after leave() has silenced the reports. A line that comes once the controls are
    // deleted goes nowhere.
    QPointer<DiagnosticsPageControls> self(this);
    return [self, tab](QString line) -> QCoro::Task<> {
        if (self)
            self->writeLine(tab, line);
        co_return;
    };
}

StatusWriter DiagnosticsPageControls::reportWriterFor(int tab)
{
    QPointer<DiagnosticsPageControls> self(this);
    // The number is taken when the writer is made. Made at 3, it stops writing as soon as open()
    // or leave() moves on to 4, though the report itself may run on.
    const quint64 generation = m_reportGeneration;
    return [self, tab, generation](QString line) -> QCoro::Task<> {
        if (self && self->m_reportGeneration == generation)
            self->writeLine(tab, line);
        co_return;
    };
}

void DiagnosticsPageControls::writeLine(int tab, const QString& line)
{
    QString& pending = m_pendingLines.at(size_t(tab));
    pending += line;
    pending += QLatin1Char('\n');
    // The first line of a batch starts the timer and the following ones join it, so fifty lines
    // for the shown tab within one frame give one flush and one textChanged.
    if (!m_flushTimer->isActive())
        m_flushTimer->start(kFrameInterval, true);
}

void DiagnosticsPageControls::flushLines()
{
    for (int tab = 0; tab < kTabCount; ++tab) {
        QString& pending = m_pendingLines.at(size_t(tab));
        if (pending.isEmpty())
            continue;
        m_texts.at(size_t(tab)) += pending;
        pending.clear();
        // A hidden tab only gathers its text; changeTab announces it when the tab is shown. The
        // profile report leaves the view where it is, while the other tabs follow their newest
        // line.
        if (tab != m_tab)
            continue;
        Q_EMIT textChanged();
        if (tab != profileTab)
            Q_EMIT scrollToEndRequested();
    }
}

// Waits until the tab is free and takes it: at once when nobody has it, else when the
// operation before hands it over.
struct DiagnosticsPageControls::TurnAwaiter {
    DiagnosticsPageControls* controls;
    size_t tab;
    bool await_ready()
    {
        if (controls->m_busy.at(tab))
            return false;
        controls->m_busy.at(tab) = true;
        return true;
    }
    // Queued at the back and resumed from the front, so operations on a tab run in the order they
    // were asked for.
    void await_suspend(std::coroutine_handle<> waiting) { controls->m_waiting.at(tab).push_back(waiting); }
    void await_resume() {}
};

// `step` is taken by value because a lambda coroutine reads its captures from the lambda object:
// the copy in this frame keeps them alive until the step is done. With A running and B and C
// waiting, A's end resumes B while m_busy stays true, B's end resumes C, and C finds the queue
// empty and frees the tab.
QCoro::Task<> DiagnosticsPageControls::runExclusive(int tab, std::function<QCoro::Task<>()> step)
{
    QPointer<DiagnosticsPageControls> self(this);
    const auto index = size_t(tab);
    co_await TurnAwaiter{this, index};
    co_await step();
    if (!self)
        co_return;
    std::deque<std::coroutine_handle<>>& waiting = m_waiting.at(index);
    if (waiting.empty()) {
        m_busy.at(index) = false;
        co_return;
    }
    // The tab stays taken and passes to the next in line, which goes on from the event loop.
    const std::coroutine_handle<> next = waiting.front();
    waiting.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

void DiagnosticsPageControls::clearText(int tab)
{
    m_texts.at(size_t(tab)).clear();
    // Pending lines go too, or the tail of the old report would appear in the new one.
    m_pendingLines.at(size_t(tab)).clear();
    if (tab == m_tab)
        Q_EMIT textChanged();
}

// ---------------------------------------------------------------------------------------
// Buttons

void DiagnosticsPageControls::firstFrameShown() { startDetached(runProfileReport()); }

QCoro::Task<> DiagnosticsPageControls::runProfileReport()
{
    const InFlight inFlight(this);
    // Clearing happens inside the turn, so a second press lets the running report finish before
    // its text is replaced.
    co_await runExclusive(profileTab, [this]() -> QCoro::Task<> {
        clearText(profileTab);
        Q_EMIT scrollToTopRequested();
        co_await m_manager.doProfileDiagnostics(reportWriterFor(profileTab));
    });
}

void DiagnosticsPageControls::selectTab(int tab) { startDetached(changeTab(tab)); }

QCoro::Task<> DiagnosticsPageControls::changeTab(int tab)
{
    const InFlight inFlight(this);
    if (!validTab(tab) || tab == m_tab)
        co_return;
    // The test of the tab being left stops; its lines go to that tab's own text.
    if (runningOf(m_tab))
        co_await stopTestOf(m_tab);
    // Asked again, because another tab change may have come through while the test was stopping.
    if (tab == m_tab)
        co_return;
    m_tab = tab;
    Q_EMIT scrollToTopRequested();
    Q_EMIT tabChanged();
    Q_EMIT textChanged();
    Q_EMIT runningChanged();
    if (tab >= midiTab && m_texts.at(size_t(tab)).isEmpty()) {
        // Looked at again when the turn comes: whatever held the tab may have filled its text
        // meanwhile.
        co_await runExclusive(tab, [this, tab]() -> QCoro::Task<> {
            if (m_texts.at(size_t(tab)).isEmpty())
                co_await printConfiguration(tab);
        });
    }
}

QCoro::Task<> DiagnosticsPageControls::printConfiguration(int tab)
{
    const StatusWriter writer = reportWriterFor(tab);
    switch (tab) {
    case midiTab:
        co_await m_manager.checkMidiConfig(writer);
        break;
    case cantabileTab:
        co_await m_manager.cantabilePrintConfiguration(writer);
        break;
    case connectTab:
        co_await m_manager.tlListConfiguration(writer);
        break;
    default:
        break;
    }
}

void DiagnosticsPageControls::listFiles() { startDetached(runFilesReport()); }

QCoro::Task<> DiagnosticsPageControls::runFilesReport()
{
    const InFlight inFlight(this);
    co_await runExclusive(filesTab, [this]() -> QCoro::Task<> {
        clearText(filesTab);
        Q_EMIT scrollToTopRequested();
        co_await m_manager.doFilesDiagnostics(reportWriterFor(filesTab));
    });
}

void DiagnosticsPageControls::reprint() { startDetached(runReprint()); }

QCoro::Task<> DiagnosticsPageControls::runReprint()
{
    const InFlight inFlight(this);
    // The tab is fixed at the press; it may be left while this waits for its turn, so only a tab
    // still shown is scrolled.
    const int tab = m_tab;
    if (tab < midiTab || runningOf(tab))
        co_return;
    co_await runExclusive(tab, [this, tab]() -> QCoro::Task<> {
        clearText(tab);
        if (tab == m_tab)
            Q_EMIT scrollToTopRequested();
        co_await printConfiguration(tab);
    });
}

void DiagnosticsPageControls::checkSongPCs() { startDetached(runSongCheck()); }

QCoro::Task<> DiagnosticsPageControls::runSongCheck()
{
    const InFlight inFlight(this);
    if ((m_tab != midiTab && m_tab != cantabileTab) || testRunning())
        co_return;
    const int tab = m_tab;
    // The check adds its lines below the text already there and, unlike a reprint, clears nothing.
    co_await runExclusive(tab, [this, tab]() -> QCoro::Task<> { co_await m_manager.midiCheckSongs(reportWriterFor(tab)); });
}

void DiagnosticsPageControls::startTest() { startDetached(runStartTest()); }

QCoro::Task<> DiagnosticsPageControls::runStartTest()
{
    const InFlight inFlight(this);
    const LinkWork linkWork(this);
    const int tab = m_tab;
    if (tab < midiTab || runningOf(tab))
        co_return;
    // Running from the press on: the start button goes off and "Disconnect" on at once.
    setRunning(tab, true);
    // Tells this start from later ones on the tab. If start 1 is stopped and start 2 pressed while
    // 1 still waits for its turn, 1 finds m_starts at 2, does not connect, and leaves the running
    // flag to 2.
    const quint64 start = ++m_starts.at(size_t(tab));
    QPointer<DiagnosticsPageControls> self(this);
    // Lives in this coroutine's frame, which waits for the step below, so the step may hold a
    // reference to it.
    bool up = false;
    co_await runExclusive(tab, [this, tab, start, &up]() -> QCoro::Task<> {
        // Stopped while it waited for the tab's report to end.
        if (m_starts.at(size_t(tab)) != start || !runningOf(tab))
            co_return;
        const StatusWriter writer = writerFor(tab);
        if (tab == midiTab)
            up = co_await m_manager.midiListen(writer);
        else if (tab == cantabileTab)
            up = co_await m_manager.cantabileConnect(writer);
        else
            up = co_await m_manager.tlcConnect(writer);
    });
    // A test stopped and started again meanwhile is not this one's to switch off.
    if (self && !up && m_starts.at(size_t(tab)) == start)
        setRunning(tab, false);
}

void DiagnosticsPageControls::stopTest() { startDetached(runStopTest()); }

QCoro::Task<> DiagnosticsPageControls::runStopTest()
{
    const InFlight inFlight(this);
    if (testRunning())
        co_await stopTestOf(m_tab);
}

// Takes no turn on the tab: a start still waiting for its link holds it, and a stop queued behind
// would come only after that start had ended.
QCoro::Task<> DiagnosticsPageControls::stopTestOf(int tab)
{
    const LinkWork linkWork(this);
    // Off before the first await, so a second press or a tab change does not stop it twice.
    setRunning(tab, false);
    const StatusWriter writer = writerFor(tab);
    if (tab == midiTab)
        co_await m_manager.midiStopListen(writer);
    else if (tab == cantabileTab)
        co_await m_manager.cantabileDisconnect(writer);
    else if (tab == connectTab)
        co_await m_manager.tlcDisconnect(writer);
}

bool DiagnosticsPageControls::copy()
{
    auto* clipboard = m_platform.get<Clipboard>(QString::fromLatin1(platform_names::kClipboard));
    if (!clipboard)
        return false;
    // Lines still waiting for the next frame are moved over first, so the copy has them too.
    flushLines();
    clipboard->setText(text());
    return true;
}

void DiagnosticsPageControls::leave() { startDetached(runLeave()); }

QCoro::Task<> DiagnosticsPageControls::runLeave()
{
    const InFlight inFlight(this);
    QPointer<DiagnosticsPageControls> self(this);
    // The reports write nothing more; the screen does not wait for them.
    ++m_reportGeneration;
    // Tests are stopped one after another, and the pointer is asked again each round because a
    // stop can wait long enough for the controls to go.
    for (int tab : {int(midiTab), int(cantabileTab), int(connectTab)}) {
        if (self && runningOf(tab))
            co_await stopTestOf(tab);
    }
    // A start or stop pressed just before may still be opening or closing its link: the home
    // screen reopens the links once this screen is gone, and must not have them closed under it.
    while (self && m_linkWork > 0)
        co_await m_clock.sleep(kFrameInterval);
    if (self)
        Q_EMIT closed();
}

} // namespace tavrine
