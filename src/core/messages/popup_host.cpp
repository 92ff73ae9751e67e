#include "core/messages/popup_host.h"

#include "core/messages/banner_model.h"
#include "core/platform/platform_services.h"

#include <QCoroSignal>

namespace tavrine {

PopupHost::PopupHost(Clock& clock, FolderPicker* folderPicker, QObject* parent)
    : QObject(parent), m_banners(new BannerModel(clock, this)), m_folderPicker(folderPicker)
{
}

PopupHost::~PopupHost() = default;

QCoro::Task<QVariant> PopupHost::ask(Request request)
{
    QPointer<PopupHost> self(this);
    // Dialogs are modal: a second question waits for the first answer.
    while (self && isDialogOpen())
        co_await qCoro(this, &PopupHost::answered);
    if (!self)
        co_return QVariant();
    m_request = std::move(request);
    setDialogText(m_request.text);
    Q_EMIT dialogChanged();
    const QVariant result = co_await qCoro(this, &PopupHost::answered);
    co_return result;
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
    if (!isDialogOpen())
        return;
    m_request = Request();
    Q_EMIT dialogChanged();
    Q_EMIT answered(result);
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
