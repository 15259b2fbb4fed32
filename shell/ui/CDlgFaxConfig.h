#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QTabWidget;
class CMainFrame;

namespace Ui {
class CDlgFaxGeneralPage;
class CDlgFaxDialingPage;
class CDlgLongDistance;
} // namespace Ui

// One page of the sheet: its leave test (false keeps the sheet on it) and its save at OK.
class CFaxConfigPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual bool Validate() = 0;
    virtual void Save() = 0;
    virtual void Cancel() { }
};

// Broadcast Config: speed, ECM, station id, retries, the e-mail mailbox and the dial-tone options.
class CDlgFaxGeneralPage : public CFaxConfigPage {
    Q_OBJECT
public:
    explicit CDlgFaxGeneralPage(CMainFrame* frame, QWidget* parent = nullptr);
    ~CDlgFaxGeneralPage() override;
    bool Validate() override { return CheckEmailSettings(); }
    void Save() override { SaveSettings(); }
    void Cancel() override;
    Ui::CDlgFaxGeneralPage* Form() const { return m_ui.get(); }

private:
    void LoadSettings();
    bool CheckEmailSettings();
    void SaveSettings();
    void RestoreDefaults();
    void EnableEmailFields();
    int CheckedBaud() const;

    std::unique_ptr<Ui::CDlgFaxGeneralPage> m_ui;
    CMainFrame* m_frame;
    bool m_bTimerStopped = false;
    bool m_bAccountEdited = false;
};

// Dialing: the outside-line prefix and the calling card.
class CDlgFaxDialingPage : public CFaxConfigPage {
    Q_OBJECT
public:
    explicit CDlgFaxDialingPage(QWidget* parent = nullptr);
    ~CDlgFaxDialingPage() override;
    bool Validate() override;
    void Save() override;
    Ui::CDlgFaxDialingPage* Form() const { return m_ui.get(); }

private:
    void RestoreDefaults();
    void OnMenuChoice();

    std::unique_ptr<Ui::CDlgFaxDialingPage> m_ui;
    bool m_bChanged = false;
    bool m_bDefaultsRestored = false;
};

// Long Distance: the local area codes and the long-distance rule.
class CDlgLongDistance : public CFaxConfigPage {
    Q_OBJECT
public:
    explicit CDlgLongDistance(QWidget* parent = nullptr);
    ~CDlgLongDistance() override;
    bool Validate() override;
    void Save() override;
    Ui::CDlgLongDistance* Form() const { return m_ui.get(); }
    // Add and Rem&ove (and Enter and Delete in the combo box); false when the text did nothing.
    bool AddAreaCode();
    bool RemoveAreaCode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RestoreDefaults();

    std::unique_ptr<Ui::CDlgLongDistance> m_ui;
    bool m_bChanged = false;
};

// The Fax Configuration sheet: three pages, OK and Cancel.
class CDlgFaxConfig : public QDialog {
    Q_OBJECT
public:
    CDlgFaxConfig(CMainFrame* frame, QWidget* parent, int firstPage = 0);
    CFaxConfigPage* Page(int index) const;
    QTabWidget* Tabs() const { return m_tabs; }

    void accept() override;
    void reject() override;

private:
    QTabWidget* m_tabs;
    int m_current = 0;
};
