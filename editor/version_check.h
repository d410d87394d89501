#pragma once

#include <QString>
#include <QUrl>

// The running program's version: the project version of the build.
QString GetAppVersion();

// The version page on the host of the installation settings. The setting is a
// host name or address with an optional ":port"; anything else (a scheme, a
// path, a query, user info) gives an empty URL, so the setting can never point
// the check anywhere but that page.
QUrl versionPageUrl(const QString &hostSetting);

// Whether the published text is a version number later than the running one.
// A text that is not a version number is never later.
bool isNewerVersion(const QString &published, const QString &running);
