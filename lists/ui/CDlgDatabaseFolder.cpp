/*
 * Lets the user pick the folder of the list database and switches the program to it. Browse only
 * fills the edit; accept does the work, checking the folder, asking about database files already
 * there and creating a new database if wanted. The running program and the settings take the new
 * folder only after those steps have succeeded.
 */
#include "lists/ui/CDlgDatabaseFolder.h"

#include <QFileDialog>
#include <cstdio>
#include <filesystem>

#include "lists/ListFiles.h"
#include "lists/ui/ListDialogs.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgDatabaseFolder.h"

CDlgDatabaseFolder::CDlgDatabaseFolder(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgDatabaseFolder>())
{
    m_ui->setupUi(this);
    ConnectDialogButtons(this, m_ui->okButton, m_ui->cancelButton, m_ui->helpButton, "Rename_List.htm");
    connect(m_ui->browseButton, &QPushButton::clicked, this, &CDlgDatabaseFolder::Browse);
    m_ui->folderEdit->setText(Q(theApp.m_szDatabaseFolder));
}

CDlgDatabaseFolder::~CDlgDatabaseFolder() = default;

void CDlgDatabaseFolder::Browse()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Choose a folder"), m_ui->folderEdit->text(), QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty string, and the typed folder then stays.
    if (!folder.isEmpty())
        m_ui->folderEdit->setText(folder);
}

void CDlgDatabaseFolder::accept()
{
    const std::string typed = m_ui->folderEdit->text().toStdString();
    // With an error code, is_directory answers false for an unreadable path instead of throwing.
    std::error_code ec;
    // The list store needs a folder: a relative path would follow the working folder.
    if (typed.empty() || typed.front() != '/' || !std::filesystem::is_directory(typed, ec)) {
        MessageBox::Show(this, QStringLiteral("The specified directory doesn't exist."), QMessageBox::Information);
        m_ui->folderEdit->setFocus();
        return;
    }
    const std::string folder = WithTrailingSeparator(typed);
    bool createNew = true;
    // A folder without database files skips the question and gets a new database; answering No
    // keeps the files found and only switches to them.
    if (theApp.HasDatabaseFiles(folder.c_str()))
        createNew = MessageBox::Show(this,
                        QStringLiteral("Database files are already exist in the specified directory.\nDo you want to "
                                       "create new database?"),
                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    // A new database moves the tables it replaces into a dated backup folder first.
    if (createNew) {
        if (int error = theApp.CreateDatabaseFolder(folder.c_str()); error != 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                "Error creating directory for Broadcast database. Error: %d.\nPlease check your security "
                "permissions.",
                error);
            MessageBox::Show(this, QString::fromUtf8(text), QMessageBox::Critical);
            QDialog::accept();
            return;
        }
    }
    // Both copies must change together: the member serves this run, the setting the next one.
    theApp.m_szDatabaseFolder = folder;
    WriteIniString("Database", "Directory", folder);
    QDialog::accept();
}
