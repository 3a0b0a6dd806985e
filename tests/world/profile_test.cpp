// Profiles between clients: who gets an answer, which answers are shown, and the windows.
#include <QImage>
#include <random>

#include "features/text_chat.h"
#include "platform/jpeg/jpeg_encoder.h"
#include "protocol/client_datagrams.h"
#include "protocol/profile_datagram.h"
#include "world/world_fixture.h"

namespace corvane {
namespace {

// Shared record that every window alice opens writes into. alive counts the views that exist now,
// shown counts ShowProfile calls, and last and photo keep the newest values.
struct ProfileWindows {
  int alive = 0;
  int shown = 0;
  TProfileDatagram last;
  QImage photo;
  std::function<void()> close;  // the newest window's close
};

// Increments alive when built and decrements it when destroyed, so alive shows how many windows
// the profile feature holds.
class RecordingProfileView : public ProfileView {
 public:
  explicit RecordingProfileView(ProfileWindows& windows) : windows_(windows) { ++windows_.alive; }
  ~RecordingProfileView() override { --windows_.alive; }
  void ShowProfile(const TProfileDatagram& profile, const QImage& photo) override {
    ++windows_.shown;
    windows_.last = profile;
    windows_.photo = photo;
  }

 private:
  ProfileWindows& windows_;
};

class ProfileTest : public WorldTest {
 protected:
  // Alice's factory keeps each new window's close callback. Bob's photo is a 64×48 JPEG. The 25 s
  // run lets both clients register and list each other before any test asks.
  void SetUp() override {
    StartServer();
    a_.features->Profiles().SetViewFactory([this](std::function<void()> closed) {
      windows_.close = std::move(closed);
      return std::make_unique<RecordingProfileView>(windows_);
    });
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    b_.photo = EncodeJpeg(picture);
    world_.RunFor(25s);
    ASSERT_EQ(a_.Members(), std::vector<std::string>{"bob"});
  }

  static void BobsProfile(MemorySettingsStore& store) {
    SetText(store, "FirstName", "Robert");
    SetText(store, "LastName", "Baker");
    SetText(store, "Country", "Costa Rica");
    SetText(store, "Gender", "Male");
    // A 100-character caption, compared in full once it arrives.
    SetText(store, "Caption", std::string(100, 'c'));
  }

  // Asks the only member, bob, and allows 500 ms for the request and the answer.
  void Ask() {
    ASSERT_TRUE(a_.features->Profiles().RequestProfile(a_.core->Peers().At(0)));
    world_.RunFor(500ms);
  }

  // Answers are recognised by size alone, counted over the whole network log.
  std::size_t AnswersSent(WorldClient& client) {
    std::size_t count = 0;
    for (const SimDatagram& d : world_.Network().Log()) {
      if (d.from_host == client.host.Name() && d.bytes.size() == kProfileDatagramSize) ++count;
    }
    return count;
  }

  int ProfilesReceived(WorldClient& client) {
    return static_cast<int>(std::count(client.views->lines.begin(), client.views->lines.end(),
                                       "Status=Profile Received"));
  }

  // A profile sent by hand from bob's host, as an answer would come.
  void AnswerByHand(TProfileDatagram profile) {
    // Uses bob's own address on another port, so the answer passes the source check and only the
    // asking and the photo decide whether it is shown.
    const auto socket = b_.host.CreateUdpSocket();
    ASSERT_TRUE(socket->Bind("", 6001));
    socket->SendTo(*EncodeProfileDatagram(profile), {a_.host.Address(), PeerPortOf(a_)});
    world_.RunFor(200ms);
  }

  ProfileWindows windows_;
  WorldClient& a_ = AddClient("alice", "203.0.113.5");
  WorldClient& b_ = AddClient("bob", "203.0.113.6", nullptr, BobsProfile);
};

TEST_F(ProfileTest, AnAskedProfileShowsInOneWindowPerPeer) {
  Ask();
  ASSERT_EQ(windows_.shown, 1);
  EXPECT_EQ(windows_.last.UserName.view(), "bob");
  EXPECT_EQ(windows_.last.FirstName.view(), "Robert");
  EXPECT_EQ(windows_.last.Country.view(), "Costa Rica");
  EXPECT_EQ(windows_.last.Caption.view(), std::string(100, 'c'));
  EXPECT_EQ(windows_.last.Photo, b_.photo);
  EXPECT_EQ(windows_.photo.size(), QSize(64, 48));
  EXPECT_EQ(ProfilesReceived(a_), 1);

  world_.RunFor(5s);  // bob answers a peer at most once in 5 s
  b_.core->Sys().FirstName = "Bob";
  Ask();
  EXPECT_EQ(windows_.shown, 2);
  EXPECT_EQ(windows_.alive, 1);
  EXPECT_EQ(windows_.last.FirstName.view(), "Bob");

  windows_.close();
  EXPECT_EQ(windows_.alive, 0);
  EXPECT_EQ(a_.features->Profiles().WindowCount(), 0u);
}

// The cases run in order and the counts add up. An unknown ID gets nothing, and neither does
// alice's ID from another address. Alice's own host gets one answer, and a second request at once
// gets none.
TEST_F(ProfileTest, RequestsAreAnsweredOnlyForAKnownPeerFromItsAddressAtMostOnceIn5s) {
  const std::string alice_id = a_.core->Sys().ClientID.str();
  struct Case {
    std::string name;
    SimHost* from;
    std::string client_id;
    std::size_t answers;
  };
  SimHost& elsewhere = world_.AddHost("mallory", "192.0.2.99");
  const std::vector<Case> cases = {
      {"a stranger", &elsewhere, "999999999999", 0},
      {"a forged source", &elsewhere, alice_id, 0},
      {"the peer", &a_.host, alice_id, 1},
      {"the peer again at once", &a_.host, alice_id, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The socket closes at the end of each case, so the next case can bind port 6002 again.
    const auto socket = c.from->CreateUdpSocket();
    ASSERT_TRUE(socket->Bind("", 6002));
    socket->SendTo(MakeProfileRequest(c.client_id, 1, false, 6002),
                   {b_.host.Address(), PeerPortOf(b_)});
    world_.RunFor(100ms);
    EXPECT_EQ(AnswersSent(b_), c.answers);
  }
  // The answer went to the request's source, not to alice's peer socket.
  const auto answers = SentTo(b_.host, {a_.host.Address(), 6002});
  EXPECT_EQ(answers.size(), 1u);
  // Past the 5 s limit, alice's ordinary request is answered again.
  world_.RunFor(5s);
  Ask();
  EXPECT_EQ(AnswersSent(b_), 2u);
}

// Answers are shown only after an Ask and only within 30 s of it. A missing photo is still shown,
// with a null image. Random bytes or a cut-off JPEG are dropped and get no status line.
TEST_F(ProfileTest, OnlyAnswersAskedForWithin30sAndWithAPictureAreShown) {
  TProfileDatagram profile{.UserName = "bob", .FirstName = "Robert"};
  AnswerByHand(profile);  // never asked
  EXPECT_EQ(windows_.shown, 0);

  // Asked: bob's own answer and then the ones by hand.
  Ask();
  ASSERT_EQ(windows_.shown, 1);
  AnswerByHand(profile);  // no photo: the fields with an empty picture
  EXPECT_EQ(windows_.shown, 2);
  EXPECT_TRUE(windows_.photo.isNull());
  EXPECT_EQ(windows_.last.FirstName.view(), "Robert");

  std::mt19937 random(7);
  for (const std::size_t size : {std::size_t{1}, std::size_t{20000}}) {
    profile.Photo.resize(size);
    for (auto& byte : profile.Photo) byte = static_cast<std::uint8_t>(random());
    AnswerByHand(profile);
  }
  profile.Photo = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};  // a JPEG header, then nothing
  AnswerByHand(profile);
  EXPECT_EQ(windows_.shown, 2);
  EXPECT_EQ(ProfilesReceived(a_), 2);

  // Puts the ask more than 30 s in the past, so even an answer with no photo stays hidden.
  world_.RunFor(30s);
  profile.Photo.clear();
  AnswerByHand(profile);
  EXPECT_EQ(windows_.shown, 2);
}

TEST_F(WorldTest, TextAndProfileRequestsReachAPeerBehindTheSameTranslatorAtItsLanAddress) {
  StartServer();
  SimNat& home = world_.AddNat("203.0.113.50");
  WorldClient& a = AddClient("alice", "192.168.1.10", &home);
  WorldClient& b = AddClient("bob", "192.168.1.11", &home);
  world_.RunFor(25s);
  ASSERT_EQ(a.Members(), std::vector<std::string>{"bob"});
  TClient& bob = a.core->Peers().At(0);
  ASSERT_TRUE(a.features->Profiles().RequestProfile(bob));
  PeerChatModel& chat = *TextChat::ChatOf(bob);
  // The chat peer is given the translator's public address. Even so, both datagrams must go to
  // bob's own LAN address.
  chat.SetChatPeer(bob.PublicAddress.view(), bob.Port);
  ASSERT_TRUE(a.features->Chat().SendChatLine(chat, "over here"));
  world_.RunFor(500ms);
  for (const TDatagramType type : {TDatagramType::dgProfileRequest, TDatagramType::dgText}) {
    const auto sent = Sent(a.host, PeerPortOf(a), type);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to.address, b.host.Address());
  }
}

}  // namespace
}  // namespace corvane
