// Takes the README's screenshot: the editor with the simulated pedal
// connected, an effect uploaded and read back, the main window beside its
// parameter window. Run through scripts/screenshot.sh.
#include "app/editor_app.h"
#include "editor/main.h"
#include "fx_parameters/FXParameters.h"
#include "pedal_sim/simulated_pedal.h"
#include "window_context/dialog_service.h"
#include "ui_TformMain.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// Answers every box as the person taking the picture would: yes, and go on.
class QuietDialogs : public DialogService {
public:
    void message(const QString &) override {}
    Answer confirm(const QString &, Answer) override { return Answer::Yes; }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    QString openFile(const QString &, int) override { return QString(); }
};

void settle(int ms)
{
    QTest::qWait(ms);
}

void click(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication application(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshot.png");

    sim::SimulatedPedal pedal;
    QuietDialogs dialogs;
    EditorApp editor(pedal, dialogs);
    TformMain &main = *editor.formMain;
    main.move(20, 20);
    main.show();
    settle(300);

    main.menuConnectClick();
    click(main.ui->lstCategory, QStringLiteral("Gain"));
    click(main.ui->lstEffects, QStringLiteral("Overdrive + Boost"));
    main.ui->btnUpload->click();
    main.ui->btnOpenEffect->click();
    main.ui->btnRequest->click();
    TformFXParameters &window = *editor.formFXParameters;
    const int positions[] = {700, 420, 880, 300};
    for (int k = 0; k < 4 && window.PotTrackBars[k]; ++k)
        window.PotTrackBars[k]->setValue(positions[k]);
    settle(500);

    // Both windows as the screen shows them, side by side.
    const QRect area = main.frameGeometry().united(window.frameGeometry()).adjusted(-10, -10, 10, 10);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(output)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(output));
        return 1;
    }
    std::printf("saved %s (%dx%d)\n", qPrintable(output), shot.width(), shot.height());
    return 0;
}
