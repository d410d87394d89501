#pragma once

#include "protocol/text_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Resources carried in the program, found by name whatever the case of A-Z.
// A missing one raises "Resource <name> not found".
QByteArray LoadResourceBytes(const QString &name);
QStringList LoadResourceText(const QString &name);

// Resource name of an effect or category from its display name.
QString EffectResourceName(const QString &displayName);

// Entry `index` of a list, or the run time's list-index error.
const QString &lineAt(const QStringList &lines, int index);
