// Load IR: a WAV file's samples spliced into the selected effect's program.
#include "editor/main.h"

#include "protocol/impulse_response.h"
#include "window_context/handler_guard.h"
#include "window_context/main_window_context.h"
#include "window_context/resource_lines.h"

#include <QFile>

void TformMain::menuLoadIRClick()
{
    LoadImpulseResponse();
}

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
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        for (const QString &line : protocol::IRFileLines(path))
            ctx_.PrintLog(line);
        throw protocol::EditorError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // Head and tail always come from the effect's own program, never from an earlier splice.
    ctx_.LoadResourceLines(EffectResourceName(main.SelectedEffectName));
    const protocol::IRLoadResult result =
        protocol::LoadImpulseResponseFile(path, bytes, *row, lineAt(main.ResourceLines, 0));
    for (const QString &line : result.log)
        ctx_.PrintLog(line);
    if (!result.ok())
        throw protocol::EditorError(result.error);
    main.IRProgramHex = result.programHex;
    main.IRProgramEffect = main.SelectedEffectName;
    ctx_.dialogs.message(result.closingText);
}
