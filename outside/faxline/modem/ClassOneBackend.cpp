/*
 * Sends faxes and runs port tests through a modem on a serial device. Open() yields a
 * ClassOneLine, whose SetUp() configures the modem and records its modulations for Send(). Send()
 * turns the pages into a temporary TIFF, hands its path and a set of callbacks to ClassOneCall,
 * which dials and drives the fax engine, and maps the outcome to a CallResult. DetectDialTone()
 * and FaxModemTest() open the device for themselves and talk to it through an AtChannel of their
 * own.
 */
#include "outside/faxline/modem/ClassOneBackend.h"

#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "outside/faxline/HeaderBand.h"
#include "outside/faxline/PageLoader.h"
#include "outside/faxline/modem/AtChannel.h"
#include "outside/faxline/modem/ClassOneCall.h"
#include "outside/faxline/modem/ModelFiles.h"
#include "outside/faxline/modem/ModemLog.h"
#include "outside/faxline/modem/PageTiff.h"
#include "outside/faxline/modem/SerialLine.h"
#include "outside/imaging/FaxPage.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/platform/IniFile.h"

extern "C" {
#include <spandsp.h>
}

using namespace std::chrono_literals;

namespace {

constexpr auto kReplyLimit = 2000ms;
constexpr auto kDialToneLimit = 10000ms;

std::unique_ptr<SerialLine> OpenDevice(const PortTarget& target, int* error)
{
    SerialLine::OpenError why {};
    auto line = SerialLine::Open(target.device, &why);
    if (!line && error)
        *error = why == SerialLine::OpenError::Busy ? FAXERR_PORT_IN_USE : FAXERR_BAD_PORT;
    return line;
}

void CopyText(char* to, size_t size, const std::string& text)
{
    std::snprintf(to, size, "%s", text.c_str());
}

// Speeds by the capability's code: 1-2 V.27 ter, 3-4 up to V.29, 5 and above V.17 as well
// (the engine has no V.34, so 14400 bit/s is the most).
int SupportedModems(int speedCode)
{
    int modems = T30_SUPPORT_V27TER;
    if (speedCode >= 3)
        modems |= T30_SUPPORT_V29;
    if (speedCode >= 5)
        modems |= T30_SUPPORT_V17;
    return modems;
}

// A page as the far end will print it: the header band drawn in. The engine takes only fax
// pages and finds out only well into the call, so every page is brought to its fax form first
// (pages loaded for a fax are in it already); a colour page (this modem sends bilevel only)
// goes through the same conversion to a fine page.
QImage FaxPage(const SendDocument& document, size_t index, std::time_t now)
{
    const SendPage& source = document.pages[index];
    if (document.colour) {
        const imaging::PageImage colour = imaging::DecodeJpeg(
            reinterpret_cast<const std::uint8_t*>(source.jpeg.constData()), size_t(source.jpeg.size()));
        return ToFaxImage(imaging::ToFaxPage(colour, imaging::FaxForm::Fine));
    }
    QImage page = FittedFaxImage(source.bilevel);
    if (document.header)
        DrawHeaderBand(page, *document.header,
            { document.displayNumber(), static_cast<int>(index) + 1, static_cast<int>(document.pages.size()), now });
    return page;
}

class ClassOneLine : public FaxLine {
public:
    ClassOneLine(std::unique_ptr<SerialLine> line, std::string device)
        : m_line(std::move(line))
        , m_at(*m_line)
        , m_device(std::move(device))
    {
    }

    // Answers TS_SENT when the modem is ready. The order counts: the reset string goes before the
    // model's setup string, since a reset could undo it, and the capability queries come last, so
    // they see the modem as configured.
    int SetUp(const LineOptions& options) override
    {
        if (m_at.command("ATE0", kReplyLimit).result != AtChannel::Result::Ok)
            return TS_NO_MODEM;
        if (!options.resetString.empty() && !runCommands(options.resetString))
            return TS_NO_MODEM;
        m_at.command("ATE0", kReplyLimit); // a reset string may have turned the echo back on
        const std::string modelFile = ModelFilePath(options.modelFile, LineModelFolders());
        if (!options.modelSection.empty() && !modelFile.empty()) {
            const std::string setup = ini::ReadString(modelFile, options.modelSection, "Setup String", "");
            if (!setup.empty() && !runCommands(setup))
                return TS_INCOMPATIBLE_MODEM;
        }
        const auto classes = m_at.command("AT+FCLASS=?", kReplyLimit);
        if (classes.result != AtChannel::Result::Ok)
            return TS_NO_MODEM;
        if (!HasClassOne(classes.info))
            return TS_INCOMPATIBLE_MODEM;
        // The image modulations the modem has: an older modem without V.17 would refuse
        // the first training at 14400 bit/s.
        const auto modulations = m_at.command("AT+FCLASS=1", kReplyLimit).result == AtChannel::Result::Ok
            ? m_at.command("AT+FTM=?", kReplyLimit)
            : AtChannel::Reply {};
        // If either command failed or the answer was empty, m_modemModems keeps its default of all
        // three modulations. Only the first line of the answer is read.
        if (modulations.result == AtChannel::Result::Ok && !modulations.info.empty())
            m_modemModems = ModemsOf(modulations.info.front());
        return TS_SENT;
    }

    // Blocks until the call is over. The pages are converted before dialling, so a page that fails
    // costs no call.
    CallResult Send(const SendDocument& document, const LineOptions& options, CallControl& control) override
    {
        CallResult result;
        const std::string tiff = pagesFile(document);
        if (document.colour)
            qCWarning(lcModem) << m_device.c_str()
                               << ": colour fax sent as fine black and white (the modem has no colour mode)";
        // An empty path is an error only if there are pages: a document with none is a call that
        // just dials, and ClassOneCall hangs up as soon as a fax machine answers.
        if (!document.pages.empty() && tiff.empty()) {
            result.terminationStatus = result.lineStatus = 23; // Image conversion error
            return result;
        }
        ClassOneCall::Setup setup;
        setup.dialString = ModemDialString(document.param.dialNumber);
        setup.pulseDial = options.pulseDial;
        setup.dialTimeout = std::chrono::milliseconds(options.dialTimeoutMs > 0 ? options.dialTimeoutMs : 90000);
        setup.tiffPath = tiff;
        setup.totalPages = static_cast<int>(document.pages.size());
        setup.stationId = options.stationId;
        // Both sides must allow a modulation: speed code 5 permits all three, but a modem that
        // listed only 24, 48, 72 and 96 leaves V.27 ter and V.29.
        setup.supportedModems = SupportedModems(options.maxSpeedCode) & m_modemModems;
        setup.ecm = options.ecm;
        setup.aborted = [&control] { return control.AbortRequested(); };
        setup.faxAnswered = [&control] { control.FaxSessionStarted(); };
        // The engine's count starts at one and PageSent() gets an index from zero: after the first
        // page, page is 1 and PageSent(0) is called.
        setup.pageSent = [&control](int page) { control.PageSent(page - 1); };
        // The speaker as the port was last set (the program sets it after the open).
        m_at.command("ATM" + std::to_string(options.speakerMode), kReplyLimit);
        m_at.command("ATL" + std::to_string(options.speakerVolume), kReplyLimit);
        control.Dialing();
        ClassOneCall call(m_at, setup);
        const ClassOneCall::Outcome outcome = call.run();
        // The engine reads the file during run(), so it can go only now, and it goes whatever the
        // outcome.
        if (!tiff.empty())
            ::unlink(tiff.c_str());
        // A nonzero dialStatus means the call never reached the fax session, and it becomes the
        // line status; with 0 the session's own status is used. An abort request overrides the
        // termination status only.
        result.lineStatus = outcome.dialStatus == 0 ? outcome.status : outcome.dialStatus;
        result.terminationStatus = control.AbortRequested() ? TS_USER_ABORT : outcome.status;
        result.pagesSent = outcome.pagesSent;
        return result;
    }

    std::string DeviceText() const override
    {
        const size_t slash = m_device.rfind('/');
        return slash == std::string::npos ? m_device : m_device.substr(slash + 1);
    }

private:
    // Compares whole entries, since a search for the digit alone would also accept "2.1".
    // "0,1,2.0" splits into "0", "1" and "2.0" and matches at the second.
    static bool HasClassOne(const std::vector<std::string>& info)
    {
        for (const std::string& line : info) {
            size_t start = 0;
            while (start <= line.size()) {
                const size_t comma = line.find(',', start);
                const std::string token
                    = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (token == "1" || token == "1.0")
                    return true;
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        }
        return false;
    }

    // Model strings may hold several commands separated by blanks ("ATZ AT&F").
    bool runCommands(const std::string& text)
    {
        // Each command must be answered OK within 3 seconds before the next is sent; the first
        // failure ends the run. In "ATZ AT&F" the blank at 3 ends the first command and the second
        // starts at 4. Doubled blanks give an empty command, which is skipped.
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find(' ', start);
            const std::string cmd = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!cmd.empty() && m_at.command(cmd, 3000ms).result != AtChannel::Result::Ok)
                return false;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return true;
    }

    // The pages as a private TIFF the engine reads; empty when there are none or on failure.
    std::string pagesFile(const SendDocument& document) const
    {
        if (document.pages.empty())
            return {};
        std::vector<QImage> pages;
        const std::time_t now = std::time(nullptr);
        for (size_t i = 0; i < document.pages.size(); ++i) {
            pages.push_back(FaxPage(document, i, now));
            if (pages.back().isNull()) // a colour page that cannot be decoded
                return {};
        }
        std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string path = dir + "/sendwell-fax-XXXXXX";
        // mkstemp creates the file and writes the final name into path itself. The descriptor is
        // not needed further, as WriteFaxTiff() takes the path. Send() removes the file after the
        // call.
        const int fd = ::mkstemp(path.data());
        if (fd < 0)
            return {};
        ::close(fd);
        if (!WriteFaxTiff(path, pages)) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }

    // "24,48,72,73,74,96,97,98,121,122,145,146" as the engine's modem set.
    static int ModemsOf(const std::string& list)
    {
        // Only some codes decide: "24,48,72,73,96" gives V.27 ter and V.29. The 73 is a V.17 code,
        // but V.17 is counted only with 145 or 146, its codes for 14400 bit/s.
        int modems = 0;
        for (const QString& code : QString::fromStdString(list).split(',')) {
            const int value = code.trimmed().toInt();
            if (value == 24 || value == 48)
                modems |= T30_SUPPORT_V27TER;
            else if (value == 72 || value == 96)
                modems |= T30_SUPPORT_V29;
            else if (value == 145 || value == 146)
                modems |= T30_SUPPORT_V17;
        }
        // With no known code in the list the modem is taken to have all three, so an odd answer
        // does not rule out every modulation.
        return modems != 0 ? modems : T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17;
    }

    // m_at holds a reference to *m_line, so m_line must stay declared before it: members are built
    // in this order and destroyed in reverse.
    std::unique_ptr<SerialLine> m_line;
    AtChannel m_at;
    int m_modemModems = T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17;
    std::string m_device;
};

} // namespace

std::string ModemDialString(const std::string& number)
{
    // For example "(030) 12-34##" becomes "0301234#". In "###" the first two make one "#" and the
    // third stands alone, giving "##". Letters and ";" are dropped as well, so they cannot change
    // the ATD command.
    std::string out;
    for (size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '#' && i + 1 < number.size() && number[i + 1] == '#')
            ++i;
        if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',')
            out.push_back(c);
    }
    return out;
}

int ClassOneBackend::DetectDialTone(const PortTarget& target)
{
    auto line = OpenDevice(target, nullptr);
    if (!line)
        return -1;
    AtChannel at(*line);
    if (at.command("ATE0", kReplyLimit).result != AtChannel::Result::Ok)
        return -1;
    // ATX4 has the modem report a missing dial tone. The semicolon in the next command returns it
    // to command mode after dialling no digits, so OK there means the tone was found.
    at.command("ATX4", kReplyLimit);
    const auto reply = at.command("ATDT;", kDialToneLimit);
    // Hangs up before the reply is judged, so the line is released whatever the answer was.
    at.command("ATH0", kReplyLimit);
    switch (reply.result) {
    case AtChannel::Result::Ok:
        return 1;
    case AtChannel::Result::NoDialTone:
    case AtChannel::Result::NoCarrier:
    case AtChannel::Result::Busy:
        return 0;
    default:
        return -1;
    }
}

// Passes when a modem answers and knows the class query, without demanding class 1. info may be
// null; a maker or model query that brings no line leaves that text empty and does not fail the
// test.
int ClassOneBackend::FaxModemTest(const PortTarget& target, PortTestInfo* info)
{
    auto line = OpenDevice(target, nullptr);
    if (!line)
        return FAXERR_MODEM_TEST_FAILED;
    AtChannel at(*line);
    if (at.command("ATE0", kReplyLimit).result != AtChannel::Result::Ok)
        return FAXERR_MODEM_TEST_FAILED;
    const auto classes = at.command("AT+FCLASS=?", kReplyLimit);
    if (classes.result != AtChannel::Result::Ok)
        return FAXERR_MODEM_TEST_FAILED;
    if (info) {
        CopyText(info->classList, sizeof info->classList, classes.info.empty() ? "" : classes.info.front());
        const auto maker = at.command("AT+GMI", kReplyLimit);
        CopyText(info->manufacturer, sizeof info->manufacturer, maker.info.empty() ? "" : maker.info.front());
        const auto model = at.command("AT+GMM", kReplyLimit);
        CopyText(info->model, sizeof info->model, model.info.empty() ? "" : model.info.front());
    }
    return 0;
}

// Only opens the device; the modem is first spoken to in SetUp().
std::unique_ptr<FaxLine> ClassOneBackend::Open(const PortTarget& target, int* error)
{
    auto line = OpenDevice(target, error);
    if (!line)
        return nullptr;
    return std::make_unique<ClassOneLine>(std::move(line), target.device);
}
