#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgPersonalizedStamp;
}

// The picture the personalised stamp puts on a page ([Personalized Stamp] "FileName").
class CDlgPersonalizedStamp : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPersonalizedStamp(QWidget* parent = nullptr);
    ~CDlgPersonalizedStamp() override;

    void accept() override;

private:
    void Browse();

    std::unique_ptr<Ui::CDlgPersonalizedStamp> m_ui;
};
