#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class CDlgZoomSteps;
}

// The display's zoom steps: a base and up to ten enlarge and ten reduce steps. OK hands valid
// steps to the display; a broken rule is named in the status line and keeps the dialog open.
class CDlgZoomSteps : public QDialog {
    Q_OBJECT
public:
    explicit CDlgZoomSteps(QWidget* parent = nullptr);
    ~CDlgZoomSteps() override;

    void accept() override;

private:
    void BaseChanged();

    std::unique_ptr<Ui::CDlgZoomSteps> m_ui;
    std::array<QLineEdit*, 10> m_enlargeEdits {};
    std::array<QLineEdit*, 10> m_reduceEdits {};
};
