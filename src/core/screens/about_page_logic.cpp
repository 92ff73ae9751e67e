/*
 * Gives the About screen its version text from start-up and opens its links through the platform's
 * URL launcher. Opening the screen and a successful launch both empty the error text, a failed
 * launch fills it, and those changes go through setLinkError, which signals only a real change.
 */
#include "core/screens/about_page_logic.h"

#include "core/platform/platform_registry.h"
#include "core/platform/platform_services.h"
#include "core/state/global_data_manager.h"

#include <QUrl>

namespace tavrine {

const char* const AboutPageManager::kWebAddress = "https://tavrine.app";
const char* const AboutPageManager::kHelpAddress = "https://tavrine.app/help";
const char* const AboutPageManager::kDonationAddress = "https://tavrine.app/donate";

AboutPageManager::AboutPageManager(GlobalDataManager& globals, PlatformRegistry& platform, QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_launcher(platform.get<UrlLauncher>(QString::fromLatin1(platform_names::kUrlLauncher)))
{
}

QString AboutPageManager::versionText() const { return m_globals.startup().versionText; }

void AboutPageManager::open() { setLinkError({}); }

bool AboutPageManager::openLink(const QString& address)
{
    // The tests below stop at the first failure, so the launcher pointer is checked before it is
    // used; a well-formed address of another scheme, such as ftp, fails too.
    const QUrl url(address, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    if (!web || !m_launcher || !m_launcher->canLaunch(url) || !m_launcher->launch(url)) {
        setLinkError(QStringLiteral("Could not launch ") + address);
        return false;
    }
    setLinkError({});
    return true;
}

void AboutPageManager::setLinkError(const QString& text)
{
    if (text == m_linkError)
        return;
    m_linkError = text;
    Q_EMIT linkErrorChanged();
}

} // namespace tavrine
