/*
 * A Qt Test suite for TF_Profile, a window that shows a profile datagram's fields, a photo, and a
 * country flag fetched through a FlagSource. FakeFlags records each country it is asked for and
 * delivers its flag from a zero-delay timer. The flag therefore arrives only when the event loop
 * runs, as it does under QTRY_VERIFY and qWait. Before each slot, init builds a fresh window with
 * a red 100×50 flag and a close callback that counts calls; cleanup destroys the window.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "features/profile_window.h"

namespace corvane {
namespace {

// Hands out a flag of the test's choosing, later on the loop, as the real source does.
class FakeFlags : public FlagSource {
 public:
  void FetchFlagImage(std::string_view country, Done done) override {
    asked.emplace_back(country);
    // The flag is captured by value when asked for, so later changes to flag do not reach a
    // pending request.
    QTimer::singleShot(0, [done, flag = flag] { done(flag); });
  }
  std::vector<std::string> asked;
  QImage flag;
};

}  // namespace

class ProfileWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    closed_ = 0;
    flags_.asked.clear();
    flags_.flag = QImage(100, 50, QImage::Format_RGB32);
    flags_.flag.fill(Qt::red);
    window_ = std::make_unique<TF_Profile>(&flags_, [this] { ++closed_; });
  }
  void cleanup() { window_.reset(); }

  void fieldsAreReadOnlyAndShowTheProfile() {
    const TProfileDatagram profile{.UserName = "bob",
                                   .FirstName = "Robert",
                                   .LastName = "Baker",
                                   .Country = "Costa Rica",
                                   .Gender = "Male",
                                   .Caption = std::string(100, 'c')};
    window_->ShowProfile(profile, QImage());
    QVERIFY(window_->isVisible());
    QCOMPARE(window_->windowTitle(), QStringLiteral("User Profile"));
    // Fields are found by the object names given here. The user name is expected in edAlies.
    const std::vector<std::pair<const char*, QString>> expected = {
        {"edAlies", "bob"},          {"edFirstName", "Robert"},
        {"edLastName", "Baker"},     {"edGender", "Male"},
        {"edCountry", "Costa Rica"}, {"edCaption", QString(100, QLatin1Char('c'))}};
    for (const auto& [name, text] : expected) {
      QLineEdit* field = window_->Field(name);
      QVERIFY2(field != nullptr, name);
      QCOMPARE(field->text(), text);
      QVERIFY(field->isReadOnly());
    }
    // A null QImage leaves the photo label without a pixmap.
    QVERIFY(window_->Photo()->pixmap().isNull());
  }

  void thePhotoIsStretchedAndTheFlagClippedAtItsOwnSize() {
    QImage photo(40, 40, QImage::Format_RGB888);
    photo.fill(Qt::blue);
    window_->ShowProfile(TProfileDatagram{.Country = "Costa Rica"}, photo);
    QCOMPARE(flags_.asked, std::vector<std::string>{"Costa Rica"});
    // QTRY_VERIFY spins the event loop until the deferred flag has arrived.
    QTRY_VERIFY(!window_->Flag()->pixmap().isNull());
    // The pixmap keeps the flag's own 100×50 size while the label keeps kFlagArea. The flag is
    // clipped, not scaled, unlike the photo.
    QCOMPARE(window_->Flag()->pixmap().size(), QSize(100, 50));
    QCOMPARE(window_->Flag()->size(), TF_Profile::kFlagArea);
    QCOMPARE(window_->Photo()->size(), TF_Profile::kPhotoSize);
    QVERIFY(window_->Photo()->hasScaledContents());

    // The same country again is not fetched again; closing reports it.
    window_->ShowProfile(TProfileDatagram{.Country = "Costa Rica"}, photo);
    // The count stays at one: the same country shown again is not fetched again.
    QCOMPARE(flags_.asked.size(), 1u);
    QTest::mouseClick(window_->CloseButton(), Qt::LeftButton);
    QVERIFY(!window_->isVisible());
    QCOMPARE(closed_, 1);
  }

  void aFlagArrivingAfterTheWindowIsGoneIsDropped() {
    window_->ShowProfile(TProfileDatagram{.Country = "Peru"}, QImage());
    window_.reset();
    // The zero-delay timer still fires after the reset. The slot passes only if that late delivery
    // reaches no destroyed window.
    QTest::qWait(10);  // the flag's delivery finds no window
  }

 private:
  FakeFlags flags_;
  std::unique_ptr<TF_Profile> window_;
  int closed_ = 0;
};

}  // namespace corvane

// QTEST_MAIN builds main, which runs each private slot with init before it and cleanup after it.
QTEST_MAIN(corvane::ProfileWindowTest)
#include "profile_window_test.moc"
