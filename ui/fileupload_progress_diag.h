#pragma once

#include <chrono>
#include <memory>

#include "platform/settings.h"
#include "service/ServiceClient.h"
#include "ui/dialog_base.h"
#include "ui/logic/request_run.h"
#include "ui/logic/transfer_rate.h"

// Runs one request of an upload on a worker thread while it shows a progress bar and the
// percentage in its caption, and under the bar the bytes sent, the speed and the time left. The
// kind in m_client selects the request: RK_TRANSFER and RK_MYFOLDER authenticate and then upload,
// RK_UPLOAD_LOG posts the upload log; any other kind starts nothing. The run ends with IDOK when
// the request succeeded and IDCANCEL otherwise (after its message), or at once with IDCANCEL when
// the user cancels.
//
// The caller fills m_client and runs the dialog, possibly several times with different kinds;
// results stay in m_client, the run's status and reports in m_run. Each run starts one worker
// that holds its own references to both, so a cancelled run's worker may finish after the dialog
// is gone. Start a new run only after the previous one ended on its own (not by Cancel).
//
// Once every value byte of an upload is out the worker holds for m_hold before each remaining
// step (as a rule twice), so that the bar stands at 100 for a moment before the run ends.
class CFileuploadProgressDiag : public ui::CDialogBase {
    Q_OBJECT
public:
    enum { TIMER_UPLOAD = 257, TIMER_UPLOAD_LOG = 258 };
    static constexpr int kTickMs = 500;

    // `settings` is what the account dialog reads and writes when the service rejects the
    // stored account.
    explicit CFileuploadProgressDiag(const plat::SettingsStore& settings,
                                     QWidget* parent = nullptr);

    static constexpr std::chrono::milliseconds kHold{1500};

    std::shared_ptr<CServiceClient> m_client = std::make_shared<CServiceClient>();
    std::shared_ptr<service_run::RunState> m_run = std::make_shared<service_run::RunState>();
    std::chrono::milliseconds m_hold = kHold;

    // The worker of kinds RK_TRANSFER and RK_MYFOLDER: authenticate, then upload unless the
    // authentication failed or the run was cancelled meanwhile, holding for `hold` at 100.
    // Returns 0.
    static int UploadThreadProc(CServiceClient& client, service_run::RunState& run,
                                std::chrono::milliseconds hold);
    // The worker of kind RK_UPLOAD_LOG. Returns 0.
    static int UploadLogThreadProc(CServiceClient& client, service_run::RunState& run);

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnOK() override {}  // Enter does not end the dialog
    // Enter does nothing here, not even on the focused Cancel: Enter in the transfer dialog's
    // edits starts the upload, and a second Enter must not stop it (Space still cancels).
    void OnEnterKey() override {}
    void OnCancel() override { OnBnClickedCancel(); }

private:
    void OnBnClickedCancel();
    void OnUploadTick();
    void OnUploadLogTick();
    void ShowProgress();
    // Bytes sent of the total, speed and time left, or that the answer is awaited.
    void ShowFigures();
    // The files have reached the service: Cancel is greyed and the text says the answer is awaited.
    void ShowDelivered();
    // Tells the user what the verdict says and ends the run.
    void EndWith(const uilogic::RunVerdict& verdict);

    const plat::SettingsStore& m_settings;
    uilogic::UploadMeter m_meter;
};
