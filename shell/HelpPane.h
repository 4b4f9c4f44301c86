#pragma once
// The help pane beside the preview: a small document of paragraphs that
// hold texts in a few styles, numbered links and edit controls. Links are
// numbered in the order they are added, from 0; a click reports the number.

#include <QScrollArea>
#include <QString>
#include <vector>

class QVBoxLayout;

class THelpPane : public QScrollArea {
    Q_OBJECT
public:
    // Text styles of the pane's style sheet, by number.
    enum TTextStyle { tsNormal = 0, tsHeading = 1, tsJump = 2, tsBoldControlsHeader = 3, tsBullets = 4,
                      tsBuildInHint = 5 };
    // Paragraph styles, by number.
    enum TParaStyle { psDefault = 0, psHeader = 1, psJump = 2, psInfo = 3, psForListView = 4 };

    struct TItem {
        QString Text;         // empty for a control
        int TextStyle = tsNormal;
        int LinkNo = -1;      // the link's number for a text in the jump style
        QWidget* Control = nullptr;
    };
    struct TParagraph {
        int ParaStyle = psDefault;
        std::vector<TItem> Items;
    };

    explicit THelpPane(QWidget* parent = nullptr);

    // Starts a new paragraph with a text.
    void AddNL(const QString& text, int textStyle, int paraStyle);
    // Continues the current paragraph.
    void Add(const QString& text, int textStyle);
    // A control in a paragraph of its own, vertically centred on its line.
    // The pane owns it from now on.
    void AddControlNL(QWidget* control, int paraStyle);
    // Lays the document out so that it is shown.
    void Format();

    int ParagraphCount() const { return int(paragraphs_.size()); }
    const TParagraph& Paragraph(int index) const { return paragraphs_.at(size_t(index)); }
    int LinkCount() const { return linkCount_; }

    // The text of every paragraph, controls left out, for reading the
    // document as a whole.
    QString PlainText() const;

signals:
    void Jump(int linkNo);

private:
    QWidget* MakeParagraphWidget(const TParagraph& paragraph);
    QString ItemHtml(const TItem& item) const;

    std::vector<TParagraph> paragraphs_;
    int linkCount_ = 0;
    QWidget* document_;
    QVBoxLayout* layout_;
};
