#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/CalyxEventQueue.h"
#include "tests/support/CommandOutput.h"

// A fresh settings file and outbox per test, the layer pointed at them, and a queue as the
// notify target; the driver is released at the end so no port outlives its test.
class FaxlineFixture {
public:
    // The lines of [Simulator] (the outbox is set already), then any other sections.
    explicit FaxlineFixture(const std::string& simulatorLines, const std::string& otherSections = "");
    ~FaxlineFixture();

    std::string folder; // this test's own folder
    std::string iniFile;
    std::string outbox;
    CalyxEventQueue events;

    struct Seen {
        int code;
        void* object;
    };
    std::vector<Seen> seen; // every event pumped so far, in order

    // Pumps until the END OF FAX SEND of that fax was handled (and the handler below ran).
    bool PumpUntilEnd(TCFaxNormal* fax, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Pumps until `count` events of that code were seen in all.
    bool PumpUntilCount(int code, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Pumps whatever arrives within the time.
    void PumpFor(std::chrono::milliseconds time);
    // Codes seen for events naming this object (port or fax).
    std::vector<int> CodesFor(const void* object) const;
    size_t CountOf(int code) const;

    // Called for each event while it is pumped (the object is still valid then).
    std::function<void(const CalyxEvent&)> onEvent;

private:
    void Handle(const CalyxEvent& event);
};

// Writes a bilevel multi-page TIFF (G4, 204x196 dpi) whose pages carry a black bar whose
// position depends on the page number.
void WriteTestPages(const std::string& path, int pages, int width = 1728, int height = 400);

// A one-page colour JPEG.
void WriteTestJpeg(const std::string& path, int width = 200, int height = 100);

// Number of "TIFF Directory" entries in tiffinfo's report.
int CountTiffPages(const std::string& tiffinfoReport);

// Runs work in a child process that has taken the user and group ids given (root opens every
// device: the child gives that up first); what work returns comes back, nothing when the
// child failed.
std::optional<std::string> RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& work);
