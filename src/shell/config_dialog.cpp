/*
 * Builds the configuration dialog's tabs and Ok/Cancel buttons, names its controls for lookup, and
 * moves settings between the controls and ConfigEntries. OpenConfigDialog fills the fields from
 * the settings once the core has started; Confirm writes them back and closes only when the core
 * accepts them. The photo is read and stored through the core's photo object, and the country's
 * flag is fetched through FlagSource after a 500 ms pause. The message box and the picture chooser
 * are function members set here and replaceable.
 */
#include "shell/config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/client_core.h"
#include "features/fingerprint.h"
#include "shell/centre_on_screen.h"
#include "shell/config_entries.h"
#include "shell/desktop_notices.h"
#include "shell/flag_source.h"
#include "shell/latin1.h"

namespace corvane {
namespace {

constexpr int kFlagDelayMs = 500;

}  // namespace

TF_Config::TF_Config(ClientCore& core, FlagSource& flags, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      core_(core),
      flags_(flags) {
  setWindowTitle(QStringLiteral("Corvane Config"));
  setFixedSize(542, 292);

  tabs_ = Add("PageControl1", new QTabWidget);
  tabs_->addTab(BuildProfileTab(), QStringLiteral("Profile"));
  tabs_->addTab(BuildGeneralTab(), QStringLiteral("General"));
  tabs_->addTab(BuildChannelsTab(), QStringLiteral("Channels"));
  tabs_->addTab(BuildAboutTab(), QStringLiteral("About"));

  auto* buttons = new QDialogButtonBox;
  auto* ok =
      Add("LMDButton1", buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole));
  auto* cancel =
      Add("LMDButton2", buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole));
  // Ok is the default button, so Enter confirms; Cancel must not become the default when it takes
  // focus.
  ok->setDefault(true);
  ok->setAutoDefault(true);
  cancel->setAutoDefault(false);
  // Ok goes through Confirm rather than accept, so the dialog can stay open when confirming fails.
  connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addWidget(tabs_, 1);
  layout->addWidget(buttons);

  flag_delay_.setInterval(kFlagDelayMs);
  connect(&flag_delay_, &QTimer::timeout, this, [this] {
    // Stopped at once, so the repeating timer fetches only once per start.
    flag_delay_.stop();
    FetchFlag();
  });
  message_box_ = [this](const QString& text) {
    // Qt breaks a line at "\n" alone; the carriage returns would show as gaps.
    QString shown = text;
    // Both orders occur: kTooLargeMessage holds a "\r\n" and a "\n\r".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox::information(this, QString::fromLatin1(kProductTitle), shown);
  };
  choose_picture_ = [this] {
    return QFileDialog::getOpenFileName(
        this, QStringLiteral("Load Photo"), {},
        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;JPEG (*.jpg *.jpeg);;"
                       "Bitmaps (*.bmp);;PNG (*.png);;All files (*)"));
  };
  // Shows the photo the core already holds before the dialog is first opened.
  ShowPhoto();
}

TF_Config::~TF_Config() = default;

QWidget* TF_Config::Control(std::string_view name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

void TF_Config::OpenConfigDialog() {
  if (isVisible()) {  // already open: what the user typed stays
    raise();
    activateWindow();
    return;
  }
  // Before start-up the fields keep what they hold.
  if (core_.Started()) Fill(ConfigEntriesOf(core_.Sys()));
  CentreOnScreen(*this);
  // Modal, without a nested event loop: the rest of the program keeps running, and the main
  // window shows the alias and the hints anew however the dialog closes.
  connect(
      this, &QDialog::finished, this, [this] { core_.ConfigClosed(); }, Qt::SingleShotConnection);
  // Each opening adds a single-shot connection, so ConfigClosed runs once per close and
  // connections do not pile up.
  open();
}

void TF_Config::Fill(const ConfigEntries& entries) {
  // In the order the settings are shown: alias and sounds, codes and keys with their locks,
  // hints, profile, radio link.
  alias_->setText(Latin1(entries.user_name));
  play_sounds_->setChecked(entries.play_sounds);
  low_latency_->setChecked(entries.low_latency);
  for (std::size_t r = 0; r < 3; ++r) {
    codes_[r]->setText(Latin1(entries.codes[r]));
    keys_[r]->setText(Latin1(entries.pass_phrases[r]));
    // Runs the code-change step by hand, so the lock, key field and fingerprint match the filled
    // code.
    CodeChanged(static_cast<int>(r));
  }
  show_hints_->setChecked(entries.show_hints);
  first_name_->setText(Latin1(entries.first_name));
  last_name_->setText(Latin1(entries.last_name));
  caption_->setText(Latin1(entries.caption));
  country_->setEditText(Latin1(entries.country));
  gender_->setEditText(Latin1(entries.gender));
  radio_active_->setChecked(entries.radio_link_active);
  radio_channel_->setText(Latin1(entries.radio_channel));
}

ConfigEntries TF_Config::Entries() const {
  ConfigEntries entries;
  entries.user_name = Latin1(alias_->text());
  entries.first_name = Latin1(first_name_->text());
  entries.last_name = Latin1(last_name_->text());
  entries.country = Latin1(country_->currentText());
  entries.gender = Latin1(gender_->currentText());
  entries.caption = Latin1(caption_->text());
  entries.play_sounds = play_sounds_->isChecked();
  entries.low_latency = low_latency_->isChecked();
  entries.show_hints = show_hints_->isChecked();
  entries.radio_link_active = radio_active_->isChecked();
  entries.radio_channel = Latin1(radio_channel_->text());
  for (std::size_t r = 0; r < 3; ++r) {
    entries.codes[r] = Latin1(codes_[r]->text());
    entries.pass_phrases[r] = Latin1(keys_[r]->text());
  }
  return entries;
}

void TF_Config::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A delay already running is left alone rather than restarted.
  if (!flag_delay_.isActive()) flag_delay_.start();
  // Each showing starts on the Profile tab with the alias focused.
  tabs_->setCurrentIndex(0);
  alias_->setFocus();
  ShowPhoto();
}

void TF_Config::CodeChanged(int row) {
  // The key field, its lock picture and its fingerprint all follow whether the code is enciphered.
  const bool enciphered = EncipheredCode(Latin1(codes_[row]->text()));
  locks_[row]->setVisible(enciphered);
  keys_[row]->setEnabled(enciphered);
  ShowKeyFingerprint(row);
}

void TF_Config::ShowKeyFingerprint(int row) {
  // A key that a plain channel's code leaves unused has no fingerprint to compare.
  const bool used = keys_[row]->isEnabled();
  prints_[row]->setText(Latin1(used ? PhraseFingerprint(Latin1(keys_[row]->text())) : ""));
}

void TF_Config::ShowPhoto() {
  const QImage& image = core_.Photo().Image();
  if (image.isNull()) {
    photo_->clear();
  } else {
    photo_->setPixmap(QPixmap::fromImage(image));
  }
}

void TF_Config::LoadPhoto() {
  const QString path = choose_picture_();
  // A cancelled choice or a file that no longer exists does nothing.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  // The size is checked on the file before it is read, against kMaxPhotoBytes.
  if (QFileInfo(path).size() > static_cast<qint64>(kMaxPhotoBytes)) {
    message_box_(QString::fromLatin1(kTooLargeMessage));
    return;
  }
  // A file that is not a picture leaves the photo as it was.
  if (core_.Photo().LoadFile(path)) ShowPhoto();
}

void TF_Config::ClearPhoto() {
  core_.Photo().Clear();
  ShowPhoto();
}

void TF_Config::Confirm() {
  // Before the core has started, nothing is written and Ok just closes.
  if (!core_.Started()) {
    accept();
    return;
  }
  // The fields are written to the settings before the core acts on them, and they stay written
  // even when the dialog stays open.
  ApplyConfigEntries(Entries(), core_.Sys());
  // When the photo cannot be stored the dialog stays open; the status line says why.
  if (core_.ConfigConfirmed()) accept();
}

void TF_Config::FetchFlag() {
  const std::string country = Latin1(country_->currentText());
  // The QPointer lets the callback see whether the dialog still exists when the flag arrives.
  QPointer<TF_Config> self(this);
  flags_.FetchFlagImage(country, [self, country](const QImage& flag) {
    // A flag that arrives after the country changed again is not shown.
    if (!self || Latin1(self->country_->currentText()) != country) return;
    // A null image clears any flag shown before.
    if (flag.isNull()) {
      self->flag_->clear();
    } else {
      self->flag_->setPixmap(QPixmap::fromImage(flag));
    }
  });
}

}  // namespace corvane
