// Load IR: a WAV file's samples spliced into the selected effect's program.
#include "editor/main.h"

#include "protocol/impulse_response.h"
#include "window_context/bounded_file.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"

void TformMain::menuLoadIRClick()
{
    LoadImpulseResponse();
}

// An effect with no splice row in effect_list throws before any dialog opens. Otherwise the chosen
// WAV is read within kImpulseResponseFileLimit, the effect's program is reloaded and spliced, and
// the program is stored with the effect's name.
void TformMain::LoadImpulseResponse()
{
    MainUnit &main = ctx_.main;
    const protocol::IRSpliceRow *row =
        protocol::FindSpliceRow(main.SelectedEffectName, LoadResourceText(QStringLiteral("effect_list")));
    if (!row) {
        throw protocol::EditorError(QStringLiteral("The selected effect takes no impulse response. Select an effect of the "
                                         "Impulse Response category, then Load IR."));
    }
    // The dialog is shared: Upload File shows whatever filter was set last.
    OpenDialog1Filter = QStringLiteral("Wave Files (*.wav)|*.wav");
    OpenDialog1FilterIndex = 1;
    const QString path = ctx_.dialogs.openFile(OpenDialog1Filter, OpenDialog1FilterIndex);
    // A cancelled dialog gives an empty path, and nothing changes.
    if (path.isEmpty())
        return;

    const BoundedFile file = readBoundedFile(path, protocol::kImpulseResponseFileLimit);
    if (file.outcome != BoundedFile::Outcome::Read) {
        // For every failed read, the file's lines are logged before the error is thrown.
        for (const QString &line : protocol::IRFileLines(path))
            ctx_.PrintLog(line);
        switch (file.outcome) {
        case BoundedFile::Outcome::NotAFile:
            throw protocol::EditorError(
                QStringLiteral("\"%1\" cannot be loaded. %2 Choose a WAV file.").arg(path, file.error));
        case BoundedFile::Outcome::TooLarge:
            throw protocol::EditorError(QStringLiteral("\"%1\" holds %2 bytes, more than any impulse response (at "
                                                       "most %3). Nothing was loaded: choose the WAV file of an "
                                                       "impulse response.")
                                            .arg(path)
                                            .arg(file.size)
                                            .arg(limitText(protocol::kImpulseResponseFileLimit)));
        default:
            // Any other outcome throws the reader's own failure text for the path.
            throw protocol::EditorError(file.failure(path));
        }
    }
    // Head and tail always come from the effect's own program, never from an earlier splice.
    ctx_.LoadResourceLines(EffectResourceName(main.SelectedEffectName));
    const protocol::IRLoadResult result =
        protocol::LoadImpulseResponseFile(path, file.bytes, *row, lineAt(main.ResourceLines, 0));
    for (const QString &line : result.log)
        ctx_.PrintLog(line);
    // On failure, IRProgramHex and IRProgramEffect keep their earlier values.
    if (!result.ok())
        throw protocol::EditorError(result.error);
    main.IRProgramHex = result.programHex;
    main.IRProgramEffect = main.SelectedEffectName;
    ctx_.dialogs.message(result.closingText);
}
