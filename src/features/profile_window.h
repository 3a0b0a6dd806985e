#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "features/profile_exchange.h"
#include "shell/flag_source.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

// The window of a received profile: read-only fields, the photo stretched into 180 x 144,
// and the country's flag drawn at its own size from the top-left corner of an 80 x 40 area,
// clipped. Close hides it and reports `on_closed`.
class TF_Profile : public QWidget {
 public:
  static constexpr QSize kPhotoSize{180, 144};
  static constexpr QSize kFlagArea{80, 40};

  // `flags` may be null (no flag is shown); it must outlive the window otherwise.
  TF_Profile(FlagSource* flags, std::function<void()> on_closed, QWidget* parent = nullptr);

  // Fills the window from the profile (the photo may be null) and shows it; the flag is
  // fetched in the background.
  void ShowProfile(const TProfileDatagram& profile, const QImage& photo);

  QLineEdit* Field(const char* name) const;
  QLabel* Photo() const { return photo_; }
  QLabel* Flag() const { return flag_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  FlagSource* flags_;
  std::function<void()> on_closed_;
  QLabel* photo_;
  QLabel* flag_;
  QPushButton* close_;
  std::string country_;  // whose flag is shown or on its way
};

// Makes profile windows for ProfileExchange.
std::unique_ptr<ProfileView> MakeProfileWindow(FlagSource* flags, std::function<void()> closed);

}  // namespace corvane
