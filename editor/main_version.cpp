// The check for a newer editor version on the maker's web site.
#include "editor/main.h"

#include "editor/version_check.h"
#include "protocol/editor_error.h"
#include "protocol/message_text.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "ui_TformMain.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

// The client's time-out for connecting, sending and receiving alike.
constexpr int kVersionTimeoutMs = 60000;
// A version is a few characters; a body past this is no version and is not read on.
constexpr qsizetype kVersionBodyLimit = 1024;

// Errors of the transfer itself, as against an answer whose status says no.
bool transferFailed(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError &&
           !(error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) &&
           !(error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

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
    NetHTTPRequest1.setTransferTimeout(kVersionTimeoutMs);
    // The check reads the page of its own site only: a redirect may name another page there, never another site.
    NetHTTPRequest1.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // HTTP/2 carries no status text, and the error box shows the server's.
    NetHTTPRequest1.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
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
    // The transfer time-out starts again with every byte; the check as a whole gets that long once.
    QTimer::singleShot(NetHTTPRequest1.transferTimeout(), reply, &QNetworkReply::abort);
    auto answer = std::make_shared<VersionAnswer>();
    // Nothing is told of the headers before they are all in: only time bounds them.
    auto *headTimer = new QTimer(reply);
    headTimer->setSingleShot(true);
    headTimer->setInterval(versionHeadTimeoutMs);
    connect(reply, &QNetworkReply::requestSent, headTimer, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::metaDataChanged, headTimer, &QTimer::stop);
    connect(headTimer, &QTimer::timeout, reply, [reply, answer] {
        answer->headLate = true;
        reply->abort();
    });
    connect(reply, &QIODevice::readyRead, this, [reply, answer] {
        answer->body += reply->readAll();
        if (answer->body.size() > kVersionBodyLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer] {
        reply->deleteLater();
        if (reply->isOpen())
            answer->body += reply->readAll();
        guarded(ctx_.dialogs, [this, reply, answer] { WebRequestCompleted(reply, *answer); });
    });
}

void TformMain::WebRequestCompleted(QNetworkReply *reply, const VersionAnswer &answer)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString site = reply->url().authority();
    const bool tooLong = answer.body.size() > kVersionBodyLimit;
    // No whole HTTP answer: refused, unresolved, a certificate that failed, a
    // time-out, or a transfer cut short after its status line.
    if (!status.isValid() || (!tooLong && transferFailed(reply->error()))) {
        if (answer.headLate) {
            throw protocol::EditorError(
                QStringLiteral("The version check gave up: %1 did not send the headers of its answer within %2 seconds.")
                    .arg(site)
                    .arg(versionHeadTimeoutMs / 1000.0));
        }
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            const double seconds = NetHTTPRequest1.transferTimeout() / 1000.0;
            throw protocol::EditorError(
                status.isValid()
                    ? QStringLiteral("The version check gave up: %1 did not finish within %2 seconds.").arg(site).arg(seconds)
                    : QStringLiteral("The version check gave up: %1 sent nothing for %2 seconds.").arg(site).arg(seconds));
        }
        if (reply->error() == QNetworkReply::InsecureRedirectError) {
            const QString target = QString::fromUtf8(reply->rawHeader("Location"));
            throw protocol::EditorError(
                QStringLiteral("The version check stopped: %1 sends it on to another site (%2), and the check reads "
                               "only the site it is set to. Set the version check's host (in KALVEN_Editor.ini) to the "
                               "site that serves the page.")
                    .arg(site, protocol::quotedHead(target)));
        }
        throw protocol::EditorError(reply->errorString());
    }

    MainUnit &main = ctx_.main;
    if (status.toInt() == 200) {
        // Whether it was whole or cut off past the limit, no version is that long.
        if (tooLong) {
            throw protocol::EditorError(
                QStringLiteral("The version check found no version number: %1 answered with more than %2 bytes.")
                    .arg(site)
                    .arg(kVersionBodyLimit));
        }
        main.WebVersion = QString::fromUtf8(answer.body);
    } else {
        ctx_.dialogs.message(QStringLiteral("Error: ") +
                             protocol::quotedHead(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    }
    menuNewAppVersion->setText(menuNewAppVersion->text() + QLatin1Char(' ') + protocol::quotedHead(main.WebVersion));
    if (isNewerVersion(main.WebVersion, main.AppVersion))
        ui->lblShowNewVersion->setText(QStringLiteral("New version available!"));
}
