#pragma once

#include <QWidget>

class CpWindow;

// Shows the page of a cover-page window, fitted to the view and never smaller than its
// minimum page size, and hands mouse and key input to the window as messages.
class CpPageView : public QWidget {
    Q_OBJECT
public:
    explicit CpPageView(CpWindow* window);

    void SetMinimumPageSize(QSize size);
    QRectF PageRect() const; // in view pixels
    QPoint ToPage(QPoint viewPoint) const; // page units
    QPoint FromPage(QPoint pagePoint) const; // view pixels

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    CpWindow* m_window;
    QSize m_minimumPage { 345, 431 };
};
