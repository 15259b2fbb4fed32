#include "shell/ui/EmailLink.h"

#include <algorithm>
#include <filesystem>

#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/email/EmailIntake.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"

void StartEmailLink(CMainFrame* frame)
{
    if (ReadIniInt("Broadcast", "Enable Email Broadcast", 0) == 0)
        return;
    const Pop3Account account = ConfiguredPop3Account();
    if (account.user.empty() || account.password.empty() || account.server.empty()) {
        MessageBox::Show(frame, QStringLiteral("At least one e-mail parameter is missing from config file!"));
        return;
    }
    // Set up once; later calls (the Fax Configuration sheet's OK) restart it at the new interval.
    if (frame->RestartEmailTimer())
        return;
    const std::string folder = g_szDataFolder + "/EMAIL";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto* intake = new EmailIntake(frame); // the frame's end waits for a running poll
    frame->SetEmailPoll([intake, folder] {
        // The account is read at every poll, so a changed configuration counts at once.
        const EmailIntakeSettings settings { ConfiguredPop3Account(), folder, Pop3Limits {} };
        if (!intake->Poll(settings, [] { g_bEmailBusy = false; }))
            g_bEmailBusy = false;
    });
    // A zero interval would poll without pause.
    frame->StartEmailTimer(std::max(1, ReadIniInt("Broadcast", "Check Interval", 5)));
}
