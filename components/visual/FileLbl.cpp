/*
 * Splits the path into parts at the separator once per change of path or separator, and lays the
 * caption out again for the label's current width whenever the path, separator, direction, size or
 * font changes. Each layout records the width it used, so Caption can tell when the width has
 * changed since and lay out again before answering.
 */
#include "FileLbl.h"

#include <QEvent>
#include <QFontMetrics>

void SplitText(QString Text, const QString& Sep, QStringList& List)
{
    for (;;) {
        // An empty separator would be found at position 0 and never shorten the text, looping
        // forever, so it counts as absent.
        const qsizetype pos = Sep.isEmpty() ? -1 : Text.indexOf(Sep);
        if (pos < 0) {
            List.append(Text);
            return;
        }
        List.append(Text.left(pos));
        Text.remove(0, pos + Sep.size());
    }
}

TFileLabel::TFileLabel(QWidget* parent) : QLabel(parent)
{
    // A path is plain text whatever characters its names hold.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The label keeps the width it is given; the caption is made to fit it.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    SplitFileName();
}

void TFileLabel::SetFileName(const QString& value)
{
    if (value == FFileName)
        return;
    FFileName = value;
    SplitFileName();
    UpdateCaption();
}

void TFileLabel::SetSeparator(const QString& value)
{
    if (value == FSeparator)
        return;
    FSeparator = value;
    SplitFileName();
    UpdateCaption();
}

void TFileLabel::SetDirection(TDirection value)
{
    if (value == FDirection)
        return;
    FDirection = value;
    UpdateCaption();
}

void TFileLabel::SplitFileName()
{
    FParts.clear();
    SplitText(FFileName, FSeparator, FParts);
    // A first part of two or more characters ending in a colon, such as "C:" from "C:/a/f.txt", is
    // kept in front of the dots.
    FHasDrive = !FParts.isEmpty() && FParts.first().size() > 1 && FParts.first().endsWith(QLatin1Char(':'));
}

void TFileLabel::UpdateCaption()
{
    const QFontMetrics metrics(font());
    const auto width = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    const int W = this->width();
    FLaidWidth = W;

    if (FFileName.isEmpty() || width(FFileName) <= W) {
        setText(FFileName);
        return;
    }
    // SplitText always appends at least one part, so the list is never empty here.
    const QString& Last = FParts.last();
    const QString Dots = QStringLiteral("...") + FSeparator;
    int Used = width(Last);
    // When even the dots and the file name do not fit, only the file name is shown.
    if (width(Dots) + Used >= W) {
        setText(Last);
        return;
    }
    Used += width(Dots);
    QString First;
    qsizetype Start = 0;
    if (FHasDrive) {
        First = FParts.first() + FSeparator;
        Start = 1;
    }
    if (width(First) + Used >= W) {
        setText(Dots + Last);
        return;
    }
    Used += width(First);
    QString Middle;
    // The last folder is the part just before the file name; Start skips the drive part.
    const qsizetype End = FParts.size() - 2;
    if (FDirection == drFromLeft) {
        // Folders are added from the file name backwards, so "C:/a/b/c/f.txt" may become
        // "C:/.../c/f.txt".
        for (qsizetype i = End; i >= Start; --i) {
            const QString candidate = FParts[i] + FSeparator + Middle;
            // Stopping at the first folder that does not fit keeps the shown folders one unbroken
            // run.
            if (width(candidate) + Used > W)
                break;
            Middle = candidate;
        }
        setText(First + Dots + Middle + Last);
    } else {
        // Folders are added from the front, so the same path may become "C:/a/.../f.txt".
        for (qsizetype i = Start; i <= End; ++i) {
            const QString candidate = Middle + FParts[i] + FSeparator;
            if (width(candidate) + Used > W)
                break;
            Middle = candidate;
        }
        setText(First + Middle + Dots + Last);
    }
}

QString TFileLabel::Caption() const
{
    if (FLaidWidth != width())
        const_cast<TFileLabel*>(this)->UpdateCaption();
    return text();
}

void TFileLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateCaption();
}

void TFileLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateCaption();
}
