/*
 * Runs a timed splash window from three timers. The first show starts a one-second delay and the
 * closing timer; when the delay ends, the animation timer steps through pictures drawn in code.
 * The closing timer is independent and accepts the dialog whether or not the animation has
 * finished.
 */
#include "shell/ui/CDlgSplash.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui_CDlgSplash.h"

namespace {
constexpr int kPictureWidth = 499;
constexpr int kPictureHeight = 315;
// Picture numbers in the order shown, ending on the one the constructor starts with.
constexpr int kSteps[] = { 0, 1, 2, 1, 0 };

// The three pictures: the same title over a sky that brightens from one to the next.
QPixmap SplashPicture(int picture)
{
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    QPainter painter(&pixmap);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    // Blue part of the top colour: 90, 130 and 170 for pictures 0, 1 and 2.
    const int light = 90 + 40 * picture;
    sky.setColorAt(0, QColor(20, 50, light));
    sky.setColorAt(1, QColor(230, 240, 255));
    painter.fillRect(pixmap.rect(), sky);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 90, kPictureWidth, 60), Qt::AlignCenter, QStringLiteral("Quillon Sendwell"));
    QFont line = painter.font();
    line.setPixelSize(16);
    line.setBold(false);
    painter.setFont(line);
    painter.setPen(QColor(20, 40, 80));
    painter.drawText(QRect(0, 160, kPictureWidth, 30), Qt::AlignCenter, QStringLiteral("Fax broadcasting"));
    // One dot more than the picture number: 499 / 2 is 249, so picture 2 has dots at x 229, 249
    // and 269.
    for (int i = 0; i <= picture; ++i)
        painter.drawEllipse(QPoint(kPictureWidth / 2 - 20 + 20 * i, 230), 5, 5);
    return pixmap;
}
} // namespace

CDlgSplash::CDlgSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::CDlgSplash>())
{
    m_ui->setupUi(this);
    ShowPicture(0);
    m_startTimer.setSingleShot(true);
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may close up to 5 % early
    connect(&m_startTimer, &QTimer::timeout, this, [this] { m_animationTimer.start(100); });
    connect(&m_animationTimer, &QTimer::timeout, this, &CDlgSplash::OnAnimationTick);
    connect(&m_closeTimer, &QTimer::timeout, this, &QDialog::accept);
}

void CDlgSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the window again while the closing timer runs, or after the first step, must not
    // restart the sequence.
    if (m_closeTimer.isActive() || m_step > 0)
        return;
    m_startTimer.start(1000);
    m_closeTimer.start(kShowMs);
}

CDlgSplash::~CDlgSplash() = default;

void CDlgSplash::ShowPicture(int picture)
{
    m_picture = picture;
    m_ui->pictureLabel->setPixmap(SplashPicture(picture));
}

void CDlgSplash::OnAnimationTick()
{
    // Ticks come every 100 ms: five show a picture, and the sixth finds m_step at 5 and stops the
    // timer.
    if (m_step >= int(std::size(kSteps))) {
        m_animationTimer.stop();
        return;
    }
    ShowPicture(kSteps[m_step++]);
}
