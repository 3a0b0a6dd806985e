#pragma once

#include <mutex>
#include <string>

#include "app/sys_record.h"
#include "platform/store/environment.h"
#include "platform/store/settings_store.h"
#include "session/peer_table.h"
#include "shell/member_list_model.h"
#include "shell/settings.h"

namespace corvane {

// The Sys module: the session values with the settings (and the settings cipher that
// protects the stored channel values), SessionLock, the peer table and the ClientID made
// for this run.
class TSys {
 public:
  TSys(SettingsStore& store, std::string section, EnvLookup env, MemberListModel& members);
  TSys(const TSys&) = delete;
  TSys& operator=(const TSys&) = delete;

  TSysRecord Record;
  // Held by both datagram handlers, while datagrams to the server are built and sent, and
  // around every change of the peer table. Everything runs on the loop's thread, so it is
  // re-entered, never contended.
  std::recursive_mutex SessionLock;
  PeerTable Peers;
  Settings SettingsFile;
};

}  // namespace corvane
