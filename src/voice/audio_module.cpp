#include "voice/audio_module.h"

#include <utility>

namespace corvane {

TAudio::TAudio(Runtime& runtime, std::string_view bind_address)
    : RTP_AUDIO(runtime.CreateUdpSocket()) {
  RTP_AUDIO->Bind(bind_address, 0);
}

TAudio::~TAudio() {
  Close();
}

void TAudio::SetReceiveHandler(UdpSocket::ReceiveHandler handler) {
  RTP_AUDIO->SetReceiveHandler(std::move(handler));
}

void TAudio::Close() {
  RTP_AUDIO->SetReceiveHandler(nullptr);
  RTP_AUDIO->Close();
  microphone_open_ = false;
}

}  // namespace corvane
