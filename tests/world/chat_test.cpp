// Text chat between clients: lines enciphered on the wire, the receiving window, and the
// window's life with its peer.
#include "features/text_chat.h"
#include "protocol/client_datagrams.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// Counts what a chat window is told.
struct ViewCounts {
  int shown = 0;
  int alive = 0;
};

class CountingChatView : public ChatView {
 public:
  explicit CountingChatView(ViewCounts& counts) : counts_(counts) { ++counts_.alive; }
  ~CountingChatView() override { --counts_.alive; }
  void Shown() override { ++counts_.shown; }
  void Changed() override {}

 private:
  ViewCounts& counts_;
};

class ChatTest : public WorldTest {
 protected:
  // Alice and bob on the first channel, each listing the other.
  void SetUp() override {
    StartServer();
    for (WorldClient* client : {&a_, &b_}) {
      ViewCounts& counts = client == &a_ ? a_counts_ : b_counts_;
      client->features->Chat().SetViewFactory(
          [&counts](PeerChatModel&) { return std::make_unique<CountingChatView>(counts); });
    }
    world_.RunFor(25s);
    ASSERT_EQ(a_.Members(), std::vector<std::string>{"bob"});
    ASSERT_EQ(b_.Members(), std::vector<std::string>{"alice"});
  }

  static PeerChatModel& ChatWith(WorldClient& client, std::string_view alias) {
    PeerTable& peers = client.core->Peers();
    for (std::size_t i = 0; i < peers.Count(); ++i) {
      if (peers.At(i).UserName.view() == alias) return *TextChat::ChatOf(peers.At(i));
    }
    throw std::runtime_error("no such peer");
  }

  // What the main window's Text Chat button does for the peer, then the line sent.
  bool Say(WorldClient& from, std::string_view to, std::string text) {
    PeerChatModel& chat = ChatWith(from, to);
    const TClient& peer = from.core->Peers().At(0);
    chat.SetChatPeer(peer.PublicAddress.view(), peer.Port);
    chat.Show();
    const bool sent = from.features->Chat().SendChatLine(chat, text);
    world_.RunFor(200ms);
    return sent;
  }

  std::vector<TPeerDatagram> TextsSent(WorldClient& client) {
    std::vector<TPeerDatagram> texts;
    for (const SimDatagram& d : Sent(client.host, PeerPortOf(client), TDatagramType::dgText)) {
      texts.push_back(Peer(d));
    }
    return texts;
  }

  int CalcsPlayed(WorldClient& client) {
    return static_cast<int>(std::count(client.sounds.played.begin(), client.sounds.played.end(),
                                       static_cast<int>(TSound::Calc)));
  }

  ViewCounts a_counts_;
  ViewCounts b_counts_;
  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.6");
};

TEST_F(ChatTest, LinesTravelEncipheredAndOpenTheHiddenWindowOnce) {
  const std::string typed(80, 'x');
  struct Case {
    std::string text;
    std::size_t payload;   // Base64 characters on the wire
    std::string received;  // the line in the receiver's history
  };
  const std::vector<Case> cases = {
      {typed, 108, "alice: " + typed.substr(0, 75)},
      {"", 12, "alice: "},
      {"Good Bye!", 24, "alice: Good Bye!"},
      {"\xE9t\xE9", 12, "alice: \xE9t\xE9"},  // 8-bit characters as they are
  };
  std::vector<std::string> own_history{""};
  std::vector<std::string> peer_history{""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Say(a_, "bob", c.text));
    const TPeerDatagram sent = TextsSent(a_).back();
    EXPECT_EQ(static_cast<std::size_t>(sent.PayloadLength), c.payload);
    EXPECT_EQ(sent.ClientID.view(), a_.core->Sys().ClientID.view());
    own_history.push_back("alice: " + c.text);
    peer_history.push_back(c.received);
    EXPECT_EQ(ChatWith(a_, "bob").History(), own_history);
    EXPECT_EQ(ChatWith(b_, "alice").History(), peer_history);
  }
  // The first line showed bob's window and played the sound; the others found it shown.
  PeerChatModel& bobs = ChatWith(b_, "alice");
  EXPECT_TRUE(bobs.IsShown());
  EXPECT_EQ(bobs.Caption(), "alice");
  EXPECT_EQ(b_counts_.shown, 1);
  EXPECT_EQ(CalcsPlayed(b_), 1);

  // Closed, the window opens again with the next line, and the answer goes back.
  bobs.Hide();
  ASSERT_TRUE(Say(a_, "bob", "again"));
  EXPECT_EQ(b_counts_.shown, 2);
  EXPECT_EQ(CalcsPlayed(b_), 2);
  EXPECT_EQ(bobs.ChatAddress(), "203.0.113.5");
  EXPECT_EQ(bobs.ChatPort(), PeerPortOf(a_));
  ASSERT_TRUE(b_.features->Chat().SendChatLine(bobs, "hi alice"));
  world_.RunFor(200ms);
  EXPECT_EQ(ChatWith(a_, "bob").History().back(), "bob: hi alice");
  EXPECT_EQ(CalcsPlayed(a_), 0);  // alice's window was shown already
}

TEST_F(ChatTest, ADifferentPassPhraseGarblesAndNonCipherTextShowsTheWindowWithoutALine) {
  b_.core->Audio().LbDES.SetKeyFromPhrase("not the phrase alice keys with");
  ASSERT_TRUE(Say(a_, "bob", "meet at noon"));
  const std::string& garbled = ChatWith(b_, "alice").History().back();
  EXPECT_EQ(garbled.rfind("alice: ", 0), 0u);
  EXPECT_NE(garbled, "alice: meet at noon");

  // A line that is not Base64 from alice's own address: the window shows, nothing is added.
  PeerChatModel& alices = ChatWith(a_, "bob");
  const std::size_t lines = alices.History().size();
  alices.Hide();
  const auto socket = b_.host.CreateUdpSocket();
  ASSERT_TRUE(socket->Bind("", 6000));
  for (std::string_view payload : {"!not base64!", "QUJD"}) {  // bad characters, 3 bytes
    socket->SendTo(*MakeText(b_.core->Sys().ClientID.view(), payload),
                   {a_.host.Address(), PeerPortOf(a_)});
  }
  world_.RunFor(200ms);
  EXPECT_TRUE(alices.IsShown());
  EXPECT_EQ(CalcsPlayed(a_), 1);
  EXPECT_EQ(alices.History().size(), lines);
}

TEST_F(ChatTest, AFailedSendAddsNothing) {
  PeerChatModel& chat = ChatWith(a_, "bob");  // no address set: nowhere to send
  EXPECT_FALSE(a_.features->Chat().SendChatLine(chat, "lost"));
  EXPECT_EQ(chat.History(), std::vector<std::string>{""});
  EXPECT_TRUE(TextsSent(a_).empty());
}

TEST_F(ChatTest, TheWindowGoesWithItsPeerAndAReturnBringsANewEmptyOne) {
  ASSERT_TRUE(Say(a_, "bob", "bye then"));
  ASSERT_EQ(b_counts_.alive, 1);
  ASSERT_EQ(a_counts_.alive, 1);
  a_.core->Close();
  world_.RunFor(1s);
  EXPECT_TRUE(b_.Members().empty());
  EXPECT_EQ(b_counts_.alive, 0);

  WorldClient& again = AddClientOn(a_.host);
  again.features->Chat().SetViewFactory([](PeerChatModel&) { return nullptr; });
  world_.RunFor(25s);
  ASSERT_EQ(b_.Members(), std::vector<std::string>{"alice"});
  EXPECT_EQ(b_counts_.alive, 1);
  EXPECT_EQ(ChatWith(b_, "alice").History(), std::vector<std::string>{""});
  EXPECT_FALSE(ChatWith(b_, "alice").IsShown());
}

}  // namespace
}  // namespace corvane
