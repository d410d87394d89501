/*
 * Builds the HTTPS URL of the version page from a host setting, and compares a published version
 * text with the running one. versionPageUrl splits off a port, which needs brackets around an
 * address that contains colons, checks the port with parsePort and lets QUrl's strict mode refuse
 * a bad host. Any failure gives an empty URL.
 */
#include "editor/version_check.h"

#include <QVersionNumber>

namespace {

const QString kVersionPagePath = QStringLiteral("/download/vireo-version.php");

bool parsePort(const QString &text, int &port)
{
    // Only one to five ASCII digits pass, so toInt cannot overflow; the range check then refuses 0
    // and values such as 99999.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    port = text.toInt();
    return port >= 1 && port <= 65535;
}

}  // namespace

QString GetAppVersion()
{
    return QStringLiteral(KALVEN_VERSION);
}

QUrl versionPageUrl(const QString &hostSetting)
{
    QString host = hostSetting;
    QString portText;
    bool hasPort = false;
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        // An opening bracket with no closing one is refused, and so is any text after it other
        // than ":port".
        if (close < 0)
            return {};
        const QString rest = host.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return {};
            hasPort = true;
            portText = rest.mid(1);
        }
        host.truncate(close + 1);
    } else {
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            hasPort = true;
            portText = host.mid(colon + 1);
            host.truncate(colon);
            // An address with colons needs its brackets.
            if (host.contains(QLatin1Char(':')))
                return {};
        }
    }

    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Strict mode refuses every character that could start a path, a query or user info.
    url.setHost(host, QUrl::StrictMode);
    if (hasPort) {
        int port = 0;
        if (!parsePort(portText, port))
            return {};
        url.setPort(port);
    }
    url.setPath(kVersionPagePath);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

bool isNewerVersion(const QString &published, const QString &running)
{
    const QString text = published.trimmed();
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &end);
    // The whole trimmed text must be a version: "1.2.3" passes, but "1.2.3 beta" stops parsing at
    // 5 of its 10 characters and is refused.
    if (version.isNull() || end != text.size())
        return false;
    return version.normalized() > QVersionNumber::fromString(running).normalized();
}
