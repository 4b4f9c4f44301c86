/*
 * Keeps the document as a list of paragraphs that AddNL, Add and AddControlNL fill. Nothing new
 * shows until Format turns each paragraph into a row widget in a vertical layout. A text row is a
 * word-wrapped rich-text label built from its items' HTML; a link's href is its number, which a
 * click turns back into the Jump signal. PlainText reads the stored paragraphs, not the widgets.
 */
#include "HelpPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// "MS Sans Serif" is asked for; the desktop's substitute stands in.
const char* const kPaneFont = "MS Sans Serif";

} // namespace

THelpPane::THelpPane(QWidget* parent) : QScrollArea(parent), document_(new QWidget), layout_(new QVBoxLayout)
{
    setFrameShape(QFrame::NoFrame);
    // The document is stretched to the viewport's width and no horizontal bar is offered, so
    // labels wrap instead of scrolling sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    document_->setLayout(layout_);
    // Auto-fill with the white Window colour paints the document white behind the rows.
    document_->setAutoFillBackground(true);
    QPalette white = document_->palette();
    white.setColor(QPalette::Window, Qt::white);
    document_->setPalette(white);
    setWidget(document_);
}

void THelpPane::AddNL(const QString& text, int textStyle, int paraStyle)
{
    paragraphs_.push_back(TParagraph{paraStyle, {}});
    Add(text, textStyle);
}

void THelpPane::Add(const QString& text, int textStyle)
{
    // Text added before any paragraph exists opens a default one.
    if (paragraphs_.empty())
        paragraphs_.push_back(TParagraph{});
    TItem item;
    item.Text = text;
    item.TextStyle = textStyle;
    // Only jump texts use up a number, so numbers follow the order in which links are added:
    // normal, jump, jump gives LinkNo 0 and 1.
    if (textStyle == tsJump)
        item.LinkNo = linkCount_++;
    paragraphs_.back().Items.push_back(item);
}

void THelpPane::AddControlNL(QWidget* control, int paraStyle)
{
    TItem item;
    item.Control = control;
    paragraphs_.push_back(TParagraph{paraStyle, {item}});
}

QString THelpPane::ItemHtml(const TItem& item) const
{
    // Escaping first keeps any markup in the text literal. Each pair of spaces becomes a
    // non-breaking space plus a space so HTML does not fold them: "a  b" shows both spaces.
    const QString text = item.Text.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    switch (item.TextStyle) {
    case tsJump:
        return QStringLiteral("<a href=\"%1\" style=\"color:#000080; font-weight:bold; text-decoration:underline\">%2</a>")
            .arg(item.LinkNo)
            .arg(text);
    case tsBuildInHint:
        return QStringLiteral("<span style=\"font-size:8pt; color:#000000\">%1</span>").arg(text);
    // Every other style, headings and bullets included, renders as plain 10 pt text.
    default:
        return QStringLiteral("<span style=\"font-size:10pt\">%1</span>").arg(text);
    }
}

QWidget* THelpPane::MakeParagraphWidget(const TParagraph& paragraph)
{
    const bool info = paragraph.ParaStyle == psInfo;
    QWidget* control = nullptr;
    QString html;
    // A control item makes the row show that control alone, and text items of the same paragraph
    // are not rendered; of several controls, the last one counts.
    for (const TItem& item : paragraph.Items) {
        if (item.Control)
            control = item.Control;
        else
            html += ItemHtml(item);
    }

    QWidget* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    // Info paragraphs: indents of 5 and 10 before and after, plus the 5
    // pixels by which border and background stand out from the text.
    rowLayout->setContentsMargins(info ? 5 : 0, info ? 10 : 0, info ? 5 : 0, info ? 10 : 0);
    rowLayout->setSpacing(0);
    if (control) {
        // The row takes over the control, so deleting the row deletes the control too.
        control->setParent(row);
        rowLayout->addWidget(control, 1, Qt::AlignVCenter);
        return row;
    }
    auto* label = new QLabel(html, row);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(QFont(QString::fromLatin1(kPaneFont), 10));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The href is the link's number as text, e.g. "3", turned back into 3 for Jump.
    connect(label, &QLabel::linkActivated, this, [this](const QString& link) { emit Jump(link.toInt()); });
    if (info) {
        label->setMargin(5);
        label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid black; background: palette(tool-tip-base); }"));
    }
    rowLayout->addWidget(label, 1);
    return row;
}

void THelpPane::Format()
{
    // Rows from a previous layout are deleted with their layout items before the paragraphs are
    // rebuilt.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TParagraph& paragraph : paragraphs_)
        layout_->addWidget(MakeParagraphWidget(paragraph));
    // The stretch keeps rows packed at the top when the document is shorter than the pane.
    layout_->addStretch(1);
}

QString THelpPane::PlainText() const
{
    QStringList lines;
    for (const TParagraph& paragraph : paragraphs_) {
        QString line;
        // A control item has empty Text, so its paragraph gives an empty line.
        for (const TItem& item : paragraph.Items)
            line += item.Text;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
