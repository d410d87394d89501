#pragma once

#include <QString>

// The resource name of an effect or category from its display name: blanks and
// "-" become "_", then "+" becomes "plus", then a capital "X" becomes "mult".
// The resource lookup then ignores the case of A to Z.
inline QString EffectResourceName(const QString &displayName)
{
    QString key = displayName;
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    key.replace(QLatin1Char('-'), QLatin1Char('_'));
    key.replace(QLatin1String("+"), QLatin1String("plus"));
    key.replace(QLatin1String("X"), QLatin1String("mult"));
    return key;
}
