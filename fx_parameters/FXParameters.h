#pragma once

#include <QWidget>

#include <memory>

class EditorApp;

namespace Ui {
class TformFXParameters;
}

// The parameter window of the selected effect, shown beside the main window.
class TformFXParameters : public QWidget {
    Q_OBJECT

public:
    explicit TformFXParameters(EditorApp &app);
    ~TformFXParameters() override;

    void EnableDisableControls(bool enable);
    // The callers size the window to its rows; the user cannot.
    void setClientHeight(int height);

    std::unique_ptr<Ui::TformFXParameters> ui;

signals:
    // The window has closed and its controls are gone.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void OnClose();

    EditorApp &app_;
};
