/*
 * Serves the interpreter from a Qt window: a ScreenWindow shows page 0 and gathers keys and mouse
 * moves, and boxes and dialogs are modal over it. Waiting runs in nested event loops that a window
 * close quits early. Show makes the gamepads, so KeyState reads only keyboard and mouse before it.
 */
#include "qt_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <iostream>

#include "choice_box.h"
#include "cp932.h"
#include "filedialog.h"

namespace quorel {

namespace {

constexpr int kShowTimeoutMs = 3000;

QString ToQt(const Text& t) { return QString::fromStdU16String(t); }

// Box texts use CR (and CR LF) between lines.
QString BoxText(const Text& t) {
  QString s = ToQt(t);
  // CR LF is replaced before lone CR, or it would become two line breaks.
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

}  // namespace

QtHost::QtHost(Pages& pages) : window_(std::make_unique<ScreenWindow>(pages)) {
  // A close ends whichever wait is running, and makes every later WaitForEvents return at once.
  window_->onClose = [this] {
    closed_ = true;
    if (waiting_) waiting_->quit();
  };
  window_->onMouseMove = [this](double x, double y) {
    if (onMouseMove) onMouseMove(x, y);
  };
  // Fires once a second while SetMusicTimer has it on.
  musicTimer_.setInterval(1000);
  musicTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&musicTimer_, &QTimer::timeout, [this] {
    if (onMusicTimer) onMusicTimer();
  });
}

QtHost::~QtHost() = default;

void QtHost::Show(int zoom, bool fullScreen) {
  QScreen* screen = window_->screen();
  if (zoom == 0)
    zoom = screen ? AutomaticZoom(window_->PageSize(), screen->availableGeometry().size()) : 1;
  window_->SetZoom(zoom);
  if (fullScreen) window_->SetFullScreen(true);
  else window_->show();
  // The script's first refresh must reach the screen: wait until the window is shown.
  QElapsedTimer waited;
  waited.start();
  // Gives up after three seconds, so a window that is never exposed cannot hang the start.
  while (!window_->windowHandle()->isExposed() && waited.elapsed() < kShowTimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(5);
  }
  pads_ = std::make_unique<Gamepads>();
}

void QtHost::SetMusicTimer(bool on) {
  if (on) musicTimer_.start();
  else musicTimer_.stop();
}

void QtHost::SetCaption(const Text& caption) { window_->setWindowTitle(ToQt(caption)); }

void QtHost::WriteErrorLine(const Text& line) { std::cerr << cp932::toUtf8(line) << std::endl; }

int QtHost::MessageBox(int style, const Text& title, const Text& text, bool answerable) {
  ChoiceBox box(window_.get(), (style & kBoxYesNo) != 0);
  box.setWindowTitle(ToQt(title));
  box.setText(BoxText(text));
  // The icon kinds are compared within the bits of 0x70, and kBoxYesNo is tested apart.
  switch (style & 0x70) {
    case kIconStop: box.setIcon(QMessageBox::Critical); break;
    case kIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kIconExclamation: box.setIcon(QMessageBox::Warning); break;
    case kIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon);
  }
  if (style & kBoxYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  int result = box.exec();
  // Any result but No, including a box closed some other way, counts as Yes.
  if (style & kBoxYesNo) return result == QMessageBox::No ? kAnswerNo : kAnswerYes;
  return kAnswerOk;
}

std::optional<Text> QtHost::InputBox(const Text& prompt, const Text& initial) {
  bool ok = false;
  QString text = QInputDialog::getText(window_.get(), QString::fromUtf8("入力"), ToQt(prompt),
                                       QLineEdit::Normal, ToQt(initial), &ok);
  // Cancel gives no text at all, unlike an accepted empty line.
  if (!ok) return std::nullopt;
  return text.toStdU16String();
}

Text QtHost::FileDialog(bool save, const Text& filter, const Text& folder) {
  return save ? filedialog::ShowSaveDialog(window_.get(), filter, folder)
              : filedialog::ShowOpenDialog(window_.get(), filter, folder);
}

void QtHost::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtHost::WaitForEvents(int ms) {
  if (closed_) return;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  // A negative wait is treated as 0.
  timer.start(ms < 0 ? 0 : ms);
  // The loop already being waited in is saved and restored, so a nested wait leaves onClose
  // quitting the innermost one.
  QEventLoop* outer = waiting_;
  waiting_ = &loop;
  loop.exec();
  waiting_ = outer;
}

uint16_t QtHost::KeyState(int key) {
  // The gamepads' state is written into the same key table before each query, once Show has made
  // them.
  if (pads_) pads_->Poll(window_->keys);
  return window_->keys.Query(key);
}

void QtHost::RepaintNow(const Rect& area) {
  // Page areas are scaled into window areas; repaint draws at once, while update merges the area
  // into a later paint.
  if (window_->isVisible()) window_->repaint(window_->WindowAreaOf(ToQRect(area)));
}

void QtHost::ScheduleRepaint(const Rect& area) {
  if (window_->isVisible()) window_->update(window_->WindowAreaOf(ToQRect(area)));
}

// The new size comes from the page, not from the arguments.
void QtHost::ResizeClient(int, int) { window_->FitPage(); }

}  // namespace quorel
