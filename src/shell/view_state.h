#pragma once

#include "shell/channel_display_model.h"
#include "shell/event_log_model.h"
#include "shell/led_model.h"
#include "shell/member_list_model.h"
#include "shell/private_lights_model.h"
#include "shell/scope_source_model.h"
#include "shell/status_line_model.h"
#include "shell/view_changes.h"

namespace corvane {

// Everything the windows show of the session, one model per control group, all reporting
// through one ViewChanges hook.
struct ViewState {
  ViewChanges changes;
  MemberListModel members{changes};
  ChannelDisplayModel channel{changes};
  LedModel leds{changes};
  StatusLineModel status{changes};
  PrivateLightsModel lights{changes};
  EventLogModel log{changes};
  ScopeSourceModel mic_scope{changes};  // what deOscilloscope1 draws
  std::string user_name;                // LB_UserName
};

}  // namespace corvane
