#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class tformFXInfo;
}

// The information window: an effect's local information page.
class tformFXInfo : public QWidget {
    Q_OBJECT

public:
    tformFXInfo();
    ~tformFXInfo() override;

    std::unique_ptr<Ui::tformFXInfo> ui;
};
