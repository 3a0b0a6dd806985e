#include "shell/desktop_shell.h"

#include "app/client_core.h"
#include "features/peer_features.h"
#include "features/profile_window.h"
#include "features/text_chat_window.h"
#include "session/firewall_warning.h"
#include "shell/config_dialog.h"
#include "shell/desktop_notices.h"
#include "shell/flag_base_url.h"
#include "shell/flag_fetcher.h"
#include "shell/log_window.h"
#include "shell/main_window.h"
#include "shell/tray_icon.h"
#include "shell/wrong_version_notice.h"

namespace corvane {
namespace {

// The flag server's downloader, made at the first flag asked for: by then the settings have
// named the server and the flag address.
class FlagServerSource : public FlagSource {
 public:
  explicit FlagServerSource(ClientCore& core) : core_(core) {}
  void FetchFlagImage(std::string_view country, Done done) override {
    if (!fetcher_) {
      fetcher_ = std::make_unique<FlagFetcher>(
          FlagBaseUrl(core_.Sys().FlagBaseUrl, core_.Server().Host()));
    }
    fetcher_->FetchFlagImage(country, std::move(done));
  }

 private:
  ClientCore& core_;
  std::unique_ptr<FlagFetcher> fetcher_;
};

}  // namespace

DesktopShell::DesktopShell(ClientCore& core, DesktopNotices& notices, bool tray_available,
                           FlagSource* flags)
    : core_(core), notices_(notices), flags_(flags) {
  if (flags_ == nullptr) {
    own_flags_ = std::make_unique<FlagServerSource>(core_);
    flags_ = own_flags_.get();
  }
  // The windows in their order: the main window, the configuration dialog, the firewall
  // warning, the wrong-version notice, the event log. All are made once and only shown and
  // hidden afterwards.
  main_ = std::make_unique<TF_Main>(core_);
  config_ = std::make_unique<TF_Config>(core_, *flags_, main_.get());
  main_->SetTrayAvailable(tray_available);
  firewall_ = std::make_unique<TF_Symmetric>(
      [this](bool dont_show_again) { core_.CloseFirewallMessage(dont_show_again); });
  // Closing the notice ends the program at once, without the orderly shutdown.
  wrong_version_ = std::make_unique<TF_WrongVersion>([this] { core_.Terminate(0); });
  log_ = std::make_unique<TLogWindow>(core_.Views().log,
                                      [this](bool visible) { core_.SetEventLogVisible(visible); });
  if (tray_available) tray_ = std::make_unique<TrayIcon>(*main_);

  QObject::connect(main_.get(), &TF_Main::configRequested, config_.get(),
                   [this] { config_->OpenConfigDialog(); });
  // Profile answers carry the photo box as it is, also before the dialog's Ok stores it.
  features_ = std::make_unique<PeerFeatures>(core_, [this] { return core_.Photo().Jpeg(); });
  features_->Chat().SetViewFactory(
      [this](PeerChatModel& model) { return MakeChatWindow(features_->Chat(), model); });
  features_->Profiles().SetViewFactory(
      [this](std::function<void()> closed) { return MakeProfileWindow(flags_, closed); });
  main_->SetPeerFeatures(features_.get());

  QObject::connect(main_.get(), &TF_Main::logRequested, log_.get(), [this] {
    log_->show();
    log_->raise();
  });
  notices_.SetParent(main_.get());
  notices_.SetWrongVersionHandler([this] { wrong_version_->ShowNotice(); });
  notices_.SetFirewallWarningHandler([this] {
    firewall_->show();
    firewall_->raise();
  });
  listener_ = core_.Views().changes.AddListener(
      [this](std::string_view what, std::string_view value) { OnViewChange(what, value); });
}

DesktopShell::~DesktopShell() {
  core_.Views().changes.RemoveListener(listener_);
  notices_.SetWrongVersionHandler({});
  notices_.SetFirewallWarningHandler({});
  notices_.SetParent(nullptr);
  main_->DetachDisplays();
  main_->SetPeerFeatures(nullptr);
  features_.reset();
}

void DesktopShell::CoreStarted() {
  main_->AttachDisplays();
}

void DesktopShell::Raise() {
  main_->showNormal();
  main_->raise();
  main_->activateWindow();
}

void DesktopShell::OnViewChange(std::string_view what, std::string_view value) {
  if (what == "Log") {
    log_->RowsChanged();
    return;
  }
  main_->OnViewChange(what, value);
}

}  // namespace corvane
