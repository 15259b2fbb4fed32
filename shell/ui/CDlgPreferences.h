#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgPreferences;
}

// The warnings about unsuitable images, the default fax format and the detection of mixed
// resolutions ([Methods_Settings]); OK puts the fax printer into the chosen format.
class CDlgPreferences : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPreferences(QWidget* parent = nullptr);
    ~CDlgPreferences() override;

    void accept() override;

private:
    void RestoreDefaults();

    std::unique_ptr<Ui::CDlgPreferences> m_ui;
};
