// The CUPS backend of the "Quillon Sendwell" printer queue: a job printed from any program
// (its PDF or PostScript) becomes fax pages in the job owner's own spool folder, and the
// owner's running Sendwell is told over its socket, so the pages open there.
//
// CUPS calls it as: sendwell job-id user title copies options [file]; without arguments it
// names the device it offers.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "outside/faxprinter/FaxPrinter.h"
#include "outside/pipe/PrinterPipe.h"
#include "outside/platform/IniFile.h"
#include "shell/FaxPrinterMode.h"
#include "shell/ProgramFolders.h"

namespace fs = std::filesystem;

namespace {

// The backend's exit codes CUPS knows.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;

int Fail(const std::string& why)
{
    std::cerr << "ERROR: " << why << std::endl;
    return kBackendFailed;
}

// The job runs as its owner: the pages are the owner's, and only the owner's own program may
// take them. CUPS starts a backend it trusts with root rights, others as its own user.
bool BecomeOwner(const std::string& user, std::string* why)
{
    const passwd* owner = ::getpwnam(user.c_str());
    if (!owner) {
        *why = "the job's owner " + user + " is no user of this machine";
        return false;
    }
    if (::geteuid() == 0 && owner->pw_uid != 0
        && (::initgroups(owner->pw_name, owner->pw_gid) != 0 || ::setgid(owner->pw_gid) != 0
            || ::setuid(owner->pw_uid) != 0)) {
        *why = "the job cannot run as its owner " + user;
        return false;
    }
    if (::getuid() != owner->pw_uid) {
        *why = "the job's owner " + user + " is not the user this backend runs as";
        return false;
    }
    // The owner's own folders: the desktop session's runtime folder and home, unless the
    // printing system names others.
    const std::string runtime = "/run/user/" + std::to_string(owner->pw_uid);
    if (!std::getenv("XDG_RUNTIME_DIR") && fs::is_directory(runtime))
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    if (!std::getenv("XDG_DATA_HOME"))
        ::setenv("HOME", owner->pw_dir, 1);
    return true;
}

// The job's document in a file of the spool, named by what its first bytes say it is.
bool SaveDocument(std::istream& in, const fs::path& folder, fs::path* document, std::string* why)
{
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const bool pdf = bytes.rfind("%PDF", 0) == 0;
    if (!pdf && bytes.rfind("%!", 0) != 0) {
        *why = "the job is neither PDF nor PostScript";
        return false;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    *document = folder / (pdf ? "printed.pdf" : "printed.ps");
    std::ofstream out(*document, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        *why = "the job cannot be kept in " + folder.string();
        return false;
    }
    return true;
}

int FaxConvertingOf()
{
    const std::string data = UserApplicationDataFolder();
    return data.empty() ? 1 : ini::ReadInt(data + "/Sendwell/Sendwell.ini", "Methods_Settings", "Fax_Converting", 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the tools run as processes, the report goes over a socket
    if (argc == 1) {
        std::cout << "direct sendwell \"Quillon Sendwell\" \"Quillon Sendwell fax printer\"" << std::endl;
        return kBackendOk;
    }
    if (argc != 6 && argc != 7)
        return Fail("usage: sendwell job-id user title copies options [file]");
    const std::string jobId = argv[1];
    std::string why;
    if (!BecomeOwner(argv[2], &why))
        return Fail(why);
    ::umask(077);

    const std::string spool = FaxPrinterSpoolFolder();
    const fs::path incoming = fs::path(spool) / ("incoming-" + std::to_string(::getpid()));
    fs::path document;
    bool saved = false;
    if (argc == 7) {
        std::ifstream in(argv[6], std::ios::binary);
        saved = in && SaveDocument(in, incoming, &document, &why);
    } else {
        saved = SaveDocument(std::cin, incoming, &document, &why);
    }
    FaxPrinterJob job;
    const bool printed
        = saved && PrintToFaxPages(document.string(), FaxConvertingOf(), FaxPrinterSettings { spool }, &job, &why);
    std::error_code error;
    fs::remove_all(incoming, error);
    if (!saved)
        return Fail(why.empty() ? "the job's file cannot be read" : why);
    if (!printed)
        return Fail("job " + jobId + ": " + why);
    if (!SendPrinterReport(FaxPrinterSocketFile(), { kReportJobDone, job.groupFile })) {
        fs::remove_all(job.folder, error);
        return Fail("Sendwell is not running for " + std::string(argv[2]));
    }
    std::cerr << "INFO: job " << jobId << " is in Sendwell" << std::endl;
    return kBackendOk;
}
