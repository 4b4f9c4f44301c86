/*
 * Builds the style preview as a fixed-size tool window, moves it where its caller asks, and shows
 * a picture file in it. The global pointer is cleared when the window it names is destroyed.
 */
#include "uThemePreview.h"

#include <QPixmap>

#include "BitmapImage.h"
#include "ImageIO.h"
#include "SysUtils.h"
#include "ui_uThemePreview.h"

TfThemePreview* fThemePreview = nullptr;

TfThemePreview::TfThemePreview(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfThemePreview>())
{
    ui->setupUi(this);
    setFixedSize(200, 167);
}

TfThemePreview::~TfThemePreview()
{
    // Cleared only when it names this window, so destroying another preview leaves the current
    // one's pointer in place.
    if (fThemePreview == this)
        fThemePreview = nullptr;
}

void TfThemePreview::SetPreviewPosition(int Left, int Top)
{
    move(Left, Top);
}

void TfThemePreview::LoadPreviewPicture(const std::string& path)
{
    if (!FileExists(path))
        return;
    TBitmap bitmap;
    TImageIO io(bitmap);
    io.LoadFromFile(path);
    ui->iThemePreview->setPixmap(QPixmap::fromImage(BitmapToQImage(bitmap)));
}
