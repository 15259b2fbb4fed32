#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgHeaderTexts;
}

// Picks one automated header text; the result is its index, or -1.
class CDlgHeaderTexts : public QDialog {
    Q_OBJECT
public:
    explicit CDlgHeaderTexts(QWidget* parent = nullptr);
    ~CDlgHeaderTexts() override;

    int chosenCode() const { return m_chosen; }
    void accept() override;

private:
    std::unique_ptr<Ui::CDlgHeaderTexts> m_ui;
    int m_chosen = -1;
};
