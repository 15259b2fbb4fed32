#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgAnnotationChanged;
}

// Asked after an image was saved in a type that cannot hold the changed annotations: burn them
// in (result 3), save them to an annotation file (4) or leave them (2).
class CDlgAnnotationChanged : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBurnIn = 3;
    static constexpr int kSave = 4;
    static constexpr int kCancel = 2;

    explicit CDlgAnnotationChanged(QWidget* parent = nullptr);
    ~CDlgAnnotationChanged() override;

    // The button that ended the dialog.
    int m_nResult = kCancel;

private:
    std::unique_ptr<Ui::CDlgAnnotationChanged> m_ui;
};
