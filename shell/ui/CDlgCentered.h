#pragma once

#include <QDialog>

// Dialog base that places itself in the middle of the desktop when it first shows, with the
// size it has; a dialog larger than the desktop gets a negative left or top.
class CDlgCentered : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCentered(QWidget* parent = nullptr);

    // Top-left corner that centres a dialog of that size on the desktop (integer halves).
    static QPoint CentredTopLeft(const QRect& desktop, const QSize& dialog);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};
