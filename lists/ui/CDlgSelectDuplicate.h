#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "lists/DuplicatePass.h"

namespace Ui {
class CDlgSelectDuplicate;
}

// Shows two records that share a fax number and asks which one stays; one window serves a
// whole duplicate pass.
class CDlgSelectDuplicate : public QDialog, public DuplicateChooser {
    Q_OBJECT
public:
    CDlgSelectDuplicate(QWidget* parent, std::string helpTopic);
    ~CDlgSelectDuplicate() override;

    DuplicateAnswer Choose(const DuplicateShown& upper, const DuplicateShown& lower) override;

    bool m_bKeepFirst = true;
    bool m_bDoNotPrompt = false;

private:
    void Keep();

    std::unique_ptr<Ui::CDlgSelectDuplicate> m_ui;
};
