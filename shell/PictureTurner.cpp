#include "PictureTurner.h"

#include "BusyCursor.h"
#include "Dialogs.h"
#include "PictureView.h"
#include "PrjConst.h"
#include "ThumbnailView.h"

void TurnSelectedPictures(TThumbnailView& view, TPictureView& preview, TTurnDirection direction)
{
    std::vector<std::string> left;
    try {
        TBusyCursor busy;
        for (int idx : view.SelectedImages()) {
            const std::string path = view.ImageFileName(idx).toStdString();
            // The picture is read from its own file for the turn, so a file
            // that cannot be read stops here, before anything is written.
            std::string why;
            if (!TurnPictureFile(path, direction, &why))
                left.push_back(why);
            view.UpdateImage(idx);
            preview.LoadFromFile(path);
        }
    } catch (...) {
        ShowPicturesLeftAsTheyAre(view.window(), left);
        throw;
    }
    ShowPicturesLeftAsTheyAre(view.window(), left);
}

void ShowPicturesLeftAsTheyAre(QWidget* owner, const std::vector<std::string>& reasons)
{
    if (reasons.empty())
        return;
    QString text = QString::fromStdString(SPicturesLeftAsTheyAre());
    for (const std::string& reason : reasons)
        text += '\n' + QString::fromStdString(reason);
    ShowMessage(owner, text, QString::fromStdString(SAttention()), QMessageBox::Ok, QMessageBox::Warning);
}
