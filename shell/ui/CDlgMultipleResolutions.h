#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgMultipleResolutions;
}

// The notice that the documents of one fax have different resolutions and go in the fax
// format given (1 standard, 2 fine, 3 colour); its box stops the detection for good.
class CDlgMultipleResolutions : public QDialog {
    Q_OBJECT
public:
    explicit CDlgMultipleResolutions(int faxFormat, QWidget* parent = nullptr);
    ~CDlgMultipleResolutions() override;

    void accept() override;

private:
    std::unique_ptr<Ui::CDlgMultipleResolutions> m_ui;
};
