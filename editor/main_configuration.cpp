// Save Configuration and Load Configuration: one file per effect in
// KALVEN/Vireo of the documents folder.
#include "editor/main.h"

#include "fx_parameters/FXParameters.h"
#include "protocol/configuration_file.h"
#include "protocol/editor_error.h"
#include "window_context/bounded_file.h"
#include "window_context/documents_folder.h"
#include "window_context/main_window_context.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace {

const QString NoDocumentsPath = QStringLiteral("Error: Could not retrieve the user documents path.");
const QString WindowClosed =
    QStringLiteral("Open the effect's parameter window first: configurations are saved from it and loaded into it.");

}  // namespace

// The file of the selected effect, or empty (and the user told) when there is none.
QString TformMain::configurationFilePath()
{
    const QString folder = documents::path(documents::KalvenFolder, documents::PedalFolder);
    if (folder.isEmpty() || ctx_.main.SelectedEffectName.isEmpty()) {
        ctx_.dialogs.message(NoDocumentsPath);
        return QString();
    }
    return QDir(folder).filePath(ctx_.main.SelectedEffectName + QStringLiteral(".txt"));
}

void TformMain::menuSaveConfigurationClick()
{
    TformFXParameters &window = *ctx_.formFXParameters;
    if (!window.isVisible()) {
        ctx_.dialogs.message(WindowClosed);
        return;
    }
    // No second configuration command while this one waits for the pedal.
    menuSaveConfiguration->setEnabled(false);
    menuLoadConfiguration->setEnabled(false);
    const RequestResult request = RequestParameters(FailureReport::LogOnly);
    menuSaveConfiguration->setEnabled(true);
    menuLoadConfiguration->setEnabled(true);
    if (request.outcome == RequestOutcome::NotStarted) {
        if (!pedalCommandsAllowed())
            ctx_.dialogs.message(QStringLiteral("Nothing was saved: the connection is to the pedal's bootloader, "
                                                "which cannot tell the effect's settings. Disconnect, switch "
                                                "Upgrade Mode off and Connect first."));
        return;
    }
    // Only what the pedal answered is saved, and only when nothing changed
    // while it was read and applied.
    if (request.outcome == RequestOutcome::NotApplied) {
        ctx_.dialogs.message(QStringLiteral("Nothing was saved. ") + request.problem);
        return;
    }

    const QString path = configurationFilePath();
    if (path.isEmpty())
        return;
    const QString error = documents::writeWhole(path, protocol::configurationText(window.CurrentConfiguration()));
    if (!error.isEmpty()) {
        ctx_.dialogs.message(QStringLiteral("Error saving file: ") + error);
        return;
    }
    ctx_.dialogs.message(QStringLiteral("FX Configuration File Saved"));
}

void TformMain::menuLoadConfigurationClick()
{
    // It sends what it loads: while another command waits for the pedal, it rests as they do.
    if (ctx_.exchange.busy())
        return;
    TformFXParameters &window = *ctx_.formFXParameters;
    if (!window.isVisible()) {
        ctx_.dialogs.message(WindowClosed);
        return;
    }
    const QString path = configurationFilePath();
    if (path.isEmpty())
        return;
    const QFileInfo there(path);
    const QString fileName = there.fileName();
    // A link that leads nowhere is something there all the same.
    if (!there.exists() && !there.isSymLink()) {
        ctx_.dialogs.message(QStringLiteral("No configuration file has been saved for ") + ctx_.main.SelectedEffectName);
        return;
    }
    // Nothing but a file is opened: opening a pipe waits for a writer.
    if (!there.isFile()) {
        const QString what = there.isDir()     ? QStringLiteral("a folder")
                             : !there.exists() ? QStringLiteral("a link that leads nowhere")
                                               : QStringLiteral("a device or a pipe");
        throw protocol::EditorError(
            QStringLiteral("%1 is not a configuration file: it is %2. Nothing was loaded.").arg(fileName, what));
    }
    const BoundedFile file = readBoundedFile(path, protocol::kConfigurationFileLimit);
    if (file.outcome == BoundedFile::Outcome::TooLarge) {
        throw protocol::EditorError(QStringLiteral("%1 holds %2 bytes, more than any configuration file (at most %3): "
                                                   "it is not one the editor saved. Nothing was loaded. Save "
                                                   "Configuration writes a new one in its place.")
                                        .arg(fileName)
                                        .arg(file.size)
                                        .arg(limitText(protocol::kConfigurationFileLimit)));
    }
    if (file.outcome != BoundedFile::Outcome::Read)
        throw protocol::EditorError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.error));

    // The whole file is checked before anything moves.
    const protocol::ConfigurationReading reading =
        protocol::readConfiguration(file.bytes, fileName, static_cast<int>(ctx_.fx.ControlCount),
                                    static_cast<int>(ctx_.fx.PotCount), ctx_.fx.Assigned);
    if (!reading.configuration)
        throw protocol::EditorError(reading.error);
    window.ApplyConfiguration(*reading.configuration);
    ctx_.dialogs.message(QStringLiteral("FX Configuration File Loaded"));
}
