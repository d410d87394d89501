#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Resources carried in the program, found by name whatever the case of A-Z.
// A missing one raises "Resource <name> not found".
QByteArray LoadResourceBytes(const QString &name);
QStringList LoadResourceText(const QString &name);

// Lines end at CR LF, LF or CR; a line end at the very end adds no empty line.
QStringList splitLines(const QString &text);

// Resource name of an effect or category from its display name.
QString EffectResourceName(const QString &displayName);

// Entry `index` of a list, or the run time's list-index error.
const QString &lineAt(const QStringList &lines, int index);
