#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "ExitConfirmation.h"
#include "HeapTrim.h"
#include "HiddenWindow.h"
#include "Settings.h"
#include "SpinEdit.h"
#include "Unit2.h"
#include "WindowFrame.h"

namespace tovinex {

namespace {

constexpr int kMinutes = 60000;
constexpr int kDefaultInterval = 5;

// Design geometry at 96 dots per inch for a font 13 pixels high.
struct Place {
  int left, top, width, height;
};
constexpr int kClientWidth = 274;
constexpr int kClientHeight = 207;
constexpr int kDesignFontHeight = 13;

void Put(QWidget* widget, Place place, double scale) {
  widget->setGeometry(static_cast<int>(std::lround(place.left * scale)),
                      static_cast<int>(std::lround(place.top * scale)),
                      static_cast<int>(std::lround(place.width * scale)),
                      static_cast<int>(std::lround(place.height * scale)));
}

// The first row of the caption's ink inside the group box: the caption is
// drawn on the font's ascent in its label's rows, and a font whose ascent is
// smaller than its letters (as DirectWrite reads some) draws them higher.
int CaptionInkTop(const QGroupBox& group) {
  QStyleOptionGroupBox option;
  option.initFrom(&group);
  option.text = group.title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect label =
      group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
  const QFontMetrics metrics = group.fontMetrics();
  return label.top() + (label.height() - metrics.height()) / 2 + metrics.ascent() +
         metrics.tightBoundingRect(group.title()).top();
}

// The design puts the group box's top above the client area, into the blank
// rows above its caption's letters; where those rows are fewer, the box comes
// down until the letters start below the menu bar, its controls staying where
// they are.
void KeepCaptionClear(QGroupBox& group) {
  const int down = -(group.y() + CaptionInkTop(group));
  if (down <= 0) return;
  group.setGeometry(group.geometry().adjusted(0, down, 0, 0));
  for (QWidget* control : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    control->move(control->pos() - QPoint(0, down));
}

}  // namespace

TForm1::TForm1(const std::string& siteHost, quint16 sitePort, const QString& settingsPath)
    : IdHTTP1(siteHost, sitePort), Check(siteHost, IdHTTP1, CoolTrayIcon1), settingsPath_(settingsPath) {
  setWindowTitle(QStringLiteral("Tovinex"));
  // A fixed window with the close box as its only caption button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  CreateControls();
  CreateMenus();
  LayOut();

  CoolTrayIcon1.SetHint(QStringLiteral("Kvotarium copypaster"));
  CoolTrayIcon1.SetPopupMenu(PopupMenu1);
  CoolTrayIcon1.SetMainForm(this);
  bool ShowMainForm = true;
  CoolTrayIcon1Startup(ShowMainForm);
  connect(&CoolTrayIcon1, &CoolTrayIcon::BalloonHintClick, this, &TForm1::CoolTrayIcon1BalloonHintClick);
  connect(&CoolTrayIcon1, &CoolTrayIcon::BalloonHintTimeout, this, &TForm1::CoolTrayIcon1BalloonHintTimeout);
  connect(&Timer1, &WindowTimer::Timer, this, &TForm1::Timer1Timer);
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::SessionEndQuery, Qt::DirectConnection);
  qApp->installEventFilter(this);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  GroupBox1 = new QGroupBox(QStringLiteral("Настройки"), client);
  Label1 = new QLabel(QStringLiteral("Периодичность проверки (в минутах)"), GroupBox1);
  SpinEdit1 = new SpinEdit(GroupBox1);
  SpinEdit1->SetMinValue(1);
  SpinEdit1->SetMaxValue(30);
  SpinEdit1->SetValue(kDefaultInterval);
  Label2 = new QLabel(QStringLiteral("Регулярное выражение"), GroupBox1);
  Edit1 = new QLineEdit(QStringLiteral("а?"), GroupBox1);
  Edit1->setEnabled(false);
  // Tied for screen readers, which name a field by its label.
  Label1->setBuddy(SpinEdit1);
  Label2->setBuddy(Edit1);
  CheckBox1 = new QCheckBox(QStringLiteral("Запускать при старте системы"), GroupBox1);
  CheckBox1->setEnabled(false);
  CheckBox2 = new QCheckBox(QStringLiteral("Случайные цитаты"), GroupBox1);
  Button2 = new QPushButton(QStringLiteral("Восстановить умолчания"), GroupBox1);
  Button1 = new QPushButton(QStringLiteral("Вручную"), client);
  Button3 = new QPushButton(QStringLiteral("OK"), client);
  // Enter clicks a focused button, as Space does; outside a dialog Qt does
  // that only for auto-default buttons.
  for (QPushButton* button : {Button1, Button2, Button3}) button->setAutoDefault(true);

  setTabOrder(SpinEdit1->Editor(), Edit1);
  setTabOrder(Edit1, Button2);
  setTabOrder(Button2, CheckBox1);
  setTabOrder(CheckBox1, CheckBox2);
  setTabOrder(CheckBox2, Button3);
  setTabOrder(Button3, Button1);
  SpinEdit1->Editor()->setFocus();

  connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
}

void TForm1::CreateMenus() {
  N6 = menuBar()->addMenu(QStringLiteral("Файл"));
  N9 = N6->addAction(QStringLiteral("Лог"));
  N9->setEnabled(false);
  N10 = N6->addSeparator();
  N11 = N6->addAction(QStringLiteral("Выход"), this, &TForm1::N11Click);
  N7 = menuBar()->addMenu(QStringLiteral("?"));
  N8 = N7->addAction(QStringLiteral("О программе"), this, &TForm1::N8Click);

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(QStringLiteral("Отключить"), this, &TForm1::N1Click);
  N2 = PopupMenu1->addAction(QStringLiteral("Настройки"), this, &TForm1::N2Click);
  N5 = PopupMenu1->addAction(QStringLiteral("Скопировать последнюю цитату"), this, &TForm1::N5Click);
  N3 = PopupMenu1->addSeparator();
  N4 = PopupMenu1->addAction(QStringLiteral("Выход"), this, &TForm1::N4Click);
  PopupMenu1->setDefaultAction(N2);
}

// The design places controls for a 13-pixel font at 96 dots per inch. The
// whole window grows with the desktop's font, by as much as the widest text
// needs, so that no caption is clipped; the screen's own scaling comes on top
// of that through Qt's device pixel ratio.
void TForm1::LayOut() {
  struct Item {
    QWidget* widget;
    Place place;
  };
  const Item items[] = {
      {GroupBox1, {5, -2, 264, 170}}, {Label1, {8, 24, 188, 13}},   {SpinEdit1, {205, 19, 49, 22}},
      {Label2, {8, 56, 120, 13}},     {Edit1, {8, 72, 247, 21}},    {CheckBox1, {8, 98, 193, 15}},
      {CheckBox2, {8, 116, 121, 15}}, {Button2, {8, 136, 247, 25}}, {Button1, {8, 176, 75, 25}},
      {Button3, {192, 176, 75, 25}},
  };
  double scale = std::max(1.0, fontMetrics().height() / static_cast<double>(kDesignFontHeight));
  for (const Item& item : {items[1], items[3], items[5], items[6], items[7], items[8], items[9]}) {
    const QSize hint = item.widget->sizeHint();
    scale = std::max({scale, hint.width() / static_cast<double>(item.place.width),
                      hint.height() / static_cast<double>(item.place.height)});
  }
  for (const Item& item : items) Put(item.widget, item.place, scale);
  KeepCaptionClear(*GroupBox1);
  centralWidget()->setFixedSize(static_cast<int>(std::lround(kClientWidth * scale)),
                                static_cast<int>(std::lround(kClientHeight * scale)));
  setFixedSize(sizeHint());
}

void TForm1::FormCreate() { RusClip = std::make_unique<TRusClipboard>(); }

void TForm1::CoolTrayIcon1Startup(bool& /*ShowMainForm*/) { CoolTrayIcon1.SetMinimizeToTray(true); }

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(event);
}

// The session manager's order to end reaches the application as a Quit event,
// which then closes the windows; the program's own exits end the loop without
// one. The order comes whether or not the question was asked, and is final.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit) sessionEnding_ = true;
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Centred with its frame, which a window shown again has not got back yet:
  // the frame last read while it was framed holds. Shown the first time, the
  // window has had no frame yet.
  const QMargins frame = lastFrame_ ? *lastFrame_ : WindowFrame(*this);
  const QRect screen =
      (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  QRect placed = QRect(QPoint(), size()).marginsAdded(frame);
  placed.moveCenter(screen.center());
  setGeometry(placed.marginsRemoved(frame));
  // Some window managers never activate a new window; the first check must
  // not wait for an activation that does not come.
  if (!shown_) QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
  shown_ = true;
}

void TForm1::setVisible(bool visible) {
  // Read while the window manager still frames the window.
  if (!visible && isVisible()) {
    const QMargins frame = WindowFrame(*this);
    if (!frame.isNull()) lastFrame_ = frame;
  }
  QMainWindow::setVisible(visible);
  // From the event loop, once the hide is through.
  if (!visible) QMetaObject::invokeMethod(this, &TForm1::LetGoWhileHidden, Qt::QueuedConnection);
}

void TForm1::LetGoWhileHidden() {
  if (isHidden() && HiddenWindowReleased()) destroy();
  TrimHeap();
}

void TForm1::FormActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;
  const StoredSettings stored = LoadSettings(settingsPath_);
  SpinEdit1->SetValue(stored.Interval);
  CheckBox1->setChecked(stored.Autostart);
  CheckBox2->setChecked(stored.rnd);
  Check.RandomQuotes = stored.rnd;
  // The interval is the one loaded: what is typed while the first check runs
  // waits for OK like any other change.
  Timer1.SetInterval(SpinEdit1->Value() * kMinutes);
  // The first tick comes one full interval after the first check has ended.
  RunCheck([this] {
    if (!Paused) Timer1.SetEnabled(true);
  });
}

void TForm1::RunCheck(std::function<void()> then) {
  Check.CheckQuote([this, then = std::move(then)] {
    Held.Resume();  // from the event loop, so after then
    // Also from the event loop, once the page and its parse are freed.
    QMetaObject::invokeMethod(this, &TrimHeap, Qt::QueuedConnection);
    if (then) then();
  });
}

bool TForm1::FormCloseQuery() { return ConfirmExit(this); }

void TForm1::FormClose() {
  SaveSettings(settingsPath_, {SpinEdit1->Value(), CheckBox1->isChecked(), CheckBox2->isChecked()});
}

void TForm1::SaveAtSessionEnd() {
  try {
    FormClose();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Tovinex: %s\n", error.what());
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Refused until the question is answered and the settings are saved: a
  // failed save leaves this handler through the error box, the window open.
  // At the end of the session nothing is asked again. The session may end
  // while the question of a close is up, closing the window from within it.
  event->ignore();
  if (!closed_ && sessionEnding_) {
    if (sessionEndAgreed_) SaveAtSessionEnd();
  } else if (!closed_) {
    if (!FormCloseQuery()) return;
    if (!closed_) FormClose();
  }
  event->accept();
  if (std::exchange(closed_, true)) return;
  Check.Stop();
  emit Closed();
}

void TForm1::SessionEndQuery(QSessionManager& manager) {
  // Without leave to ask, the session ends unasked.
  sessionEndAgreed_ = false;
  if (!manager.allowsInteraction()) return;
  sessionEndAgreed_ = ConfirmSessionEnd(this);
  if (sessionEndAgreed_) {
    manager.release();
  } else {
    // Refused while still interacting, so that the refusal itself ends the
    // interaction: released first, the turn would pass to the next program's
    // question before the refusal is heard.
    manager.cancel();
  }
}

void TForm1::Timer1Timer() {
  // A tick held behind a check dies, as a window timer's pending message does,
  // once a pause or a new interval has restarted the timer; a tick of the new
  // count is another tick, held beside it.
  const unsigned generation = Timer1.Generation();
  Held.Run(__func__ + std::to_string(generation), [this, generation] {
    if (Timer1.Generation() == generation) RunCheck();
  });
}

void TForm1::Button1Click() {
  Held.Run(__func__, [this] { RunCheck(); });
}

void TForm1::Button2Click() { SpinEdit1->SetValue(kDefaultInterval); }

void TForm1::Button3Click() {
  // Focus leaving the field clamps it, but not every way to OK leaves it.
  SpinEdit1->ClampText();
  CheckInterval = SpinEdit1->Value() * kMinutes;
  Timer1.SetInterval(CheckInterval);
  CoolTrayIcon1.HideMainForm();
}

void TForm1::CheckBox2Click() { Check.RandomQuotes = CheckBox2->isChecked(); }

void TForm1::N1Click() {
  Held.Run(__func__, [this] { SwitchPause(); });
}

void TForm1::SwitchPause() {
  Paused = !Paused;
  if (Paused) {
    Timer1.SetEnabled(false);
    CoolTrayIcon1.SetIconIndex(FailureImage);
    N1->setText(QStringLiteral("Включить"));
  } else {
    Timer1.SetEnabled(true);
    N1->setText(QStringLiteral("Отключить"));
    CoolTrayIcon1.SetIconIndex(IdleImage);
  }
}

void TForm1::N2Click() { CoolTrayIcon1.ShowMainForm(); }

void TForm1::N4Click() { close(); }

void TForm1::N5Click() {
  Held.Run(__func__, [this] { CopyQuote(); });
}

void TForm1::CopyQuote() { CopyLastQuote(*RusClip, Check.LastQuote, CoolTrayIcon1); }

void TForm1::N8Click() {
  if (Form2) Form2().Show();
}

void TForm1::N11Click() { close(); }

void TForm1::CoolTrayIcon1BalloonHintClick() {
  Held.Run(__func__, [this] { CopyQuote(); });
}

void TForm1::CoolTrayIcon1BalloonHintTimeout() { CoolTrayIcon1.HideBalloonHint(); }

}  // namespace tovinex
