#include "shell/FaxPrinterMode.h"

#include <string>

#include "outside/pipe/PrinterPipe.h"
#include "shell/ProgramFolders.h"
#include "shell/SettingsStore.h"

bool SetFaxPrinterMode(int faxConverting)
{
    const std::string value = std::to_string(faxConverting);
    // Stored already: nothing to write (start-up puts the printer into the stored mode).
    if (ReadIniString("Methods_Settings", "Fax_Converting", "") == value)
        return true;
    return WriteIniString("Methods_Settings", "Fax_Converting", value);
}

std::string FaxPrinterSpoolFolder()
{
    return RuntimeSendwellFolder() + "/spool";
}

std::string FaxPrinterSocketFile()
{
    return PrinterPipePath(RuntimeSendwellFolder(), "faxprinter");
}
