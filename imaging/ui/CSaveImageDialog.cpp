/*
 * Offers the save types as name filters of a Qt file dialog and checks the choice before closing.
 * The filter text is the only link back to a type: the constructor makes one text per type, and
 * TypeOfFilter() finds the type by comparing texts. accept() reads the loss ratio, completes the
 * file name, asks about an existing file and only then fills the public result fields.
 */
#include "imaging/ui/CSaveImageDialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "imaging/ImageSaving.h"
#include "imaging/ui/DialogFields.h"
#include "shell/ui/MessageBox.h"

namespace {
// Qt separates the patterns of a name filter by spaces, so "*.a;*.b" becomes "Name (*.a *.b)".
QString FilterText(int saveType)
{
    QString patterns = QString::fromLatin1(imagesave::FilterPatterns(saveType));
    return QStringLiteral("%1 (%2)").arg(QLatin1String(imagesave::FilterName(saveType)), patterns.replace(';', ' '));
}
} // namespace

CSaveImageDialog::CSaveImageDialog(bool append, const QList<int>& saveTypes, int selectedType, QWidget* parent)
    : QFileDialog(parent)
    , m_bAppend(append)
    , m_saveTypes(saveTypes)
{
    // The loss ratio row goes into the grid layout of Qt's own dialog; a native dialog has none to
    // extend.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    // The existing-file question is this dialog's own.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (int type : saveTypes)
        filters << FilterText(type);
    setNameFilters(filters);
    if (saveTypes.contains(selectedType))
        selectNameFilter(FilterText(selectedType));
    // Without a grid layout m_lossRatio stays null, which is why the other uses test it first.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        auto* label = new QLabel(QStringLiteral("Loss ratio:"), this);
        m_lossRatio = new QLineEdit(QStringLiteral("75"), this);
        m_lossRatio->setObjectName(QStringLiteral("lossRatioEdit"));
        label->setBuddy(m_lossRatio);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_lossRatio, row, 1);
    }
    auto enableLossRatio = [this](const QString& filter) {
        if (m_lossRatio)
            m_lossRatio->setEnabled(TypeOfFilter(filter) == imagesave::kSaveJpeg);
    };
    connect(this, &QFileDialog::filterSelected, this, enableLossRatio);
    // The filter was chosen before the signal was connected, so the first state is set by hand.
    enableLossRatio(selectedNameFilter());
}

int CSaveImageDialog::TypeOfFilter(const QString& filter) const
{
    for (int type : m_saveTypes)
        if (FilterText(type) == filter)
            return type;
    return m_saveTypes.isEmpty() ? imagesave::kSaveTiff : m_saveTypes.front();
}

void CSaveImageDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return;
    const int type = TypeOfFilter(selectedNameFilter());
    // A JPEG quality of 0 or past 100 means nothing to the writer.
    int lossRatio = 75;
    if (m_lossRatio && type == imagesave::kSaveJpeg && !ReadIntField(m_lossRatio, 1, 100, lossRatio))
        return;
    // The extension is settled before the existence test, so the question names the final file.
    // Appending takes the TIFF extension whatever filter is chosen.
    const QString name = QString::fromStdString(
        imagesave::WithSaveExtension(files.front().toStdString(), m_bAppend ? imagesave::kSaveTiff : type));
    if (QFileInfo::exists(name)) {
        const QString question = m_bAppend
            ? QStringLiteral("%1 file already exists.\nDo you want to append the image to it?")
            : QStringLiteral("%1 file already exists.\nDo you want to replace it?");
        if (MessageBox::Show(this, question.arg(name), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    m_fileName = name;
    m_nSaveType = type;
    m_nLossRatio = lossRatio;
    // Calls QDialog directly, so QFileDialog::accept() does not run its own handling of the names.
    QDialog::accept();
}
