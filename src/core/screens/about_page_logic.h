#pragma once

#include <QObject>
#include <QString>

namespace tavrine {

class GlobalDataManager;
class PlatformRegistry;
class UrlLauncher;

// Logic of the About screen: the version text the package information gave at start-up and
// the three addresses it links to, opened in the system browser.
class AboutPageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString webAddress READ webAddress CONSTANT)
    Q_PROPERTY(QString helpAddress READ helpAddress CONSTANT)
    Q_PROPERTY(QString donationAddress READ donationAddress CONSTANT)
    Q_PROPERTY(QString linkError READ linkError NOTIFY linkErrorChanged)
public:
    static const char* const kWebAddress;
    static const char* const kHelpAddress;
    static const char* const kDonationAddress;

    AboutPageManager(GlobalDataManager& globals, PlatformRegistry& platform, QObject* parent = nullptr);

    QString versionText() const;
    QString webAddress() const { return QString::fromLatin1(kWebAddress); }
    QString helpAddress() const { return QString::fromLatin1(kHelpAddress); }
    QString donationAddress() const { return QString::fromLatin1(kDonationAddress); }
    // "Could not launch <address>" after a link that could not be opened; empty otherwise.
    QString linkError() const { return m_linkError; }

    // The screen opened: no error from an earlier visit.
    Q_INVOKABLE void open();
    // Opens `address` in the browser when the platform can; true when it did.
    Q_INVOKABLE bool openLink(const QString& address);

Q_SIGNALS:
    void linkErrorChanged();

private:
    void setLinkError(const QString& text);

    GlobalDataManager& m_globals;
    UrlLauncher* m_launcher = nullptr;
    QString m_linkError;
};

} // namespace tavrine
