#pragma once
// A status bar of panels side by side: each panel has a width and shows its
// text or is drawn by the bar's owner through OnDrawPanel. The last panel
// reaches the right edge, where a size grip may sit.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QSizeGrip;

enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusBar;

// Draws one owner-drawn panel: the bar, the panel's index and the panel's
// rectangle (inside its frame). The bar's Canvas paints during the call.
using TDrawPanelEvent = std::function<void(TStatusBar& statusBar, int panelIndex, const QRect& rect)>;

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    // Tells the bar's users while the bar is still whole: the controls it
    // holds can still be taken out before they go with it.
    ~TStatusBar() override;

    // Appends a panel and returns its index.
    int AddPanel(int width, TStatusPanelStyle style = psText, const QString& text = QString());
    int PanelCount() const { return int(panels_.size()); }

    // The accessors of one panel; an index outside the panels is ignored
    // by the setters and gives 0, psText or "" from the getters.
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    TStatusPanelStyle PanelStyle(int index) const;
    void SetPanelStyle(int index, TStatusPanelStyle style);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

    // The rectangle inside the panel's frame, as OnDrawPanel receives it;
    // empty for an index outside the panels.
    QRect PanelRect(int index) const;

    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool value);

    // Called for every owner-drawn panel each time the bar paints.
    TDrawPanelEvent OnDrawPanel;
    // The painter of the running paint, for OnDrawPanel; null otherwise.
    QPainter* Canvas() const { return canvas_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Destroying(TStatusBar* statusBar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPanel {
        int Width = 0;
        TStatusPanelStyle Style = psText;
        QString Text;
    };
    QRect PanelFrame(int index) const;
    void PlaceGrip();

    std::vector<TPanel> panels_;
    bool sizeGrip_ = true;
    QSizeGrip* grip_ = nullptr;
    QPainter* canvas_ = nullptr;
};
