// Load IR: a WAV file's samples spliced into the selected effect's program.
#include "editor/main.h"

#include "editor/editor_app.h"
#include "editor/handler_guard.h"
#include "editor/resource_lines.h"
#include "protocol/impulse_response.h"

#include <QFile>

void TformMain::menuLoadIRClick()
{
    LoadImpulseResponse();
}

void TformMain::LoadImpulseResponse()
{
    MainUnit &main = app_.main;
    const protocol::IRSpliceRow *row =
        protocol::FindSpliceRow(main.SelectedEffectName, LoadResourceText(QStringLiteral("effect_list")));
    if (!row) {
        throw EditorError(QStringLiteral("The selected effect takes no impulse response. Select an effect of the "
                                         "Impulse Response category, then Load IR."));
    }
    // The dialog is shared: Upload File shows whatever filter was set last.
    OpenDialog1Filter = QStringLiteral("Wave Files (*.wav)|*.wav");
    OpenDialog1FilterIndex = 1;
    const QString path = app_.dialogs.openFile(OpenDialog1Filter, OpenDialog1FilterIndex);
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        for (const QString &line : protocol::IRFileLines(path))
            app_.PrintLog(line);
        throw EditorError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // Head and tail always come from the effect's own program, never from an earlier splice.
    app_.LoadResourceLines(EffectResourceName(main.SelectedEffectName));
    const protocol::IRLoadResult result =
        protocol::LoadImpulseResponseFile(path, bytes, *row, lineAt(main.ResourceLines, 0));
    for (const QString &line : result.log)
        app_.PrintLog(line);
    if (!result.ok())
        throw EditorError(result.error);
    main.IRProgramHex = result.programHex;
    main.IRProgramEffect = main.SelectedEffectName;
    app_.dialogs.message(result.closingText);
}
