/*
 * Ends the question with one of three codes, stored in m_nResult and also passed on as the
 * dialog's result.
 */
#include "imaging/ui/CDlgAnnotationChanged.h"

#include "ui_CDlgAnnotationChanged.h"

CDlgAnnotationChanged::CDlgAnnotationChanged(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CDlgAnnotationChanged>())
{
    m_ui->setupUi(this);
    // Escape does not come through here: m_nResult then keeps its kCancel, while the dialog's
    // result is QDialog's own Rejected.
    const auto endWith = [this](int result) {
        m_nResult = result;
        done(result);
    };
    connect(m_ui->burnInButton, &QPushButton::clicked, this, [endWith] { endWith(kBurnIn); });
    connect(m_ui->saveButton, &QPushButton::clicked, this, [endWith] { endWith(kSave); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [endWith] { endWith(kCancel); });
}

CDlgAnnotationChanged::~CDlgAnnotationChanged() = default;
