/*
 * Builds the Qt window that shows a received profile, and the ProfileView adapter that
 * ProfileExchange owns. The constructor lays out one read-only line edit per kFields entry, then
 * the photo label, a flag label and a Close button. ShowProfile fills the edits in kFields order
 * and sets the photo. It asks the FlagSource for a flag only when the country changed.
 * MakeProfileWindow wraps a parentless window in ProfileWindowView, whose destruction schedules
 * the window's deletion.
 */
#include "features/profile_window.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/latin1.h"

namespace corvane {
namespace {

// One form row: the object name Field() finds the edit by, its label text and its maximum text
// length.
struct ProfileField {
  const char* name;
  const char* label;
  int width;
};

// ShowProfile pairs these entries with profile values by index, so the order here (Gender before
// Country) must match its values array.
constexpr ProfileField kFields[] = {
    {"edAlies", "Alies:", 15},        {"edFirstName", "First Name:", 20},
    {"edLastName", "Last Name:", 30}, {"edGender", "Gender:", 6},
    {"edCountry", "Country:", 50},    {"edCaption", "Caption:", 100},
};

// A window made for a peer; freed after the events it may still be handling.
class ProfileWindowView : public ProfileView {
 public:
  explicit ProfileWindowView(TF_Profile* window) : window_(window) {}
  ~ProfileWindowView() override {
    // QPointer is null if the widget was already destroyed; otherwise deleteLater frees it only
    // once control returns to the event loop, so a close handler still running on it is not cut
    // short.
    if (window_) window_->deleteLater();
  }
  void ShowProfile(const TProfileDatagram& profile, const QImage& photo) override {
    if (window_) window_->ShowProfile(profile, photo);
  }

 private:
  QPointer<TF_Profile> window_;
};

}  // namespace

TF_Profile::TF_Profile(FlagSource* flags, std::function<void()> on_closed, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      flags_(flags),
      on_closed_(std::move(on_closed)),
      photo_(new QLabel(this)),
      flag_(new QLabel(this)),
      close_(new QPushButton(QStringLiteral("Close"), this)) {
  setWindowTitle(QStringLiteral("User Profile"));
  setObjectName(QStringLiteral("Profile"));
  auto* form = new QFormLayout;
  for (const ProfileField& field_layout : kFields) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(field_layout.name));
    field->setReadOnly(true);
    // setMaxLength also truncates setText, so a longer received value is cut to this width when
    // shown.
    field->setMaxLength(field_layout.width);
    form->addRow(QString::fromLatin1(field_layout.label), field);
  }
  photo_->setObjectName(QStringLiteral("Image1"));
  photo_->setFixedSize(kPhotoSize);
  // Any photo is stretched to exactly 180 x 144, ignoring its aspect ratio.
  photo_->setScaledContents(true);
  photo_->setFrameShape(QFrame::Box);
  form->addRow(QStringLiteral("Photo:"), photo_);

  flag_->setObjectName(QStringLiteral("FlagImage"));
  flag_->setFixedSize(kFlagArea);
  // With no scaling, a flag larger than 80 x 40 is clipped at its right and bottom.
  flag_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(flag_);
  layout->addWidget(close_, 0, Qt::AlignRight);
  // close() runs closeEvent, which reports on_closed_ to the exchange.
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

QLineEdit* TF_Profile::Field(const char* name) const {
  return findChild<QLineEdit*>(QString::fromLatin1(name));
}

void TF_Profile::ShowProfile(const TProfileDatagram& profile, const QImage& photo) {
  const std::string_view values[] = {profile.UserName.view(), profile.FirstName.view(),
                                     profile.LastName.view(), profile.Gender.view(),
                                     profile.Country.view(),  profile.Caption.view()};
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    // Every name in kFields was given to an edit in the constructor, so the lookup finds one for
    // each index.
    Field(kFields[i].name)->setText(Latin1(values[i]));
  }
  // A null image gives an empty pixmap, and clear() then removes any photo left from an earlier
  // profile.
  photo_->setPixmap(QPixmap::fromImage(photo));
  if (photo.isNull()) photo_->clear();

  const std::string country = profile.Country.str();
  // Same country as before: the flag shown or still being fetched stays, and no new fetch starts.
  if (country != country_) {
    country_ = country;
    // The old flag is cleared at once, so a new country never shows the previous flag while its
    // own loads.
    flag_->clear();
    if (flags_ != nullptr) {
      flags_->FetchFlagImage(country,
                             [window = QPointer<TF_Profile>(this), country](const QImage& flag) {
                               // A window gone or showing another country by now takes nothing.
                               if (!window || window->country_ != country || flag.isNull()) return;
                               window->flag_->setPixmap(QPixmap::fromImage(flag));
                             });
    }
  }
  show();
  raise();
}

void TF_Profile::closeEvent(QCloseEvent* event) {
  // The base handler runs first. The exchange is told last because its callback may destroy the
  // ProfileWindowView, which schedules this widget's deletion.
  QWidget::closeEvent(event);
  if (on_closed_) on_closed_();
}

std::unique_ptr<ProfileView> MakeProfileWindow(FlagSource* flags, std::function<void()> closed) {
  // The window has no parent; the returned view alone releases it.
  return std::make_unique<ProfileWindowView>(new TF_Profile(flags, std::move(closed)));
}

}  // namespace corvane
