#include "PictureAdmission.h"

#include <QMessageBox>

#include <cerrno>
#include <sys/stat.h>

#include "Dialogs.h"
#include "FileOps.h"
#include "PrjConst.h"
#include "ProjectFile.h"
#include "SysUtils.h"

namespace {

// A long list of left-out files would make a message taller than the
// screen; the rest are counted.
constexpr size_t kMaxListed = 20;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A file name as the message shows it: control characters spelled out, so
// a line break shows where it stands instead of breaking the list.
QString Shown(const std::string& name)
{
    QString shown;
    for (const QChar c : Q(name)) {
        if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

} // namespace

bool TPictureAdmission::Admit(const std::string& path)
{
    // The window holds names as Unicode text: bytes that are not UTF-8
    // would name another file on their way back.
    if (!ProjectFileKeepsPath(path) || Q(path).toStdString() != path) {
        leftOut_.push_back({path, Reason::Name});
        return false;
    }
    // A name whose bytes were not UTF-8 reaches us from a dialog or a drop
    // already decoded, each wrong byte turned into U+FFFD: there is no file
    // of that name, and its name is the reason.
    struct stat st {};
    if (path.find("\xEF\xBF\xBD") != std::string::npos && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        leftOut_.push_back({path, Reason::Name});
        return false;
    }
    // Looked at, not opened: an open would wait for a named pipe's writer.
    if (!IsRegularFile(path)) {
        leftOut_.push_back({path, Reason::NotRegular});
        return false;
    }
    return true;
}

bool TPictureAdmission::Admit(const QString& path)
{
    return Admit(path.toStdString());
}

void TPictureAdmission::Report(QWidget* owner)
{
    if (leftOut_.empty())
        return;
    const std::vector<LeftOut> leftOut = std::move(leftOut_);
    leftOut_.clear();
    QString text = Q(SPicturesLeftOut());
    for (size_t i = 0; i < leftOut.size() && i < kMaxListed; ++i) {
        const std::string name = Shown(ExtractFileName(leftOut[i].path)).toStdString();
        text += QLatin1Char('\n') +
                Q(leftOut[i].reason == Reason::Name ? SLeftOutName(name) : SLeftOutNotRegular(name));
    }
    if (leftOut.size() > kMaxListed)
        text += QLatin1Char('\n') + Q(SLeftOutMore(leftOut.size() - kMaxListed));
    ShowMessage(owner, text, Q(SAttention()), QMessageBox::Ok, QMessageBox::Warning);
}
