/*
 * Collects the layout for drawing a text file as page images. The constructor fills the fields
 * from a preset resolution, the preset boxes and the font button change them, and accept checks
 * the numbers and copies them to the public members. The font is the exception: SelectFont stores
 * it in m_font straight away, before OK.
 */
#include "imaging/ui/CDlgTextConversion.h"

#include <QFontDialog>

#include "imaging/TextDocument.h"
#include "imaging/ui/DialogFields.h"
#include "outside/imaging/TextPages.h"
#include "shell/CBroadcastApp.h"
#include "ui_CDlgTextConversion.h"

// Both page dimensions are derived from the vertical resolution alone; the horizontal one only
// fills its own field.
CDlgTextConversion::CDlgTextConversion(int presetXDpi, int presetYDpi, QWidget* parent)
    : QDialog(parent)
    , m_nPageWidth(textdoc::InitialPageWidth(presetYDpi))
    , m_nPageHeight(textdoc::InitialPageHeight(presetYDpi))
    , m_nXDpi(presetXDpi)
    , m_nYDpi(presetYDpi)
    , m_font(QStringLiteral("System"), 10)
    , m_ui(std::make_unique<Ui::CDlgTextConversion>())
{
    m_ui->setupUi(this);
    m_ui->pageWidthLineEdit->setText(QString::number(m_nPageWidth));
    m_ui->pageHeightLineEdit->setText(QString::number(m_nPageHeight));
    m_ui->xMarginLineEdit->setText(QString::number(m_nXMargin));
    m_ui->yMarginLineEdit->setText(QString::number(m_nYMargin));
    m_ui->xDpiLineEdit->setText(QString::number(m_nXDpi));
    m_ui->yDpiLineEdit->setText(QString::number(m_nYDpi));
    m_ui->lineSpacingLineEdit->setText(QString::number(m_nLineSpacing));
    m_ui->inchRadioButton->setChecked(true);
    textdoc::Preset preset {};
    // A resolution that matches no preset leaves the three boxes unticked, and the fields keep the
    // values set above.
    if (textdoc::PresetForYDpi(presetYDpi, preset)) {
        QCheckBox* box = preset == textdoc::Preset::Standard ? m_ui->standardCheckBox
            : preset == textdoc::Preset::Fine                ? m_ui->fineCheckBox
                                                             : m_ui->colorCheckBox;
        box->setChecked(true);
    }
    // clicked fires for the user's clicks but not for setChecked, so PresetClicked can untick the
    // other boxes without being called again for them.
    for (QCheckBox* box : { m_ui->standardCheckBox, m_ui->fineCheckBox, m_ui->colorCheckBox })
        connect(box, &QCheckBox::clicked, this, [this, box] { PresetClicked(box); });
    connect(m_ui->selectFontButton, &QPushButton::clicked, this, &CDlgTextConversion::SelectFont);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgTextConversion::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(
        m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Broadcasting_a_text_file.htm"); });
}

CDlgTextConversion::~CDlgTextConversion() = default;

// The three boxes act as one choice; a box ticked by the click writes its layout (the unit
// stays as it is).
void CDlgTextConversion::PresetClicked(QCheckBox* box)
{
    const std::pair<QCheckBox*, textdoc::Preset> boxes[] = { { m_ui->standardCheckBox, textdoc::Preset::Standard },
        { m_ui->fineCheckBox, textdoc::Preset::Fine }, { m_ui->colorCheckBox, textdoc::Preset::Color } };
    for (const auto& [other, preset] : boxes) {
        if (other != box) {
            other->setChecked(false);
            continue;
        }
        // The box has already changed state when clicked arrives. A click that unticked it leaves
        // no box ticked and the layout fields as they were.
        if (!box->isChecked())
            continue;
        const textdoc::PresetLayout layout = textdoc::LayoutOf(preset);
        m_ui->pageWidthLineEdit->setText(QString::number(layout.width));
        m_ui->pageHeightLineEdit->setText(QString::number(layout.height));
        m_ui->xDpiLineEdit->setText(QString::number(layout.xDpi));
        m_ui->yDpiLineEdit->setText(QString::number(layout.yDpi));
    }
}

void CDlgTextConversion::SelectFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_font, this, QString(), QFontDialog::DontUseNativeDialog);
    if (chosen)
        m_font = font;
}

void CDlgTextConversion::accept()
{
    int width = 0;
    int height = 0;
    int xMargin = 0;
    int yMargin = 0;
    int xDpi = 0;
    int yDpi = 0;
    int spacing = 0;
    // The chain stops at the first field that fails. Values go to locals first, so a bad line
    // spacing, checked last, still leaves the members as they were. Sizes and resolutions start at
    // 1, while margins and spacing may be 0.
    if (!ReadIntField(m_ui->pageWidthLineEdit, 1, 65535, width)
        || !ReadIntField(m_ui->pageHeightLineEdit, 1, 65535, height)
        || !ReadIntField(m_ui->xMarginLineEdit, 0, 65535, xMargin)
        || !ReadIntField(m_ui->yMarginLineEdit, 0, 65535, yMargin) || !ReadIntField(m_ui->xDpiLineEdit, 1, 1000, xDpi)
        || !ReadIntField(m_ui->yDpiLineEdit, 1, 1000, yDpi)
        || !ReadIntField(m_ui->lineSpacingLineEdit, 0, 32768, spacing))
        return;
    m_nPageWidth = width;
    m_nPageHeight = height;
    m_nXMargin = xMargin;
    m_nYMargin = yMargin;
    m_nXDpi = xDpi;
    m_nYDpi = yDpi;
    m_nLineSpacing = spacing;
    // The tab stops are taken as typed, without a check here; CImgDoc::LoadTextPages parses them.
    m_szTabs = m_ui->tabsLineEdit->text();
    m_nUnit = m_ui->millimeterRadioButton->isChecked() ? imaging::kTextUnitMillimetre : imaging::kTextUnitInch;
    QDialog::accept();
}
