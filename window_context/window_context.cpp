/*
 * Fills the shared resource-line list through its reference, so const suffices.
 */
#include "window_context/window_context.h"

#include "window_context/resource_lines.h"

void SharedResourceLines::LoadResourceLines(const QString &name) const
{
    ResourceLines = LoadResourceText(name);
}
