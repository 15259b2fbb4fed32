#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/platform/ManualResetEvent.h"

class TCCommPure;
class TroubleshootingLog;
class CDlgTroubleshooting;
class QObject;
class CBroadcast;

constexpr int kPortTableSize = 618;

// The program's one application object. Its engine-side members live here so that the
// broadcast engine and the port code run without any window; the member functions are
// defined by the subsystem that owns them (shell/, ports/, broadcast/).
class CBroadcastApp {
public:
    CBroadcastApp();
    ~CBroadcastApp();
    CBroadcastApp(const CBroadcastApp&) = delete;
    CBroadcastApp& operator=(const CBroadcastApp&) = delete;

    // Opens a topic of the HTML help (defined with the widgets).
    void ShowHelpTopic(const char* topic);

    // Start-up: true runs the program, false ends it at once (defined with the widgets).
    bool InitInstance(int argc, char** argv);
    // The per-user and all-users folders, the seeded user ini and the database folder.
    bool SetupDataFolders();
    void SeedSettingsFiles();
    // 0, or the error code of the step that failed. The folder ends with "/".
    int CreateDatabaseFolder(const char* folder);
    bool HasDatabaseFiles(const char* folder);
    // [BZOOM] to and from the display's zoom steps (widgets).
    void LoadZoomSteps();
    void SaveZoomSteps();
    // Shows or hides the magnifier of every image view (defined in imaging/ui/).
    void ShowImageViews(bool show);
    // Writes [StartUp] "WorkDir" for the file the operator chose.
    void SaveWorkDir(const std::string& chosenPath);
    // File Open: the open-file dialog, then conversion or the image document (widgets).
    void OnFileOpen();
    // A file dialog starting in [StartUp] "WorkDir"; filter in the "Text|*.a;*.b|...|" form;
    // extraFlags kFileMustExist. Returns 1 on OK (fileName, filterIndex and WorkDir updated).
    static constexpr unsigned kFileMustExist = 0x1000;
    int PromptFileName(
        std::string& fileName, const char* title, const char* filter, unsigned extraFlags, bool open, int* filterIndex);
    // The image Save As (or in append mode the Append) dialog over the 1-based save types
    // given; returns 1 on OK with the name (its extension added), the chosen type and, for
    // JPEG, the loss ratio as the quality (defined in imaging/ui/).
    int PromptSaveImageName(std::string& fileName, const char* title, const std::vector<int>& saveTypes, bool append,
        int& jpegQuality, int& saveType);

    // Port table: slot 0-617, null = free.
    TCCommPure* m_pPorts[kPortTableSize] = {};
    const unsigned char* m_pBrooktroutInfo = nullptr;
    int m_nGammaLinkChannels = 0;
    int m_nDialogicBoards = 0;
    int m_nBicomBoards = 0;
    int m_nCommetrexChannels = 0;
    int m_nMaxComPorts = 0;
    int m_nNmsBoards = 0;
    int m_PortSchedule[10] = {};
    int m_nPortCodes[kPortTableSize] = {};
    bool m_bAutoOpened[kPortTableSize] = {};
    bool m_bTroubleshootingVisible = false;
    bool m_bBrooktroutDebug = false;
    CDlgTroubleshooting* m_pTroubleshootingDlg = nullptr;
    int m_nAutoPorts = 0;
    int m_nOpenPorts = 0;
    int m_nUntitledCount = 0;
    int m_hInstanceMutex = -1; // descriptor of the held single-instance lock file
    std::unique_ptr<ManualResetEvent> m_hStopEvent;
    std::unique_ptr<ManualResetEvent> m_hSchedulerDone;
    std::unique_ptr<ManualResetEvent> m_hWatchdogDone;
    int m_nSpeakerMode = 0;
    int m_nSpeakerVolume = 0;
    bool m_bMagnifyGlass = false;
    bool m_bZoomMode = false;
    bool m_bAnnotationMode = true;
    bool m_bCoverOnly = false;
    bool m_bFaxManagerVisible = true;
    bool m_bPortStatsVisible = false;
    bool m_bPortsOpenedBySchedule = false;
    // Written on the user-interface thread, read by the scheduler and its port opening.
    std::atomic<bool> m_bClosing { false };
    bool m_bImportRunning = false;
    std::atomic<bool>* m_pImportStop = nullptr; // the running import's stop flag
    bool m_bCloseAfterImport = false; // the operator closed the window during an import
    bool m_bExportRunning = false;
    std::atomic<int> m_nTroubleshootType { 0 }; // the dialog sets it; every thread logs by it
    int m_nReloadPercent = 0;
    QObject* m_hConvertingWnd = nullptr;
    bool m_bCutMode = false;
    std::string m_szIniFile;
    std::string m_szCommonIniFile;
    std::string m_szGroupIniFile;
    std::string m_szDatabaseFolder; // ends with "/"
    QObject* m_hTestProgressWnd = nullptr; // receives kTestCallEndedEvent
    std::map<std::string, bool> m_TestedNumbers;
    bool m_bTestRunning = false;

    // ---- port table and troubleshooting log (defined in ports/) ----
    // Every change of m_pPorts, m_nPortCodes, m_bAutoOpened and m_nOpenPorts holds this lock,
    // taken after a broadcast's mutex, never before it.
    mutable std::recursive_mutex m_PortTableLock;
    int CountAutoComPorts();
    int OpenAutoPorts();
    void CloseAutoOpenedPorts();
    // Closes the slot's port and frees the slot ("Port closed."); false when the port failed
    // to close ("Port failed to close.") and keeps its slot.
    bool ClosePortSlot(int slot);
    int IsAutoPort(const char* name);
    void SetAutoPort(const char* name, int isAuto);
    void ApplyPortCapabilities(int slot, int refresh);
    void LoadPortSchedule();
    int IsInPortTimeWindow();
    int FindPortSlot(const TCCommPure* port); // -1 when in no slot
    bool PlaceAutoPort(TCCommPure* port, int code, int& cursor);
    // Fax > Open > COM port: the Setup COM Ports dialog, modal (defined in ports/ui).
    void OnOpenComPort();
    // Enable rules of Fax > Open.
    bool IsOpenComPortEnabled();
    bool IsOpenBrooktroutEnabled();
    bool IsOpenGammaLinkEnabled();
    bool IsOpenDialogicEnabled();
    bool IsOpenNmsEnabled();
    // The troubleshooting log's lines; null until the main frame makes its window.
    std::shared_ptr<TroubleshootingLog> m_pTroubleshootLog;
    void ReportPortStatus(int slot, const std::string& text);
    void LogFaxEvent(int code, void* object);
    // Phone-book test marks, kept per port slot: set by the fax events on the user-interface
    // thread, cleared when the scheduler closes a port.
    std::atomic<bool> m_bTestSessionStarted[kPortTableSize] {};
    std::atomic<bool> m_bTestAbortSent[kPortTableSize] {};
    // ---- end of the port table's block ----

    // The two worker threads started by InitInstance and joined at closing.
    std::thread m_schedulerThread;
    std::thread m_watchdogThread;

    // ---- broadcast engine (defined in broadcast/) ----
    void OnStopBroadcast();
    void SaveBroadcastEntry(CBroadcast* b);
    void RemoveBroadcastEntry(CBroadcast* b);
    void ReloadSavedBroadcasts(const char* folder);
    int ReloadBroadcast(CBroadcast* b, const char* folder);
    int ReadBroadcastLog(CBroadcast* b, int pass);
    void FillRecipientFromLog(CBroadcast* b, int n);
    void OnResendLastBroadcast();
    void OnResumeLastBroadcast();
    bool IsResendLastBroadcastEnabled() const;
    bool IsResumeLastBroadcastEnabled() const;
    // ---- end of the broadcast engine's block ----
    // Access digits and, for the dial string only, the calling-card sequence (broadcast/).
    void ApplyDialingPrefix(std::string& number, int useCallingCard);
    // Opens a web page with the desktop's handler; a failure shows its warning (widgets).
    void OpenWebPage(const char* address);
};

extern CBroadcastApp theApp;

// The per-user data folder (no trailing slash) and the program folder.
extern std::string g_szDataFolder;
extern std::string g_szProgramFolder;

// The event posted to the phone-book test's progress window for every test call the
// fax-event handler ends (QEvent::User + 111).
constexpr int kTestCallEndedEvent = 1000 + 111;
