/*
 * Sends the client's control datagrams to the server under the shared lock: registration requests
 * on the Reg timer until a reply or the 11th request, the announcement and the log-off. A
 * registration reply stops the timer, keeps the public address it carries and opens the public
 * channel rows.
 */
#include "session/registration.h"

#include "protocol/client_datagrams.h"

namespace corvane {

void Registration::RegTick() {
  ++reg_count_;
  SendRegister();
  // reg_count_ runs 1, 2, 3 and so on, and the timer stops once it passes 10, so the 11th tick
  // sends the last request.
  if (reg_count_ > 10) EnableTimer(c_.timers.Reg, false);
}

void Registration::Restart() {
  reg_count_ = 0;
  EnableTimer(c_.timers.Reg, true);
}

void Registration::OnRegisterReply(const TControlDatagram& reply) {
  EnableTimer(c_.timers.Reg, false);
  c_.sys.PublicAddress = reply.PublicAddress;
  c_.channels.OpenPublicRows(c_.sys.PrivateOnly);
}

void Registration::SendRegister() {
  std::lock_guard guard(c_.lock);
  // Its reply makes public channels selectable, unless only private ones are wanted.
  if (!c_.sys.PrivateOnly) c_.NoteRequest();
  c_.SendToServer(MakeRegisterRequest(c_.sys.LanAddress.view()));
}

void Registration::SendAnnounce() {
  if (c_.sys.PeerPort == 0) return;
  std::lock_guard guard(c_.lock);
  const TClientDescription self{
      .Channel = c_.channels.Current,
      .ClientID = c_.sys.ClientID,
      .UserName = c_.sys.UserName,
      .LanAddress = c_.local_address(),
      .PublicAddress = c_.sys.PublicAddress,
      .PeerPort = c_.sys.PeerPort,
      .PortSpread = 0,
      .EncryptedMode = c_.channels.EncryptedMode,
  };
  c_.sys.AnnounceCounter = 0;
  c_.SendToServer(MakeAnnounce(self));
}

void Registration::SendLogoff() {
  std::lock_guard guard(c_.lock);
  c_.SendToServer(MakeLogoff(c_.sys.ClientID.view()));
}

}  // namespace corvane
