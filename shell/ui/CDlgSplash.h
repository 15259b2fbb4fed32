#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class CDlgSplash;
}

// The start-up picture: shown for three seconds, its picture stepping once through
// 2103, 2105, 2106, 2105, 2103 after the first second.
class CDlgSplash : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSplash(QWidget* parent = nullptr);
    ~CDlgSplash() override;

    // The picture shown now: 0, 1 or 2 for 2103, 2105, 2106.
    int CurrentPicture() const { return m_picture; }

    static constexpr int kShowMs = 3000;

protected:
    // The timers start when the window opens.
    void showEvent(QShowEvent* event) override;

private:
    void ShowPicture(int picture);
    void OnAnimationTick();

    std::unique_ptr<Ui::CDlgSplash> m_ui;
    QTimer m_startTimer;
    QTimer m_animationTimer;
    QTimer m_closeTimer;
    int m_picture = 0;
    int m_step = 0;
};
