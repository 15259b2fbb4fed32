/*
 * Plays a fax line without a device and takes the result of each call from rules in the ini file.
 * SimLine::Send reads the rules, Call waits out the dial and page times through the CallControl
 * and picks the outcome, and Receive writes a completely sent fax to the outbox as the far end
 * would have printed it. SimBackend opens such lines and answers the modem and dial tone tests
 * from the same rules.
 */
#include "outside/faxline/SimLine.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <pthread.h>
#include <sched.h>

#include "outside/faxline/HeaderBand.h"
#include "outside/faxline/LineSettings.h"
#include "outside/faxline/LogLines.h"
#include "outside/faxline/Outbox.h"
#include "outside/platform/IniFile.h"
#include "outside/platform/MatchPattern.h"

namespace {

constexpr const char* kSection = "Simulator";

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // For " ab " the first kept index is 1 and the last is 2, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One entry of a list separated by the given characters.
std::vector<std::string> Split(const std::string& text, const char* separators)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty entries are dropped, so "COM1, COM2" split at commas and blanks gives two names
    // although two separators stand together. A start equal to the size gives an empty last part,
    // which is dropped as well.
    while (start <= text.size()) {
        const size_t end = text.find_first_of(separators, start);
        std::string part = Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool SameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// One reading of the simulator's settings. With nothing configured no port or number is special,
// dialling takes 2 seconds and a page 5.
struct SimRules {
    std::string busy, noAnswer, voice, noFax, pageError;
    std::vector<std::string> noDialtonePorts, noModemPorts;
    int dialMs = 0;
    int pageMs = 0;
    std::string outbox;
    std::string dataFolder;

    static SimRules Read()
    {
        SimRules r;
        const FaxLineSettings settings = GetFaxLineSettings();
        r.dataFolder = settings.dataFolder;
        ini::Snapshot file(settings.iniFile);
        r.busy = file.readString(kSection, "Busy", "");
        r.noAnswer = file.readString(kSection, "NoAnswer", "");
        r.voice = file.readString(kSection, "Voice", "");
        r.noFax = file.readString(kSection, "NoFax", "");
        r.pageError = file.readString(kSection, "PageError", "");
        r.noDialtonePorts = Split(file.readString(kSection, "NoDialtonePorts", ""), ",; ");
        r.noModemPorts = Split(file.readString(kSection, "NoModemPorts", ""), ",; ");
        // Seconds, 0 allowed; negative values count as 0 and a day is the most.
        r.dialMs = std::clamp(file.readInt(kSection, "DialSeconds", 2), 0, 86400) * 1000;
        // The upper limit also keeps the product within an int: 86400 * 1000 is 86400000.
        r.pageMs = std::clamp(file.readInt(kSection, "SecondsPerPage", 5), 0, 86400) * 1000;
        r.outbox = file.readString(kSection, "Outbox", "");
        if (r.outbox.empty())
            r.outbox = settings.dataFolder + "/SimulatedFaxes";
        return r;
    }

    static bool Listed(const std::vector<std::string>& names, const std::string& name)
    {
        for (const auto& n : names)
            if (SameName(n, name))
                return true;
        return false;
    }

    // A rule holds one or more number patterns separated by ";" or blanks.
    static bool Matches(const std::string& rule, const std::string& digits)
    {
        // An empty rule splits into no patterns and so matches no number, which is how an unset
        // rule stays off.
        for (const auto& pattern : Split(rule, "; \t"))
            if (MatchPattern(digits.c_str(), pattern.c_str()))
                return true;
        return false;
    }
};

void AppendPortLog(const SimRules& rules, const std::string& port, const std::string& number, int status)
{
    if (rules.dataFolder.empty())
        return;
    const std::string folder = rules.dataFolder + "/PortLogs";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string stamp = LocalTimeText(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
    char line[160];
    // snprintf returns the length the full text would have had, or a negative number on an error.
    // The clamp below keeps the view inside the buffer, at most 159 characters, and drops the
    // terminator.
    const int n = std::snprintf(line, sizeof line, "%s DIAL %.63s -> %d\n", stamp.c_str(), number.c_str(), status);
    // A lost trace line is no reason to fail the call.
    AppendToFile(folder + "/" + port + ".log", std::string_view(line, size_t(std::clamp<int>(n, 0, sizeof line - 1))));
}

class SimLine : public FaxLine {
public:
    explicit SimLine(std::string name)
        : m_name(std::move(name))
    {
    }

    int SetUp(const LineOptions&) override
    {
        // TS_SENT stands for success here too: PortCore::Run treats any other value as a failed
        // set-up.
        return SimRules::Listed(SimRules::Read().noModemPorts, m_name) ? TS_NO_MODEM : TS_SENT;
    }

    std::string DeviceText() const override { return "simulated"; }

    CallResult Send(const SendDocument& document, const LineOptions& options, CallControl& control) override
    {
        // The simulated far end does its work at once on the port's thread; it must not push the
        // thread that starts the faxes off its processor at every start (no wake-up preemption).
        static thread_local const bool batch = [] {
            // SCHED_BATCH requires a priority of 0, which the empty braces give. The initialiser
            // runs once per port thread, and a refusal changes nothing but the timing.
            const sched_param none {};
            return pthread_setschedparam(pthread_self(), SCHED_BATCH, &none) == 0;
        }();
        (void)batch;
        // Read once per call, so an edit of the ini file cannot change the rules halfway through.
        const SimRules rules = SimRules::Read();
        CallResult result = Call(document, rules, options, control);
        if (options.portLog)
            AppendPortLog(rules, m_name, document.displayNumber(), result.terminationStatus);
        return result;
    }

private:
    CallResult Call(
        const SendDocument& document, const SimRules& rules, const LineOptions& options, CallControl& control)
    {
        const auto ms = [](int value) { return std::chrono::milliseconds(value); };
        // Decided before Dialing() is reported, so the port posts neither a dial nor a hang-up
        // event for it.
        if (SimRules::Listed(rules.noDialtonePorts, m_name))
            return { TS_NO_DIALTONE, TS_NO_DIALTONE, 0 };
        control.Dialing();
        // A line that takes longer to answer than the port's dial time-out is given up.
        const bool timesOut = rules.dialMs > options.dialTimeoutMs;
        // With a dial time of 60000 ms and a time-out of 45000 the wait is 45000 and the call ends
        // as not answered; equal times still count as answered. An abort during the wait comes
        // before either result.
        if (!control.WaitUnlessAborted(ms(timesOut ? options.dialTimeoutMs : rules.dialMs)))
            return { TS_USER_ABORT, TS_USER_ABORT, 0 };
        if (timesOut)
            return { TS_NO_ANSWER, TS_NO_ANSWER, 0 };
        const std::string digits = DialledDigits(document.param.dialNumber);
        // The first matching rule wins, so a number listed as both busy and voice is busy.
        const std::pair<const std::string*, int> outcomes[] = {
            { &rules.busy, TS_BUSY },
            { &rules.noAnswer, TS_NO_ANSWER },
            { &rules.voice, TS_HUMAN_ANSWER },
            { &rules.noFax, TS_DIS_NOT_RECEIVED },
        };
        for (const auto& [rule, status] : outcomes)
            if (SimRules::Matches(*rule, digits))
                return { status, status, 0 };
        control.FaxSessionStarted();
        const int pages = static_cast<int>(document.pages.size());
        // A dial-only fax ends here as a success; RunCall then waits for the program to abort it.
        if (pages == 0)
            return { TS_SENT, TS_SENT, 0 };
        const bool pageError = SimRules::Matches(rules.pageError, digits);
        for (int i = 0; i < pages; ++i) {
            // The page count is the number of pages finished before the abort: stopping during the
            // third page reports 2. The line status stays TS_SENT, since the line itself did not
            // fail.
            if (!control.WaitUnlessAborted(ms(rules.pageMs)))
                return { TS_USER_ABORT, TS_SENT, i };
            // The rule is the same for each page, so such a call fails after the time of its first
            // page, with 0 pages sent.
            if (pageError)
                return { TS_PAGE_TRANSMISSION_ERROR, TS_PAGE_TRANSMISSION_ERROR, i };
            control.PageSent(i);
        }
        // Reached only when all pages went through, so an aborted or failed fax leaves nothing in
        // the outbox.
        Receive(document, rules);
        return { TS_SENT, TS_SENT, pages };
    }

    // What the remote machine prints: the pages with the header band drawn in.
    void Receive(const SendDocument& document, const SimRules& rules)
    {
        const int pages = static_cast<int>(document.pages.size());
        std::string written;
        if (document.colour) {
            // Colour pages are passed on as the JPEG data they came in, without a header band.
            std::vector<QByteArray> jpegs;
            for (const auto& page : document.pages)
                jpegs.push_back(page.jpeg);
            written = WriteReceivedColour(rules.outbox, jpegs);
        } else {
            std::vector<QImage> images;
            // Taken once, so that the headers of all pages show the same time.
            const std::time_t now = std::time(nullptr);
            for (int i = 0; i < pages; ++i) {
                // A deep copy, because the band is drawn into the image and the document must stay
                // unchanged.
                QImage page = document.pages[i].bilevel.copy();
                if (document.header)
                    DrawHeaderBand(page, *document.header, { document.displayNumber(), i + 1, pages, now });
                images.push_back(std::move(page));
            }
            written = WriteReceivedBilevel(rules.outbox, images);
        }
        // An empty result gets no log entry, but the call still counts as sent.
        if (!written.empty())
            AppendReceivedLog(rules.outbox, m_name, document.displayNumber(), pages, TS_SENT);
    }

    const std::string m_name;
};

} // namespace

// Reduces a dial string to what the number rules are matched against: digits, * and #, with a
// doubled # taken as one. "9,555-12##3" becomes "955512#3", and a null pointer gives an empty
// string.
std::string DialledDigits(const char* dialString)
{
    std::string out;
    const std::string text = dialString ? dialString : "";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*')
            out += c;
        else if (c == '#') {
            out += '#';
            if (i + 1 < text.size() && text[i + 1] == '#')
                ++i;
        }
    }
    return out;
}

int SimBackend::DetectDialTone(const PortTarget& target)
{
    const SimRules rules = SimRules::Read();
    // A missing modem goes before a missing dial tone when the port is in both lists: -1 is no
    // modem, 0 no tone and 1 a tone.
    if (SimRules::Listed(rules.noModemPorts, target.name))
        return -1;
    return SimRules::Listed(rules.noDialtonePorts, target.name) ? 0 : 1;
}

int SimBackend::FaxModemTest(const PortTarget& target, PortTestInfo* info)
{
    // On this failure info is left untouched.
    if (SimRules::Listed(SimRules::Read().noModemPorts, target.name))
        return FAXERR_MODEM_TEST_FAILED;
    std::snprintf(info->classList, sizeof info->classList, "%s", "0,1,1.0,2.0");
    std::snprintf(info->manufacturer, sizeof info->manufacturer, "%s", "Simulated");
    std::snprintf(info->model, sizeof info->model, "%s", "Fax line");
    return 0;
}

std::unique_ptr<FaxLine> SimBackend::Open(const PortTarget& target, int* error)
{
    *error = FAXERR_NONE;
    // Opening succeeds even for a port listed as having no modem; that shows up later, when the
    // worker runs SetUp.
    return std::make_unique<SimLine>(target.name);
}

std::string SendDocument::displayNumber() const
{
    // The number shown in logs and headers falls back to the dialled one when no display text was
    // given.
    return param.displayNumber[0] ? param.displayNumber : param.dialNumber;
}
