/*
 * Asks for the error diffusion kernel and the target depth of a dithering run. The constructor
 * ticks the depth just below the page's own and locks the higher ones; accept turns the radio
 * buttons into m_kernel and m_nDepth before it closes the dialog. Cancel skips accept, so the
 * members then still hold their defaults whatever the buttons show.
 */
#include "imaging/ui/CDlgDither.h"

#include "ui_CDlgDither.h"

CDlgDither::CDlgDither(int bitsPerPixel, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgDither>())
{
    m_ui->setupUi(this);
    // Only depths below the page's own are offered.
    if (bitsPerPixel == 4) {
        m_ui->depth1Radio->setChecked(true);
        m_ui->depth4Radio->setEnabled(false);
        m_ui->depth8Radio->setEnabled(false);
    } else if (bitsPerPixel == 8) {
        m_ui->depth4Radio->setChecked(true);
        m_ui->depth8Radio->setEnabled(false);
    } else {
        m_ui->depth8Radio->setChecked(true);
    }
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgDither::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgDither::~CDlgDither() = default;

void CDlgDither::accept()
{
    using imaging::DitherKernel;
    m_kernel = m_ui->jarvisRadio->isChecked() ? DitherKernel::JarvisJudiceNinke
        : m_ui->smoothRadio->isChecked()      ? DitherKernel::Smooth
        : m_ui->sharpRadio->isChecked()       ? DitherKernel::Sharp
                                              : DitherKernel::FloydSteinberg;
    // With neither 1 nor 4 ticked the depth is 8.
    m_nDepth = m_ui->depth1Radio->isChecked() ? 1 : m_ui->depth4Radio->isChecked() ? 4 : 8;
    QDialog::accept();
}
