#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgSetupComPorts;
}
class QTreeWidgetItem;
class CDlgSetupComPortsStatus;

// Rules of the COM port set-up, kept apart from the dialog so they are tested alone.
namespace comports {

struct ModemModel {
    QString longName;
    int itemData = 0;
};

// The models of calyx1.ini and then calyx2.ini, and the item number at which the second
// file's models begin.
struct ModelList {
    std::vector<ModemModel> models;
    int boundary = 0;
};
ModelList LoadModemModels();

// The model file and section of an entry's item data.
struct ModelChoice {
    std::string file; // "calyx1.ini" or "calyx2.ini"
    std::string section; // empty when the entry names none
};
ModelChoice ResolveModel(int itemData, int boundary);

// "0,1,1.0" as the operator reads it: "Data, FAX Class 1, FAX Class 1.0".
QString ClassListText(const std::string& classList);

} // namespace comports

// Setup COM Ports: the COM ports present with the line each leads to (a serial device or the
// simulated line, which the operator may change), their open mode, the modem model and its
// strings, speaker, dialling, header and log options; tests a modem and opens the chosen ports.
class CDlgSetupComPorts : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgSetupComPorts(QWidget* parent = nullptr);
    ~CDlgSetupComPorts() override;

    void TestModem();
    void OpenSelectedPorts();

    void accept() override;
    void reject() override;

private:
    // The rows of COM1 to the maximum; keptModes: open modes chosen in the dialog so far.
    void FillPortList(const QHash<QString, QString>& keptModes = {});
    // The lines a port may lead to: the simulated line and the serial devices found now.
    void FillDeviceChoices();
    void UpdateDeviceChoice();
    void ChooseDevice(int index);
    void FillModelList();
    void LoadModelStrings();
    void LoadSettings();
    void SetSelectedOpenMode(const QString& mode);
    void UpdateTestButton();
    void MaxPortEdited(const QString& text);
    void MaxPortFinished();
    void SaveOpenModes();
    bool OpenPort(const std::string& name, CDlgSetupComPortsStatus& status, int dialTone);
    int SpeakerMode() const;
    int SpeakerVolume() const;

    std::unique_ptr<Ui::CDlgSetupComPorts> m_ui;
    comports::ModelChoice m_model;
    int m_boundary = 0;
};
