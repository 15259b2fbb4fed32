#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A class 1 fax modem for tests: SpanDSP's modem emulator on a pseudo-terminal, its line
// joined to a SpanDSP fax terminal that answers every call and stores the pages it receives.
// The audio runs paced against the clock, as a real line would.
class VirtualModem {
public:
    enum class Answer {
        Fax, // a fax machine answers and receives
        Busy, // the number is busy
        NoAnswer, // it rings and nobody answers
        NoDialTone, // the line is dead
        HangUpMidPage, // the far end hangs up during the second page
        Mute, // the device never says a word (no modem behind the port)
        Garbage, // every command gets line noise back
    };

    struct Received {
        int pages = 0;
        int xResolution = 0; // pixels per metre of the last page
        int yResolution = 0;
        int width = 0;
        bool errorCorrection = false; // the pages came in error correction mode
        int completion = -1; // the terminal's T.30 completion code; -1 while no call ended
        std::string remoteIdent;
    };

    // Pages arrive in receiveFile (a TIFF). The device path is valid once constructed.
    explicit VirtualModem(std::string receiveFile, Answer answer = Answer::Fax);
    ~VirtualModem();
    VirtualModem(const VirtualModem&) = delete;
    VirtualModem& operator=(const VirtualModem&) = delete;

    const std::string& devicePath() const { return m_devicePath; }
    void setAnswer(Answer answer) { m_answer = answer; }
    // How calls to this number are answered (others as setAnswer says).
    void setAnswerFor(const std::string& number, Answer answer);
    Received received() const;
    std::vector<std::string> dialled() const;
    // Every command line the driver sent, in order ("ATE0", "ATM2", ...).
    std::vector<std::string> commands() const;

    // Plays an older modem with V.27 ter and V.29 only (it refuses the V.17 speeds).
    void setWithoutV17(bool without) { m_withoutV17 = without; }

    // Pulls the plug: the device disappears for the driver (read and write fail).
    void unplug();

    // Called from the emulator's C callbacks.
    int onModemControl(int op, const char* num);
    void onAtOutput(const unsigned char* buf, size_t len);
    void onPhaseD();
    void onPhaseE(int completion);

private:
    void run();
    bool answerLocally(const std::string& command);
    void processBlock();
    void startCall();
    void endCall();

    std::string m_receiveFile;
    std::atomic<Answer> m_answer;
    std::string m_devicePath;
    int m_master = -1;
    int m_slave = -1;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_unplugged { false };
    std::atomic<bool> m_withoutV17 { false };
    std::thread m_thread;

    // Owned by the emulator thread.
    struct Engines;
    std::unique_ptr<Engines> m_engines;
    bool m_ctsOn = true;
    int m_pendingEvent = 0; // call event to deliver after the delay below
    int m_eventDelayBlocks = 0;
    bool m_callActive = false;
    int m_blocksSincePageOne = -1;
    Answer m_callAnswer = Answer::Fax; // how the call in progress is answered

    mutable std::mutex m_mutex; // guards what other threads read
    Received m_received;
    std::vector<std::string> m_dialled;
    std::vector<std::string> m_commands;
    std::map<std::string, Answer> m_answerFor;
};
