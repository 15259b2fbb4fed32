/*
 * Shows a modal list of the attached sources and hands the picked one to the scanning library. The
 * rows come from ZELTWAINListSources and the mark from ZELTWAINSelectedSource; ZELTWAINSetSource
 * is called only after the dialog was accepted with a current row, so Cancel leaves the choice as
 * it was.
 */
#include "outside/scanner/ui/SelectSource.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "outside/scanner/ZelTwain.h"

void ZELTWAINSelectSource(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("selectSourceDialog"));
    dialog.setWindowTitle(QStringLiteral("Select Source"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("sourceList"));
    const std::string chosen = ZELTWAINSelectedSource();
    for (const TwainSource& source : ZELTWAINListSources()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(QString::fromStdString(source.name),
                                             QString::fromStdString(source.description)),
            list);
        // The row text joins name and description, so the bare name is stored apart for reading
        // back at OK.
        item->setData(Qt::UserRole, QString::fromStdString(source.name));
        // The item joined the list when it was constructed, so count() is 1 for the first source,
        // which is marked when none was chosen before.
        if (source.name == chosen || (chosen.empty() && list->count() == 1))
            list->setCurrentItem(item);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if (list->count() == 0) {
        layout->addWidget(new QLabel(QStringLiteral("No scanner or camera was found."), &dialog));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    }
    layout->addWidget(new QLabel(QStringLiteral("Sources:"), &dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() == QDialog::Accepted && list->currentItem())
        ZELTWAINSetSource(list->currentItem()->data(Qt::UserRole).toString().toStdString());
}
