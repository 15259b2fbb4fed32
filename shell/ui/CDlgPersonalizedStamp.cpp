/*
 * Takes the path of a picture file and stores it on OK. OnBrowse() just fills the field; the
 * checks are in accept(), so they apply however the text got there. A path that fails them keeps
 * the dialog open and the old setting in place.
 */
#include "shell/ui/CDlgPersonalizedStamp.h"

#include <QFileInfo>

#include "shell/DocumentPaths.h"
#include "shell/SettingsStore.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgPersonalizedStamp.h"

CDlgPersonalizedStamp::CDlgPersonalizedStamp(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgPersonalizedStamp>())
{
    m_ui->setupUi(this);
    m_ui->fileLineEdit->setText(QString::fromStdString(ReadIniString("Personalized Stamp", "FileName", "")));
    connect(m_ui->browseButton, &QPushButton::clicked, this, &CDlgPersonalizedStamp::OnBrowse);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPersonalizedStamp::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgPersonalizedStamp::~CDlgPersonalizedStamp() = default;

void CDlgPersonalizedStamp::OnBrowse()
{
    FileDialog::Request request;
    // The string alternates a description and its patterns, separated by bars.
    request.filters = QString::fromStdString(
        DialogFiltersFromPairs("TIFF Files (*.tif)|*.tif;*.tiff|Bitmap Files (*.bmp)|*.bmp|Jpeg Files (*.jpg)|*.jpg|"));
    request.mustExist = true;
    // Without an answer the field keeps its text.
    if (const std::optional<FileDialog::Answer> answer = FileDialog::Run(this, request))
        m_ui->fileLineEdit->setText(answer->path);
}

void CDlgPersonalizedStamp::accept()
{
    const QString path = m_ui->fileLineEdit->text();
    // The empty test comes first, because an empty path is no file either and would get the second
    // message. A folder fails isFile() and gets that message too.
    const char* problem = path.isEmpty() ? "Please select your stamp file first."
        : !QFileInfo(path).isFile()      ? "The selected file does not exist."
                                         : nullptr;
    if (problem) {
        MessageBox::Show(this, problem, QMessageBox::Warning);
        m_ui->fileLineEdit->setFocus();
        return;
    }
    WriteIniString("Personalized Stamp", "FileName", path.toStdString());
    QDialog::accept();
}
