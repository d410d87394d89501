#pragma once

#include "protocol/text_lines.h"
#include "resources/resource_names.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Resources carried in the program, found by name whatever the case of A-Z.
// A missing one raises "Resource <name> not found".
QByteArray LoadResourceBytes(const QString &name);
QStringList LoadResourceText(const QString &name);


// Entry `index` of a list, or the run time's list-index error.
const QString &lineAt(const QStringList &lines, int index);
