// The layer's free functions: driver state, the port and fax registries, event delivery.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "outside/faxline/BoardLines.h"
#include "outside/faxline/Calyx.h"
#include "outside/faxline/EventSink.h"
#include "outside/faxline/FaxJob.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/LogLines.h"
#include "outside/faxline/PageLoader.h"
#include "outside/faxline/PortCore.h"
#include "outside/faxline/SimLine.h"

namespace {

// A null text gives an empty string. The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string Upper(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Two independent locks: `mutex` guards the registries, the id counter and the back ends,
// `targetMutex` the notify target and the debug settings. Events can thus be delivered while
// another thread looks up a port.
struct Driver {
    std::mutex mutex;
    // Every call names its port or fax: found by hashing, not by walking a tree of hundreds.
    std::unordered_map<TCCommPure*, std::shared_ptr<TCCommPure>> ports;
    // Holds only names in use. The raw pointers stay valid because `ports` owns the same handles,
    // and a release clears both maps under one lock.
    std::map<std::string, TCCommPure*> openByName; // upper-case name
    std::unordered_map<TCFaxNormal*, std::shared_ptr<TCFaxNormal>> faxes;
    // Starts at 1, because GetPortID returns 0 for a port that is not open.
    int nextPortId = 1;
    std::shared_ptr<PortBackend> deviceBackend;
    std::shared_ptr<PortBackend> simBackend = std::make_shared<SimBackend>();

    // Shared while a target is called, so ports post at once and KillFaxMessage waits for them.
    std::shared_mutex targetMutex;
    CalyxNotifyTarget* target = nullptr;
    std::string debugFile;
    int debugLevel = 0;
};

Driver& TheDriver()
{
    static Driver driver;
    return driver;
}

// The caller's pointer serves only as a lookup key and is not dereferenced, so null or an unknown
// address simply gives null. The returned core is shared, so it outlives the lock and also a
// release of the driver on another thread.
std::shared_ptr<PortCore> FindPort(TCCommPure* port)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.mutex);
    auto it = d.ports.find(port);
    if (it == d.ports.end())
        return nullptr;
    return it->second->core().shared_from_this();
}

// Returns a shared handle, so a ClearFaxObj on another thread cannot free the fax while the caller
// is still using it.
std::shared_ptr<TCFaxNormal> FindFax(TCFaxNormal* fax)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.mutex);
    auto it = d.faxes.find(fax);
    return it == d.faxes.end() ? nullptr : it->second;
}

bool FaxLineValid(TCCommPure* port)
{
    auto core = FindPort(port);
    return core && core->IsOpen();
}

// Calls that only board channels act on; no board driver exists here, so they change nothing.
int BoardOnlyCall(TCCommPure* port, TEBoardType board)
{
    auto core = FindPort(port);
    if (!core || !core->IsOpen())
        return FAXERR_BAD_PORT;
    // The port check comes first, then the board type: SetHeader on an open GammaLink port gives
    // FAXERR_BAD_ARGUMENT, on a closed one FAXERR_BAD_PORT.
    return core->board() == board ? FAXERR_NONE : FAXERR_BAD_ARGUMENT;
}

// Opens and closes the file for each event, so no handle is kept between events. If the file
// cannot be opened, the line is skipped and event delivery goes on.
void WriteDebugLine(const std::string& file, int code, const void* object)
{
    if (FILE* out = std::fopen(file.c_str(), "a")) {
        const std::string stamp = LocalTimeText(std::time(nullptr), "%H:%M:%S");
        std::fprintf(out, "%s event %d object %p\n", stamp.c_str(), code, object);
        std::fclose(out);
    }
}

// The back end of a mapping. It is called without the driver's lock held: a modem may take
// seconds to answer, and the other ports must not wait for it.
std::shared_ptr<PortBackend> BackendFor(const PortMapping& mapping)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.mutex);
    if (mapping.kind == PortKind::Simulated)
        return d.simBackend;
    if (mapping.kind == PortKind::Device)
        return d.deviceBackend;
    return nullptr;
}

} // namespace

class PortRegistry {
public:
    // Registers an opened line under its upper-case name and starts its port. A name already in
    // use gives null, and the line passed in is then destroyed, since this function owns it. The
    // test and the insertion share one lock, so two threads cannot both register "COM1" and
    // "com1".
    static TCCommPure* Add(
        const std::string& name, TEBoardType board, std::unique_ptr<FaxLine> line, LineOptions options)
    {
        Driver& d = TheDriver();
        std::shared_ptr<TCCommPure> handle;
        {
            std::lock_guard lock(d.mutex);
            const std::string key = Upper(name.c_str());
            if (d.openByName.count(key))
                return nullptr;
            auto core = std::make_shared<PortCore>(name, board, std::move(line), std::move(options), d.nextPortId++);
            // make_shared cannot reach the protected constructor; this class can, as a friend.
            handle.reset(new TCCommPure(core));
            d.ports[handle.get()] = handle;
            d.openByName[key] = handle.get();
        }
        // Started only after registration and with the driver's lock released, so whatever the
        // start does can look the port up without deadlocking.
        handle->core().Start(handle);
        return handle.get();
    }

    // Frees the name for a new open but leaves the handle in `ports`, so the caller's pointer to
    // the closed port stays valid until CalyxReleaseDriver.
    static void Forget(const std::string& name)
    {
        Driver& d = TheDriver();
        std::lock_guard lock(d.mutex);
        d.openByName.erase(Upper(name.c_str()));
    }
};

class FaxRegistry {
public:
    static TCFaxNormal* Add(bool colour, const TSFaxParam& param)
    {
        std::shared_ptr<TCFaxNormal> fax(new TCFaxNormal(std::make_shared<FaxJob>(colour, param)));
        Driver& d = TheDriver();
        std::lock_guard lock(d.mutex);
        d.faxes[fax.get()] = fax;
        return fax.get();
    }
};

TCCommPure::TCCommPure(std::shared_ptr<PortCore> core)
    : m_core(std::move(core))
{
}
TCCommPure::~TCCommPure() = default;
int TCCommPure::DisconnectPort()
{
    return CalyxClosePort(this);
}
int TCCommPure::GetPortStatus(TSPortStatus* status)
{
    // The leading `::` is required: inside the class the member's name hides the free function.
    return ::GetPortStatus(this, status);
}

TCFaxNormal::TCFaxNormal(std::shared_ptr<FaxJob> job)
    : m_job(std::move(job))
{
}
TCFaxNormal::~TCFaxNormal() = default;

// Until an outcome is stored, this yields the initial status TS_SESSION_NOT_TERMINATED with a
// return code of FAXERR_NONE, so a successful call does not mean that the fax has ended.
int TCFaxNormal::GetSessionParam(TSSessionParameters* session) const
{
    if (!session)
        return FAXERR_BAD_ARGUMENT;
    *session = m_job->Outcome();
    return FAXERR_NONE;
}

// The shared lock is held for the whole callback. A target must therefore not call KillFaxMessage,
// CalyxSetNotifyWindow or the debug setters from inside OnCalyxEvent: they need the same lock
// exclusively, and the thread would wait for itself.
void PostCalyxEvent(int code, void* object, std::shared_ptr<const void> keepAlive)
{
    Driver& d = TheDriver();
    std::shared_lock lock(d.targetMutex);
    if (!d.debugFile.empty() && d.debugLevel > 0)
        WriteDebugLine(d.debugFile, code, object);
    if (d.target)
        d.target->OnCalyxEvent(CalyxEvent { code, object, std::move(keepAlive) });
}

// Calls already running on the previous back end finish normally, because BackendFor gave them a
// shared pointer to it.
void InstallDeviceBackend(std::unique_ptr<PortBackend> backend)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.mutex);
    d.deviceBackend = std::move(backend);
}

// ---- driver ----

int CalyxInitDriver(int)
{
    return 0;
}

// Null is refused here; a target is removed with KillFaxMessage.
int CalyxSetNotifyWindow(CalyxNotifyTarget* target)
{
    if (!target)
        return FAXERR_BAD_ARGUMENT;
    Driver& d = TheDriver();
    std::lock_guard lock(d.targetMutex);
    d.target = target;
    return 0;
}

// The exclusive lock waits for callbacks in progress, so the target may be destroyed once this
// returns. The comparison keeps a late call for an old target from removing its successor.
int KillFaxMessage(CalyxNotifyTarget* target)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.targetMutex);
    if (d.target == target)
        d.target = nullptr;
    return 0;
}

// Without a file name the log goes to the data folder, if one is set. A nonzero flag raises level
// 0 to 1 but keeps a higher level from EnableDebug, such as 3; a zero flag sets the level to 0.
int EnableCalyxDriverDebug(const char* logFile, int flag)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.targetMutex);
    d.debugFile = logFile ? logFile : "";
    if (d.debugFile.empty() && !GetFaxLineSettings().dataFolder.empty())
        d.debugFile = GetFaxLineSettings().dataFolder + "/faxline-debug.log";
    d.debugLevel = flag ? std::max(d.debugLevel, 1) : 0;
    return 0;
}

const char* CalyxGetVersion()
{
    return "faxline 1.0";
}

void* GetFaxSystemDialogBox()
{
    return nullptr;
}

// Sets the level only: event lines are written once EnableCalyxDriverDebug has also supplied a
// file.
int EnableDebug(int level)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.targetMutex);
    d.debugLevel = level;
    return 0;
}

// Empties the registries under the lock, then closes the ports without it, since closing can wait
// for port threads that may need the driver. The local vector keeps each port alive until all are
// closed. Fax objects are not touched; they still need ClearFaxObj.
int CalyxReleaseDriver(int)
{
    Driver& d = TheDriver();
    std::vector<std::shared_ptr<TCCommPure>> ports;
    {
        std::lock_guard lock(d.mutex);
        for (auto& [raw, handle] : d.ports)
            ports.push_back(handle);
        d.ports.clear();
        d.openByName.clear();
    }
    for (auto& port : ports)
        port->core().Close();
    return 0;
}

// ---- ports ----

int GetPortID(const char* name)
{
    Driver& d = TheDriver();
    std::lock_guard lock(d.mutex);
    auto it = d.openByName.find(Upper(name));
    return it == d.openByName.end() ? 0 : it->second->core().id();
}

// A port the layer has open is not probed and gives -1, the same result as a null name.
int DetectDialTone(const char* name)
{
    if (!name || GetPortID(name))
        return -1;
    const PortMapping mapping = MapPortName(name);
    const auto backend = BackendFor(mapping);
    if (!backend)
        // A device with no driver installed may be a modem, but none can be heard on it.
        return mapping.kind == PortKind::Device ? 0 : -1;
    return backend->DetectDialTone({ name, mapping.device });
}

int FaxModemTest(const char* name, PortTestInfo* info)
{
    if (!name || !info)
        return FAXERR_BAD_ARGUMENT;
    if (GetPortID(name))
        return FAXERR_PORT_IN_USE;
    const PortMapping mapping = MapPortName(name);
    const auto backend = BackendFor(mapping);
    return backend ? backend->FaxModemTest({ name, mapping.device }, info) : FAXERR_MODEM_TEST_FAILED;
}

TCCommPure* ConnectPortExt(const char* name, const char* modelSection, const char* modelFile)
{
    if (!name || !*name)
        return nullptr;
    LineOptions options;
    options.modelSection = modelSection ? modelSection : "";
    options.modelFile = modelFile ? modelFile : "";
    // The prefix test ignores case, so "com3" is a modem port. Any other name is tried as a
    // Brooktrout channel, with the model file passed as its configuration.
    if (Upper(name).rfind("COM", 0) != 0) {
        auto line = OpenBrooktroutLine(name, modelFile);
        return line ? PortRegistry::Add(name, BOARD_BROOKTROUT, std::move(line), options) : nullptr;
    }
    // Avoids opening a device that is already in use. Add tests the name again under the lock,
    // because another thread may register it while this one is still opening the line.
    if (GetPortID(name))
        return nullptr;
    const PortMapping mapping = MapPortName(name);
    std::unique_ptr<FaxLine> line;
    if (const auto backend = BackendFor(mapping)) {
        // The back end's error code is not passed on; the caller sees only null.
        int error = 0;
        line = backend->Open({ name, mapping.device }, &error);
    }
    return line ? PortRegistry::Add(name, BOARD_COM, std::move(line), options) : nullptr;
}

// Accepts types 2 to 6. Type 1, Brooktrout, is refused here because those channels are opened
// through ConnectPortExt.
TCCommPure* ConnectChannel(const char* name, const char* config, int type)
{
    if (!name || !*name || type < BOARD_GAMMALINK || type > BOARD_NMS)
        return nullptr;
    auto line = OpenChannelLine(name, config, type);
    return line ? PortRegistry::Add(name, static_cast<TEBoardType>(type), std::move(line), {}) : nullptr;
}

int CalyxClosePort(TCCommPure* port)
{
    auto core = FindPort(port);
    if (!core)
        return FAXERR_BAD_PORT;
    const int result = core->Close();
    // Only a successful close gives the name back; otherwise GetPortID keeps reporting the port as
    // open.
    if (result == FAXERR_NONE)
        PortRegistry::Forget(core->name());
    return result;
}

TEBoardType ComBoard(TCCommPure* port)
{
    auto core = FindPort(port);
    return core ? core->board() : BOARD_COM;
}

int IsPortOpen(TCCommPure* port)
{
    auto core = FindPort(port);
    return core && core->IsOpen() ? 1 : 0;
}

int GetPortStatus(TCCommPure* port, TSPortStatus* status)
{
    auto core = FindPort(port);
    if (!core)
        return FAXERR_BAD_PORT;
    if (!status)
        return FAXERR_BAD_ARGUMENT;
    return core->Status(status);
}

// An unknown port gives a negative code, so callers must test for > 0 rather than for nonzero.
int IsFaxPortEnabled(TCCommPure* port)
{
    auto core = FindPort(port);
    return core ? core->IsEnabled() : FAXERR_BAD_PORT;
}

int EnableFaxPort(TCCommPure* port, int enable)
{
    auto core = FindPort(port);
    return core ? core->Enable(enable != 0) : FAXERR_BAD_PORT;
}

namespace {
// Common path of the port setters. The changes capture the setters' arguments by reference, so
// Configure must apply them before it returns and must not store them.
template <typename Change> int ConfigurePort(TCCommPure* port, Change change)
{
    auto core = FindPort(port);
    return core ? core->Configure(change) : FAXERR_BAD_PORT;
}
} // namespace

int CalyxEnablePortLog(TCCommPure* port, int enable)
{
    return ConfigurePort(port, [&](LineOptions& o) { o.portLog = enable != 0; });
}

int SetModemCommands(TCCommPure* port, const char* reset, const char*, const char*, const char*)
{
    return ConfigurePort(port, [&](LineOptions& o) { o.resetString = reset ? reset : ""; });
}

int SetSpeaker(TCCommPure* port, int mode, int volume)
{
    // When the values are out of range, a bad port still takes precedence in the error code. The
    // other setters with range checks follow the same order.
    if (mode < 0 || mode > 2 || volume < 0 || volume > 2)
        return FaxLineValid(port) ? FAXERR_BAD_ARGUMENT : FAXERR_BAD_PORT;
    return ConfigurePort(port, [&](LineOptions& o) {
        o.speakerMode = mode;
        o.speakerVolume = volume;
    });
}

int SetDialMode(TCCommPure* port, int pulse)
{
    return ConfigurePort(port, [&](LineOptions& o) { o.pulseDial = pulse != 0; });
}

int CalyxSetPortOption(TCCommPure* port, int)
{
    // The empty change makes the option itself have no effect, while the result still tells
    // whether the port accepts settings.
    return ConfigurePort(port, [](LineOptions&) {});
}

int SetStationID(TCCommPure* port, const char* id)
{
    // Keeps the first 20 characters, so an id of 25 loses its last 5; null clears the id.
    return ConfigurePort(port, [&](LineOptions& o) { o.stationId = id ? std::string(id).substr(0, 20) : ""; });
}

int SetPortCapabilities(TCCommPure* port, int capability, int value)
{
    switch (capability) {
    case CAP_MAX_SPEED:
        if (value < 1 || value > 14)
            return FaxLineValid(port) ? FAXERR_BAD_ARGUMENT : FAXERR_BAD_PORT;
        return ConfigurePort(port, [&](LineOptions& o) { o.maxSpeedCode = value; });
    case CAP_ECM:
        if (value < 1 || value > 2)
            return FaxLineValid(port) ? FAXERR_BAD_ARGUMENT : FAXERR_BAD_PORT;
        return ConfigurePort(port, [&](LineOptions& o) { o.ecm = value == 2; });
    // Other capabilities, CAP_FINE_RESOLUTION among them, are accepted without changing anything.
    default:
        return ConfigurePort(port, [](LineOptions&) {});
    }
}

int SetHeader(TCCommPure* port, const char*)
{
    return BoardOnlyCall(port, BOARD_BROOKTROUT);
}
int SetHeaderType(TCCommPure* port, int)
{
    return BoardOnlyCall(port, BOARD_BROOKTROUT);
}
int G_SetHeader(TCCommPure* port, int)
{
    return BoardOnlyCall(port, BOARD_GAMMALINK);
}
int D_HeaderMode(TCCommPure* port, int)
{
    return BoardOnlyCall(port, BOARD_DIALOGIC);
}

// The result mixes two ranges: a negative value is an error code, anything else the status
// reported by the line, for example 6 for busy.
int G_GetLastStatus(TCCommPure* port)
{
    auto core = FindPort(port);
    if (!core)
        return FAXERR_BAD_PORT;
    TSSessionParameters session;
    core->Session(&session);
    return session.lineStatus;
}

int SetCommandTimeout(TCCommPure* port, int command, int milliseconds)
{
    if (command != kCommandTimeoutDial || milliseconds <= 0)
        return FaxLineValid(port) ? FAXERR_BAD_ARGUMENT : FAXERR_BAD_PORT;
    return ConfigurePort(port, [&](LineOptions& o) { o.dialTimeoutMs = milliseconds; });
}

// ---- faxes ----

TCFaxNormal* CreateSendFax(char kind, const TSFaxParam* param)
{
    // Zero pages is valid and makes a call that only dials; a negative count or an unknown kind
    // gives null.
    if (!param || (kind != 'N' && kind != 'C') || param->totalPages < 0)
        return nullptr;
    return FaxRegistry::Add(kind == 'C', *param);
}

int SetFaxHeader(TCFaxNormal* fax, const TSHeaderContext* header)
{
    auto object = FindFax(fax);
    if (!object)
        return FAXERR_BAD_FAX_OBJECT;
    if (!header)
        return FAXERR_BAD_ARGUMENT;
    return object->job().SetHeader(*header);
}

int SetFaxImagePage(TCFaxNormal* fax, int page, int imageType, const char* path, int pageInFile)
{
    auto object = FindFax(fax);
    if (!object)
        return FAXERR_BAD_FAX_OBJECT;
    SendPage content;
    // The page is loaded before the job is locked, so slow file access does not block other calls
    // on the fax. A load error is therefore reported ahead of a bad page number.
    const int loaded = LoadFaxPage(imageType, path, pageInFile, &content);
    if (loaded != FAXERR_NONE)
        return loaded;
    return object->job().SetPage(page, std::move(content));
}

int CalyxSendFax(TCCommPure* port, TCFaxNormal* fax, int)
{
    auto core = FindPort(port);
    if (!core)
        return FAXERR_BAD_PORT;
    auto object = FindFax(fax);
    if (!object)
        return FAXERR_BAD_FAX_OBJECT;
    // Claiming before the send keeps two threads from sending one fax on two ports: the second
    // gets FAXERR_BAD_FAX_OBJECT. If the port refuses the fax, the claim is undone so that it can
    // be changed or sent again.
    if (const int claimed = object->job().Claim(); claimed != FAXERR_NONE)
        return claimed;
    const int result = core->Send(object);
    if (result != FAXERR_NONE)
        object->job().Unclaim();
    return result;
}

int CalyxAbortFax(TCCommPure* port)
{
    auto core = FindPort(port);
    return core ? core->Abort() : FAXERR_BAD_PORT;
}

int ClearFaxObj(TCFaxNormal* fax)
{
    Driver& d = TheDriver();
    // Declared outside the locked block so that the fax, with all its page data, is destroyed
    // after the driver's lock is released.
    std::shared_ptr<TCFaxNormal> last;
    {
        std::lock_guard lock(d.mutex);
        auto it = d.faxes.find(fax);
        if (it == d.faxes.end())
            return FAXERR_BAD_FAX_OBJECT;
        last = std::move(it->second);
        d.faxes.erase(it);
    }
    return FAXERR_NONE; // freed here unless a call or a waiting event still holds it
}

int CalyxGetSessionParameters(TCCommPure* port, TSSessionParameters* session)
{
    auto core = FindPort(port);
    if (!core)
        return FAXERR_BAD_PORT;
    if (!session)
        return FAXERR_BAD_ARGUMENT;
    return core->Session(session);
}
