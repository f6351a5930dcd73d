#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;

// The short-lived tip near the lower right corner of the screen under the cursor: its text over
// a bar that shrinks 6 pixels every 20 ms; the tip deletes itself when the bar is gone. A tip
// about one control shows beside it, inside its window. The tip is as wide as its text measures
// in the tip's font; a text wider than the screen (or that window) wraps onto more lines.
class QLR_PopWidget : public QWidget
{
    Q_OBJECT
public:
    static void Pop(const QString &caption, const QString &text, const QWidget *near = nullptr);
    // The visible tip or null.
    static QLR_PopWidget *Current();

    QString Caption() const { return m_caption; }
    QString Text() const { return m_text; }
    int ElapsedWidth() const { return m_elapsed; }
    // Where the text is drawn.
    QRect TextRect() const;

public Q_SLOTS:
    void on_timeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLR_PopWidget();
    void placeNear(const QWidget *near);
    // The tip's size for a text: its measure with margins, at least 270 wide, at most `room`.
    QSize SizeFor(const QString &text, const QSize &room) const;

    QString m_caption = QStringLiteral("DPI");
    QString m_text = QStringLiteral("1000");
    QTimer *m_timer = nullptr;
    int m_elapsed = 0; // int: a long text makes a tip wider than 16 bits can count
    bool m_nearControl = false;

    static QPointer<QLR_PopWidget> s_shared;
};
