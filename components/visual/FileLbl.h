#pragma once
// A one-line label that shows a path. When the whole path does not fit the
// label's width it keeps the drive part and the file name and replaces a
// run of folder names by "...", on the left or on the right of the folders
// it keeps.

#include <QLabel>
#include <QStringList>

enum TDirection { drFromLeft = 0, drFromRight = 1 };

// Appends the parts of Text between occurrences of Sep to List; a text
// without Sep, and any text when Sep is empty, is one part.
void SplitText(QString Text, const QString& Sep, QStringList& List);

class TFileLabel : public QLabel {
    Q_OBJECT
public:
    explicit TFileLabel(QWidget* parent = nullptr);

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value);
    // Paths here separate folders with "/", so that is the default.
    const QString& Separator() const { return FSeparator; }
    void SetSeparator(const QString& value);
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection value);

    // The text the label shows. A hidden label is told of a new size only
    // when it is shown, so the caption is laid out here for the width the
    // label has now.
    QString Caption() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SplitFileName();
    void UpdateCaption();

    QString FFileName;
    QString FSeparator = QStringLiteral("/");
    TDirection FDirection = drFromLeft;
    QStringList FParts;
    bool FHasDrive = false;
    int FLaidWidth = -1;
};
