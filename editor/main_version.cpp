// The check for a newer editor version on the maker's web site.
#include "editor/main.h"

#include "editor/version_check.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QtDebug>

void TformMain::prepareVersionRequest()
{
    if (!NetHTTPClient1)
        NetHTTPClient1 = new QNetworkAccessManager(this);
    const QString host = ctx_.settings.versionHost;
    const QUrl url = versionPageUrl(host);
    if (url.isEmpty() && !host.isEmpty())
        qWarning("Version check off: the host setting \"%s\" is not a host name with an optional port",
                 qPrintable(host));
    NetHTTPRequest1.setUrl(url);
    TimerCheckWebVersion->start();
}

void TformMain::addVersionCheckCaCertificate(const QSslCertificate &certificate)
{
    QSslConfiguration configuration = NetHTTPRequest1.sslConfiguration();
    configuration.addCaCertificate(certificate);
    NetHTTPRequest1.setSslConfiguration(configuration);
}

void TformMain::checkmostrecentversiononwebsite()
{
    TimerCheckWebVersion->stop();
    if (NetHTTPRequest1.url().isEmpty())
        return;
    // The reply comes later; the window stays live meanwhile.
    QNetworkReply *reply = NetHTTPClient1->get(NetHTTPRequest1);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        guarded(ctx_.dialogs, [this, reply] { WebRequestCompleted(reply); });
    });
}

void TformMain::WebRequestCompleted(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP answer at all: refused, unresolved, a certificate that failed, a time-out.
    if (!status.isValid())
        throw EditorError(reply->errorString());

    MainUnit &main = ctx_.main;
    if (status.toInt() == 200) {
        main.WebVersion = QString::fromUtf8(reply->readAll());
    } else {
        ctx_.dialogs.message(QStringLiteral("Error: ") +
                             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    menuNewAppVersion->setText(menuNewAppVersion->text() + QLatin1Char(' ') + main.WebVersion);
    if (isNewerVersion(main.WebVersion, main.AppVersion))
        ui->lblShowNewVersion->setText(QStringLiteral("New version available!"));
}
