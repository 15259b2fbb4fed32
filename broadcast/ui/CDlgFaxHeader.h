#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgFaxHeader;
}
class HeaderTemplateEdit;

// The three templates of the personalised fax header, its height and its font.
class CDlgFaxHeader : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFaxHeader(QWidget* parent = nullptr);
    ~CDlgFaxHeader() override;

    void accept() override;

    // Alt+I and Alt+D: insert and delete an automated header text in the focused part.
    void insertHeaderText();
    void deleteHeaderText();

private:
    HeaderTemplateEdit* focusedPart() const;
    void chooseFont();

    std::unique_ptr<Ui::CDlgFaxHeader> m_ui;
};
