#pragma once
// The style preview: a small tool window beside the project settings
// wizard that shows the sample picture of the chosen gallery style.

#include <QWidget>
#include <memory>
#include <string>

namespace Ui {
class TfThemePreview;
}

class TfThemePreview : public QWidget {
    Q_OBJECT
public:
    // The window is a tool window of its owner.
    explicit TfThemePreview(QWidget* owner);
    ~TfThemePreview() override;

    Ui::TfThemePreview& UI() { return *ui; }

    // Moves the window's outer top-left corner to the screen position.
    void SetPreviewPosition(int Left, int Top);
    // Shows the picture of an existing file at its own size from the
    // top-left corner, cut at the window's edges; a missing file changes
    // nothing, and so does one that cannot be read (the error is raised).
    void LoadPreviewPicture(const std::string& path);

private:
    std::unique_ptr<Ui::TfThemePreview> ui;
};

// The one preview window of the wizard, or nullptr.
extern TfThemePreview* fThemePreview;
