/*
 * Asks for a new remove list's name; m_strName holds the proposal at first and the typed text
 * after OK.
 */
#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgNewRemoveList;
}

// Names a new remove list.
class CDlgNewRemoveList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNewRemoveList(QWidget* parent, std::string proposedName);
    ~CDlgNewRemoveList() override;
    void accept() override;

    std::string m_strName;

private:
    std::unique_ptr<Ui::CDlgNewRemoveList> m_ui;
};
