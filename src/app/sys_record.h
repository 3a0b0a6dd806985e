#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/short_string.h"

namespace corvane {

// The rendezvous server's host name when the settings name none.
inline constexpr std::string_view kDefaultServerHost = "rendezvous.corvane.net";
// The radio link's serial device when the settings name none.
inline constexpr std::string_view kDefaultRadioLinkPort = "/dev/ttyS0";
// The radio link's transmit time-out, in seconds, when the settings name none.
inline constexpr std::int32_t kDefaultRadioLinkTimeout = 180;

// The client's settings and session values: one record per client, passed by reference.
// Settings are filled by LoadSettings (which applies their defaults) and written back by
// SaveSettings; session values live for one run and are never stored.
struct TSysRecord {
  std::string AppDataFolder;  // the per-user data folder, found anew at every load

  // Settings, in the order in which they are loaded. Zero until LoadSettings gives them their
  // stored values or defaults.
  bool Encrypt{};  // the stored channel values are protected
  ShortString<15> UserName;
  std::int32_t Left{};  // main window position
  std::int32_t Top{};
  bool PlaySounds{};
  bool FirewallMsg{};
  bool ShowHints{};
  bool PrivateOnly{};
  ShortString<20> FirstName;
  ShortString<30> LastName;
  ShortString<50> Country;
  ShortString<6> Gender;
  ShortString<100> Caption;
  bool RadioLinkActive{};
  std::int32_t RadioLinkChannel{};
  std::string ChannelKey001;  // private channel codes 1 to 3
  std::string ChannelKey002;
  std::string ChannelKey003;
  std::string ChannelEnc001;  // pass phrases of the private channels 1 to 3
  std::string ChannelEnc002;
  std::string ChannelEnc003;
  std::string ServerHost;     // host name or dotted address of the rendezvous server
  std::string RadioLinkPort;  // the serial device whose DTR and RTS key the radio
  bool LowLatency{};          // players hold a pre-roll that follows the jitter, not 15 blocks
  std::string FlagBaseUrl;    // where flag pictures come from; empty: the flag service beside
                              // the rendezvous server (see shell/flag_base_url.h)
  std::int32_t RadioLinkTimeout{};  // seconds the radio stays keyed at most at a stretch; 0: no
                                    // limit
  std::string PttSwitchPort;        // the serial device whose CTS holds talk; empty: none

  // Session values.
  ShortString<12> ClientID;          // twelve digits 0 to 8, made once per run
  ShortString<15> LanAddress;        // dotted IPv4 address of this host
  ShortString<15> PublicAddress;     // this client's address as the server sees it; empty until
                                     // the first registration reply
  std::int32_t PeerPort = 0;         // public port of the peer socket; 0 until the NAT probe reply
  std::int32_t AnnounceCounter = 0;  // seconds since the last announcement
  bool MicOpen = false;
  std::uint8_t VoxMode = 1;   // voice activation on (1) or off (0)
  std::uint8_t TalkHeld = 0;  // the talk button is held, or was released less than a tick ago
};

}  // namespace corvane
