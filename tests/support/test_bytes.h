#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Bytes written as hex text ("79 1F" or "791F"), for tables of expected traffic.
inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(text);
}

// A resource carried in the program, as the editor reads it.
inline QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/res/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "resource missing: " << name.toStdString();
        return {};
    }
    return file.readAll();
}
