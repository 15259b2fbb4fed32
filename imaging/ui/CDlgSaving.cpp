/*
 * Collects the TIFF compression, the bit order and the page choice for saving a document. The
 * constructor looks at the page's depth, locks the choices that do not suit it and ticks a
 * default; accept then maps the buttons to the public members.
 */
#include "imaging/ui/CDlgSaving.h"

#include "imaging/ui/CImgDoc.h"
#include "shell/CBroadcastApp.h"
#include "ui_CDlgSaving.h"

CDlgSaving::CDlgSaving(const CImgDoc& document, bool currentPageOnly, bool allowPageChoice, QWidget* parent)
    : QDialog(parent)
    , m_bCurrentPageOnly(currentPageOnly)
    , m_ui(std::make_unique<Ui::CDlgSaving>())
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Saving ") + QString::fromStdString(document.m_szPath));
    // Without a page the dialog falls back to the two-colour choices.
    const int bits = document.m_hDIB.IsNull() ? 1 : document.m_hDIB.BitsPerPixel();
    if (bits == 1) {
        // Two colours: the fax codings, no colour ones.
        m_ui->monochromeRadio->setChecked(true);
        for (QWidget* off : std::initializer_list<QWidget*> {
                 m_ui->lzwDifferentialRadio, m_ui->grayscaleRadio, m_ui->paletteRadio, m_ui->jpegRadio })
            off->setEnabled(false);
        m_ui->g4Radio->setChecked(true);
    } else {
        for (QWidget* off : std::initializer_list<QWidget*> {
                 m_ui->g3NoEolRadio, m_ui->g3EolRadio, m_ui->g32dRadio, m_ui->g4Radio, m_ui->monochromeRadio })
            off->setEnabled(false);
        m_ui->paletteRadio->setChecked(true);
        // Only a 24-bit page may use JPEG; the other depths above 1, such as 4 or 8, start with
        // differential LZW.
        if (bits == 24) {
            m_ui->jpegRadio->setChecked(true);
        } else {
            m_ui->jpegRadio->setEnabled(false);
            m_ui->lzwDifferentialRadio->setChecked(true);
        }
    }
    m_ui->currentPageCheck->setChecked(currentPageOnly);
    // When the caller allows no choice, the box still shows the preset value and accept still
    // reads it.
    m_ui->currentPageCheck->setEnabled(allowPageChoice);
    connect(m_ui->helpButton, &QPushButton::clicked, this, [] { theApp.ShowHelpTopic("Saving_Faxes.htm"); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgSaving::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSaving::~CDlgSaving() = default;

void CDlgSaving::accept()
{
    const QRadioButton* buttons[]
        = { m_ui->noCompressionRadio, m_ui->packBitsRadio, m_ui->lzwRadio, m_ui->lzwDifferentialRadio,
              m_ui->g3NoEolRadio, m_ui->g3EolRadio, m_ui->g32dRadio, m_ui->g4Radio, m_ui->jpegRadio };
    // The array order must match the enum values, which run on from 201: g4Radio at index 7
    // becomes 208, jpegRadio at index 8 becomes 209.
    for (int i = 0; i < 9; ++i)
        if (buttons[i]->isChecked())
            m_compression = imaging::TiffCompression(201 + i);
    m_fillOrder = m_ui->normalRadio->isChecked() ? imaging::FillOrder::MsbFirst : imaging::FillOrder::LsbFirst;
    m_bCurrentPageOnly = m_ui->currentPageCheck->isChecked();
    QDialog::accept();
}
