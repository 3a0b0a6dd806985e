// The four tabs of the configuration dialog and their controls.
#include "shell/config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "shell/country_table.h"
#include "shell/latin1.h"
#include "shell/panel_icons.h"

namespace corvane {
namespace {

// Tooltip of each of the three channel code fields.
constexpr const char* kCodeHint =
    "The code of a private channel, as its owner gave it to you.\n"
    "The server opens the channel for everybody who enters the same code.\n"
    "A code that begins with E is an encrypted channel.";
// Tooltip of each of the three key fields.
constexpr const char* kKeyHint =
    "The key applies only to encrypted channels (codes that begin with E).\n"
    "Everybody on the channel must enter exactly the same phrase,\n"
    "letter for letter, or they will not understand each other.";
// Shown by the About tab's word-wrapped label, which renders this markup as rich text.
constexpr const char* kAboutText =
    "<p><b>Corvane</b> &mdash; push-to-talk voice for small groups.</p>"
    "<p>Corvane carries your voice to everybody on your channel, directly from computer to "
    "computer. The rendezvous server only introduces the members of a channel to each other.</p>"
    "<p>Private channels are reached by their codes; encrypted ones are enciphered with a key "
    "that only their members know.</p>"
    "<p>Published by the Corvane project. Version 1.5.</p>";

// Shows and keeps every letter of a channel code in upper case, typed or pasted.
class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites the text in place and answers Acceptable for any input, so the field never refuses a
  // key; it only changes the case.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// A line edit without a parent, holding at most max_length characters; it gets its parent once its
// layout is installed on a tab widget.
QLineEdit* TextField(int max_length) {
  auto* field = new QLineEdit;
  field->setMaxLength(max_length);
  return field;
}

// The label's own font is copied and made bold, so only the weight differs from other labels.
QLabel* Heading(const QString& text) {
  auto* label = new QLabel(text);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

// Builds the profile tab: a grid of labelled fields on the left, the photo with its Load and Clear
// buttons on the right. The combo boxes are editable with NoInsert, so typed text stays as the
// field's text but is never added to the list.
QWidget* TF_Config::BuildProfileTab() {
  alias_ = Add("edAlies", TextField(15));
  first_name_ = Add("edFirstName", TextField(20));
  last_name_ = Add("edLastName", TextField(30));
  country_ = Add("cbCountry", new QComboBox);
  country_->setEditable(true);
  country_->setInsertPolicy(QComboBox::NoInsert);
  country_->setMaxVisibleItems(16);
  // The list is filled from the 8-bit country table, each name turned into a QString by Latin1.
  for (std::string_view name : kCountryNames) country_->addItem(Latin1(name));
  country_->lineEdit()->setMaxLength(50);
  country_->setEditText(QStringLiteral("Afghanistan"));
  flag_ = Add("FlagImage", new QLabel);
  flag_->setFixedSize(80, 40);
  flag_->setScaledContents(true);
  flag_->setFrameShape(QFrame::StyledPanel);
  gender_ = Add("cbGender", new QComboBox);
  gender_->setEditable(true);
  gender_->setInsertPolicy(QComboBox::NoInsert);
  gender_->addItems({QStringLiteral("Female"), QStringLiteral("Male")});
  gender_->setEditText(QStringLiteral("Female"));
  caption_ = Add("edCaption", TextField(100));

  // Every change of the country text restarts the flag delay; closing the list starts it.
  connect(country_, &QComboBox::editTextChanged, this, [this] { flag_delay_.start(); });
  // QTimer::start restarts a running timer, so the check keeps a pick from pushing out a delay
  // already running.
  connect(country_, &QComboBox::activated, this, [this] {
    if (!flag_delay_.isActive()) flag_delay_.start();
  });

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(5);
  // Puts the label right-aligned in column 0 and the field in column 1, spanning `span` columns:
  // the default 2 covers column 2 too, while country and gender take 1 to leave column 2 to the
  // flag.
  const auto row = [&](int r, const char* label, QWidget* field, int span = 2) {
    fields->addWidget(new QLabel(QString::fromLatin1(label)), r, 0, Qt::AlignRight);
    fields->addWidget(field, r, 1, 1, span);
  };
  row(0, "Alies:", alias_);
  row(1, "First Name:", first_name_);
  row(2, "Last Name:", last_name_);
  row(3, "Country:", country_, 1);
  // The flag fills column 2 beside country and gender, rows 3 and 4.
  fields->addWidget(flag_, 3, 2, 2, 1, Qt::AlignLeft | Qt::AlignTop);
  row(4, "Gender:", gender_, 1);
  row(5, "Caption:", caption_);
  // Column 1 takes the spare width and the empty row 6 the spare height, so the rows stay packed
  // at the top.
  fields->setColumnStretch(1, 1);
  fields->setRowStretch(6, 1);

  photo_ = Add("Image1", new QLabel);
  // Fixed at 180 by 144, as its heading says; setScaledContents stretches any picture to exactly
  // that size.
  photo_->setFixedSize(180, 144);
  photo_->setScaledContents(true);
  photo_->setFrameShape(QFrame::Box);
  photo_->setLineWidth(1);
  auto* load = Add("LMDButton3", new QPushButton(QStringLiteral("Load")));
  auto* clear = Add("LMDButton4", new QPushButton(QStringLiteral("Clear")));
  // Without auto-default, Enter in a text field does not press Load or Clear.
  for (QPushButton* button : {load, clear}) button->setAutoDefault(false);
  connect(load, &QPushButton::clicked, this, [this] { LoadPhoto(); });
  connect(clear, &QPushButton::clicked, this, [this] { ClearPhoto(); });

  auto* photo_box = new QVBoxLayout;
  photo_box->setSpacing(3);
  photo_box->addWidget(new QLabel(QStringLiteral("Photo   (180 X 144)")));
  photo_box->addWidget(photo_);
  auto* photo_buttons = new QHBoxLayout;
  photo_buttons->addWidget(load);
  photo_buttons->addWidget(clear);
  photo_box->addLayout(photo_buttons);
  photo_box->addStretch(1);

  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  layout->setContentsMargins(8, 8, 8, 4);
  layout->setSpacing(14);
  // Only the field grid widens with the window; the photo column keeps its size.
  layout->addLayout(fields, 1);
  layout->addLayout(photo_box);
  return tab;
}

// Builds the general tab: the three option check boxes stacked, with a stretch beneath pushing
// them to the top.
QWidget* TF_Config::BuildGeneralTab() {
  play_sounds_ = Add("PlaySoundsCheckBox", new QCheckBox(QStringLiteral("Play Connection Sounds")));
  show_hints_ = Add("CB_ShowHints", new QCheckBox(QStringLiteral("Show Hints")));
  low_latency_ =
      Add("LowLatencyCheckBox",
          new QCheckBox(tr("Low latency: start each voice as soon as its network allows")));
  low_latency_->setToolTip(
      tr("Waits only as long as each peer's measured jitter needs (at least 58 ms) before its\n"
         "voice plays, instead of 435 ms. Takes effect at the next word."));
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(16, 14, 16, 8);
  layout->setSpacing(10);
  layout->addWidget(play_sounds_);
  layout->addWidget(show_hints_);
  layout->addWidget(low_latency_);
  layout->addStretch(1);
  return tab;
}

// Builds the channels tab as one grid: row 0 the headings, row 1 the column titles, rows 2 to 4
// the three channels, row 5 a stretch. Column 0 holds the row number, 1 the code, 2 the lock, 3
// the key and 4 the fingerprint; codes_, keys_, locks_ and prints_ share the index r.
QWidget* TF_Config::BuildChannelsTab() {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  grid->addWidget(Heading(QStringLiteral("Private Channels")), 0, 1);
  grid->addWidget(Heading(QStringLiteral("Encryption")), 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Channel Code")), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Encryption Key - MAX 32 Chars")), 1, 3);
  // One 16 by 16 pixmap is made from the icon and set on all three lock labels.
  const QPixmap lock = LockIcon().pixmap(16, 16);
  for (int r = 0; r < 3; ++r) {
    // The two-digit suffix of the control names: r = 0 gives "01", r = 2 gives "03".
    const std::string n = "0" + std::to_string(r + 1);
    codes_[r] = Add("PrivChannelKey" + n, TextField(10));
    // The validator has the field as parent, so it is deleted with the field.
    codes_[r]->setValidator(new UpperCase(codes_[r]));
    codes_[r]->setToolTip(QString::fromLatin1(kCodeHint));
    keys_[r] = Add("PrivChannelEnc" + n, TextField(32));
    keys_[r]->setToolTip(QString::fromLatin1(kKeyHint));
    // A key field that takes no key (a plain channel's row) sinks into the panel.
    QPalette sunk;
    sunk.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Window));
    keys_[r]->setPalette(sunk);
    locks_[r] = Add("EncImage" + n, new QLabel);
    locks_[r]->setPixmap(lock);
    locks_[r]->setFixedSize(16, 16);
    locks_[r]->setScaledContents(true);
    // Row numbers "1." to "3.", right-aligned in column 0.
    grid->addWidget(new QLabel(QStringLiteral("%1.").arg(r + 1)), r + 2, 0, Qt::AlignRight);
    grid->addWidget(codes_[r], r + 2, 1);
    grid->addWidget(locks_[r], r + 2, 2);
    grid->addWidget(keys_[r], r + 2, 3);
    // The fingerprint of the key as typed, to compare with the other members' windows.
    prints_[r] = Add("LB_KeyFingerprint" + n, new QLabel);
    // At least as wide as a sample fingerprint in the label's font, so the column does not shift
    // when a fingerprint appears or clears.
    prints_[r]->setMinimumWidth(
        prints_[r]->fontMetrics().horizontalAdvance(QStringLiteral("0000 0000")));
    grid->addWidget(prints_[r], r + 2, 4);
    // r is captured by value, so each row's handlers act on their own index.
    connect(codes_[r], &QLineEdit::textChanged, this, [this, r] { CodeChanged(r); });
    connect(keys_[r], &QLineEdit::textChanged, this, [this, r] { ShowKeyFingerprint(r); });
    // Called once here because textChanged fires only on a change: each row starts in the state
    // CodeChanged sets for its present, still empty code.
    CodeChanged(r);
  }
  // Code and key columns share spare width 2 to 3; column 2 is kept at least 18 wide, room for the
  // 16-pixel lock.
  grid->setColumnStretch(1, 2);
  grid->setColumnMinimumWidth(2, 18);
  grid->setColumnStretch(3, 3);
  grid->setRowStretch(5, 1);
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(12, 12, 12, 8);
  layout->addLayout(grid);
  return tab;
}

// Builds the about tab: the product text at the top, a stretch, then the two radio link controls.
QWidget* TF_Config::BuildAboutTab() {
  auto* text = new QLabel(QString::fromLatin1(kAboutText));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The radio link's settings pass through the dialog unseen.
  radio_active_ = Add("RadioLinkActive", new QCheckBox);
  // The channel field starts as "0".
  radio_channel_ = Add("RadioChannel", new QLineEdit(QStringLiteral("0")));
  // Hidden widgets take no room in the layout, so the tab shows only the text.
  radio_active_->hide();
  radio_channel_->hide();
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(16, 12, 16, 8);
  layout->addWidget(text);
  layout->addStretch(1);
  layout->addWidget(radio_active_);
  layout->addWidget(radio_channel_);
  return tab;
}

}  // namespace corvane
