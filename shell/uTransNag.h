#pragma once
// The start-up splash: a frameless, top-most picture with the maker's
// notice, shown while the main window is being made.

#include <QWidget>
#include <memory>

namespace Ui {
class TfTransNag;
}

class TfTransNag : public QWidget {
    Q_OBJECT
public:
    explicit TfTransNag(QWidget* parent = nullptr);
    ~TfTransNag() override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfTransNag> ui;
};

// The splash while it exists, nullptr otherwise.
extern TfTransNag* fTransNag;

// Creates and shows the splash at once, so it is seen while the main
// window is made.
void ShowSplash();
// Removes the splash; later calls do nothing.
void FreeSplash();
