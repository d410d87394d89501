#pragma once

#include <QString>

// What the editor says when something ended or overtook a wait for the pedal,
// as the tests of those waits expect it.
namespace wait_texts {

inline const QString kSaved = QStringLiteral("FX Configuration File Saved");
inline const QString kNotSaved = QStringLiteral("Nothing was saved. ");
inline const QString kReadCutOff =
    QStringLiteral("The connection was closed before the pedal's settings were read; nothing was read.");
inline const QString kWindowClosedDuringRead = QStringLiteral(
    "The parameter window was closed while the pedal's settings were read; nothing of the answer was applied.");
inline const QString kOtherEffectDuringRead = QStringLiteral(
    "Another effect was chosen while the pedal's settings were read; nothing of the answer was applied.");
inline const QString kUploadUnknown = QStringLiteral(
    "The connection was closed before the pedal answered the upload, so whether it runs the effect is not known. "
    "Connect again and upload it once more, or ask with Open FX which effect it runs.");

}  // namespace wait_texts
