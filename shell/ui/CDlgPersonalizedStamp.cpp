#include "shell/ui/CDlgPersonalizedStamp.h"

#include <QFileInfo>

#include "shell/SettingsStore.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgPersonalizedStamp.h"

namespace {
constexpr const char* kSection = "Personalized Stamp";
}

CDlgPersonalizedStamp::CDlgPersonalizedStamp(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgPersonalizedStamp>())
{
    m_ui->setupUi(this);
    m_ui->stampFileEdit->setText(QString::fromStdString(ReadIniString(kSection, "FileName", "")));
    connect(m_ui->browseButton, &QPushButton::clicked, this, &CDlgPersonalizedStamp::Browse);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPersonalizedStamp::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgPersonalizedStamp::reject);
}

CDlgPersonalizedStamp::~CDlgPersonalizedStamp() = default;

void CDlgPersonalizedStamp::Browse()
{
    FileDialog::Request request;
    request.filters = QStringLiteral("TIFF Files (*.tif *.tiff);;Bitmap Files (*.bmp);;Jpeg Files (*.jpg)");
    request.mustExist = true;
    if (const std::optional<FileDialog::Answer> answer = FileDialog::Run(this, request))
        m_ui->stampFileEdit->setText(answer->path);
}

void CDlgPersonalizedStamp::accept()
{
    const QString path = m_ui->stampFileEdit->text();
    const char* refusal = nullptr;
    if (path.isEmpty())
        refusal = "Please select your stamp file first.";
    else if (!QFileInfo(path).isFile())
        refusal = "The selected file does not exist.";
    if (refusal) {
        MessageBox::Show(this, QString::fromUtf8(refusal), QMessageBox::Warning);
        m_ui->stampFileEdit->setFocus();
        return;
    }
    WriteIniString(kSection, "FileName", path.toStdString());
    QDialog::accept();
}
