#pragma once
// The about box: the banner, the version of the running program, the
// maker's web and mail links and a warning paragraph.

#include <QDialog>
#include <memory>

namespace Ui {
class TfAbout;
}

class TfAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* owner);
    ~TfAbout() override;

    Ui::TfAbout& UI() { return *ui; }

    // Sets the version line from the running program file; a file without
    // a version record keeps the design caption.
    void ShowVersion();
    void ShowVersionOf(const QString& programFile);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfAbout> ui;
};
