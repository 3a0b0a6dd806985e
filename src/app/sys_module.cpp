/*
 * Builds the Sys module, binding the settings to Record and giving this run a fresh ClientID.
 */
#include "app/sys_module.h"

#include <utility>

#include "app/client_id.h"

namespace corvane {

TSys::TSys(SettingsStore& store, std::string section, EnvLookup env, MemberListModel& members)
    : Peers(members), SettingsFile(Record, store, std::move(section), std::move(env)) {
  Record.ClientID = MakeClientID();
}

}  // namespace corvane
