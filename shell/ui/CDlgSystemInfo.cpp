#include "shell/ui/CDlgSystemInfo.h"

#include "outside/faxline/Calyx.h"
#include "outside/platform/TextCodec.h"
#include "ui_CDlgSystemInfo.h"

namespace {
constexpr size_t kVersionBuffer = 21; // at most 20 characters

QString VersionText(const char* text)
{
    return QString::fromUtf8(std::string(text::Utf8Prefix(text ? text : "", kVersionBuffer - 1)).c_str());
}

// The image, annotation and format layers are this program's own: they carry its version.
const char* OwnLayerVersion()
{
    return "Sendwell 6.79";
}
} // namespace

CDlgSystemInfo::CDlgSystemInfo(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgSystemInfo>())
{
    m_ui->setupUi(this);
    // Asked in the order ZELIMAGE, ZelTiff, ZELTGA, ZELGIF, ZELPCX, Calyx, ZelAnno.
    m_ui->zelImageVersionLabel->setText(VersionText(OwnLayerVersion()));
    m_ui->zelTiffVersionLabel->setText(VersionText(OwnLayerVersion()));
    m_ui->zelTgaVersionLabel->setText(VersionText(OwnLayerVersion()));
    m_ui->zelGifVersionLabel->setText(VersionText(OwnLayerVersion()));
    m_ui->zelPcxVersionLabel->setText(VersionText(OwnLayerVersion()));
    m_ui->calyxVersionLabel->setText(VersionText(CalyxGetVersion()));
    m_ui->zelAnnoVersionLabel->setText(VersionText(OwnLayerVersion()));
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

CDlgSystemInfo::~CDlgSystemInfo() = default;
