#pragma once

#include <memory>

namespace corvane {

struct TClient;

// A peer's voice receive chain (decoder and player), owned by its TClient. Its destructor
// frees the decoder, then the player.
class PeerVoiceChain {
 public:
  virtual ~PeerVoiceChain() = default;
};

// A peer's text chat window, owned by its TClient.
class PeerChat {
 public:
  virtual ~PeerChat() = default;
};

// Makes the voice chain of a newly announced peer; nullptr for none (then the peer's voice
// is not played).
class PeerVoiceChainFactory {
 public:
  virtual ~PeerVoiceChainFactory() = default;
  virtual std::unique_ptr<PeerVoiceChain> MakeVoiceChain(const TClient& peer) = 0;
};

// Makes the hidden chat window of a newly announced peer; nullptr for none.
class PeerChatFactory {
 public:
  virtual ~PeerChatFactory() = default;
  virtual std::unique_ptr<PeerChat> MakeChat(const TClient& peer) = 0;
};

}  // namespace corvane
