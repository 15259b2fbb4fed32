#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

// The fax printer's link to the program: a local socket in the user's own runtime folder
// (mode 0700, owned by the user), that takes reports from processes of the same user only.
// Each report names its job's group file, so two jobs that finish together never swap.

inline constexpr uint32_t kReportJobDone = 4;

struct PrinterReport {
    uint32_t type = 0;
    std::string groupFile;
};

// Encoded as: type and length (32-bit little-endian each), then the path's bytes.
std::string EncodePrinterReport(const PrinterReport& report);

// Sends one report to the socket; false when nothing listens there.
bool SendPrinterReport(const std::string& socketPath, const PrinterReport& report);

// The socket of the pipe name (a base name) in the runtime folder; empty when the folder is
// not the user's own private folder.
std::string PrinterPipePath(const std::string& runtimeFolder, const std::string& pipeName);

// Serves the socket; each report reaches onReport on the thread the server lives on.
class PrinterPipeServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const PrinterReport&)>;
    explicit PrinterPipeServer(Handler onReport, QObject* parent = nullptr);
    ~PrinterPipeServer() override;

    bool Start(const std::string& socketPath);
    void Stop();
    // Reports refused because their sender was another user's process.
    int RefusedReports() const { return m_refused; }

private:
    void OnConnection();

    Handler m_onReport;
    std::unique_ptr<QLocalServer> m_server;
    int m_refused = 0;
};

// The calls the frame makes, by the names it knows them: start and stop the server of the
// named pipe, with one server per pipe name.
bool PellanStartPipeServer(const std::string& socketPath, PrinterPipeServer::Handler onReport);
void PellanStopPipeServer(const std::string& socketPath);
