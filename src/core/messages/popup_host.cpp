#include "core/messages/popup_host.h"

#include "core/messages/banner_model.h"
#include "core/platform/platform_services.h"

#include <QCoroSignal>

#include <algorithm>
#include <utility>

namespace tavrine {

// One dialog asked for: its request and, once answered, the answer, handed to the asking
// flow through `answered` (emitted once).
class PopupHost::Turn final : public QObject {
    Q_OBJECT
public:
    Turn(PopupHost& host, Request request) : host(&host), request(std::move(request)) {}
    // A flow that ends without its answer (its frame destroyed) leaves the line.
    ~Turn() override
    {
        if (host)
            host->forget(this);
    }
    void finish(const QVariant& value, const QString& fieldText)
    {
        if (finished)
            return;
        finished = true;
        result = value;
        text = fieldText;
        Q_EMIT answered();
    }

    QPointer<PopupHost> host;
    Request request;
    bool finished = false;
    QVariant result;
    QString text;

Q_SIGNALS:
    void answered();
};

PopupHost::PopupHost(Clock& clock, FolderPicker* folderPicker, QObject* parent)
    : QObject(parent), m_banners(new BannerModel(clock, this)), m_folderPicker(folderPicker)
{
}

PopupHost::~PopupHost()
{
    // The flows still waiting end as if their dialogs were closed.
    const std::deque<Turn*> turns = std::exchange(m_turns, {});
    for (Turn* turn : turns)
        turn->finish(QVariant(), turn->request.text);
}

QCoro::Task<QVariant> PopupHost::ask(Request request)
{
    const Answer answer = co_await askForText(std::move(request));
    co_return answer.value;
}

QCoro::Task<PopupHost::Answer> PopupHost::askForText(Request request)
{
    // The turn lives in this frame: the answer is kept in it, so however late the flow
    // resumes, it reads its own answer.
    Turn turn(*this, std::move(request));
    m_turns.push_back(&turn);
    if (m_turns.size() == 1)
        showFirstTurn();
    if (!turn.finished)
        co_await qCoro(&turn, &Turn::answered);
    co_return Answer{turn.result, turn.text};
}

void PopupHost::showFirstTurn()
{
    m_request = m_turns.empty() ? Request() : m_turns.front()->request;
    setDialogText(m_request.text);
    Q_EMIT dialogChanged();
}

void PopupHost::forget(Turn* turn)
{
    const auto it = std::find(m_turns.begin(), m_turns.end(), turn);
    if (it == m_turns.end())
        return;
    const bool shown = it == m_turns.begin();
    m_turns.erase(it);
    if (shown)
        showFirstTurn();
}

void PopupHost::setDialogText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT dialogTextChanged();
}

void PopupHost::answer(const QVariant& result)
{
    if (!isDialogOpen() || m_turns.empty())
        return;
    Turn* answered = m_turns.front();
    m_turns.pop_front();
    // The dialog closes before the next one shows, so the shell sees the change.
    m_request = Request();
    Q_EMIT dialogChanged();
    answered->finish(result, m_text);
    Q_EMIT this->answered(result);
    if (!m_turns.empty() && !isDialogOpen())
        showFirstTurn();
}

void PopupHost::pickFolder() { pickFolder_(); }

QCoro::Task<> PopupHost::pickFolder_()
{
    if (!m_folderPicker || m_request.kind != QLatin1String(kFolder))
        co_return;
    QPointer<PopupHost> self(this);
    const std::optional<QString> folder = co_await m_folderPicker->pickFolder(m_request.title, m_text);
    if (self && folder && m_request.kind == QLatin1String(kFolder))
        setDialogText(*folder);
}

} // namespace tavrine

#include "popup_host.moc"
