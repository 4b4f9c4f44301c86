#pragma once
// Which of the files offered to a picture list may join it. A picture must
// be a regular file (a link to one counts), so that nothing that shows,
// publishes or turns it can hang on a pipe or read a device without end;
// and its path must come back whole from the project file. The files left
// out are gathered over one add and told in one message at its end.

#include <QString>
#include <string>
#include <vector>

class QWidget;

class TPictureAdmission {
public:
    // True when the file may join the list; otherwise it is kept, with the
    // reason, for Report. The file is looked at without being opened.
    bool Admit(const std::string& path);
    bool Admit(const QString& path);

    // Tells in one message which files were left out and why, then forgets
    // them; shows nothing when every file was taken.
    void Report(QWidget* owner);

private:
    enum class Reason { Name, NotRegular };
    struct LeftOut {
        std::string path;
        Reason reason;
    };
    std::vector<LeftOut> leftOut_;
};
