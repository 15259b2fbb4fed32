#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

class CBroadcast;
class CMainFrame;

// The seed settings of a program started in a test: COM1-COM4 are simulated lines opened
// automatically around the clock, every event is logged, and the fax-width and resolution
// warnings are off so that small test pictures open quietly.
extern const std::string kProgramTestSeed;

// The all-users seed file the started program copies into its settings.
std::string ProgramSeedPath();

// Starts the program in this test process (once; later calls return the same window): its
// folders in the test's temporary home, file dialogs scripted, the Getting Started dialog
// closed with its box ticked. Fails the test when another dialog came up during start-up.
CMainFrame* StartProgram(const std::string& seed = kProgramTestSeed);

// A broadcast of one small page to the given numbers (recipients "Name0", "Name1", ...),
// queued and current as the setup dialog leaves it.
CBroadcast* StartBroadcast(const std::vector<std::string>& numbers, std::time_t start);

// Ends a started program the way the operator does, so that its worker threads end.
class ProgramEnvironment : public testing::Environment {
public:
    void TearDown() override;
};
inline testing::Environment* const g_programEnvironment = testing::AddGlobalTestEnvironment(new ProgramEnvironment);
