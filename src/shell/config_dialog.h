#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

#include "shell/latin1.h"

namespace corvane {

class ClientCore;
class FlagSource;
struct ConfigEntries;

// The configuration dialog: the alias, the user's own profile (names, country with its flag,
// gender, caption, photo), the two general switches and the three private channel codes with
// their encryption keys. It is made once and keeps its contents between openings, except
// what OpenConfigDialog fills from the settings. Ok copies the fields into the settings and
// has the core act on them; Cancel copies nothing.
class TF_Config : public QDialog {
  Q_OBJECT
 public:
  // Shows a message to the user (the photo size message); replaceable for tests.
  using MessageBox = std::function<void(const QString& text)>;
  // Asks for a picture file; an empty path when the user picks none.
  using PictureChooser = std::function<QString()>;

  static constexpr const char* kTooLargeMessage =
      "The Image you have selected too large\r\nThe maximum size allowed is 20kb. Please select "
      "a\n\rsmaller sized image";

  TF_Config(ClientCore& core, FlagSource& flags, QWidget* parent = nullptr);
  ~TF_Config() override;

  // Fills the dialog from the settings and opens it modally. When it closes, by Ok or by
  // Cancel, the main window shows the alias and the hint setting anew.
  void OpenConfigDialog();

  void SetMessageBox(MessageBox box) { message_box_ = std::move(box); }
  void SetPictureChooser(PictureChooser chooser) { choose_picture_ = std::move(chooser); }

  // The controls, for tests and for the screenshot script.
  QWidget* Control(std::string_view name) const;
  QTabWidget& Tabs() { return *tabs_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildProfileTab();
  QWidget* BuildGeneralTab();
  QWidget* BuildChannelsTab();
  QWidget* BuildAboutTab();
  // Names a control and keeps it for Control().
  template <class W>
  W* Add(std::string_view name, W* control) {
    control->setObjectName(Latin1(name));
    controls_.emplace(std::string(name), control);
    return control;
  }

  void Fill(const ConfigEntries& entries);
  ConfigEntries Entries() const;
  void CodeChanged(int row);
  void ShowKeyFingerprint(int row);
  void ShowPhoto();
  void LoadPhoto();
  void ClearPhoto();
  void Confirm();
  void FetchFlag();

  ClientCore& core_;
  FlagSource& flags_;
  MessageBox message_box_;
  PictureChooser choose_picture_;
  QTimer flag_delay_;  // the flag follows the country 500 ms after it last changed

  QTabWidget* tabs_ = nullptr;
  QLineEdit* alias_ = nullptr;
  QLineEdit* first_name_ = nullptr;
  QLineEdit* last_name_ = nullptr;
  QComboBox* country_ = nullptr;
  QLabel* flag_ = nullptr;
  QComboBox* gender_ = nullptr;
  QLineEdit* caption_ = nullptr;
  QLabel* photo_ = nullptr;
  QCheckBox* play_sounds_ = nullptr;
  QCheckBox* low_latency_ = nullptr;
  QCheckBox* show_hints_ = nullptr;
  std::array<QLineEdit*, 3> codes_{};
  std::array<QLineEdit*, 3> keys_{};
  std::array<QLabel*, 3> locks_{};
  std::array<QLabel*, 3> prints_{};
  QCheckBox* radio_active_ = nullptr;
  QLineEdit* radio_channel_ = nullptr;
  std::map<std::string, QWidget*, std::less<>> controls_;
};

}  // namespace corvane
