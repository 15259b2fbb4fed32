#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgPersonalizedStamp;
}

// The picture file of the personalised stamp, kept in [Personalized Stamp] FileName.
class CDlgPersonalizedStamp : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPersonalizedStamp(QWidget* parent = nullptr);
    ~CDlgPersonalizedStamp() override;

    void accept() override;

private:
    void OnBrowse();

    std::unique_ptr<Ui::CDlgPersonalizedStamp> m_ui;
};
