/*
 * Keeps each virtual key's held state and pressed-since-last-query flag for scripts. Window events
 * and gamepads feed it. On X11, Query reads held keys and mouse buttons straight from the display,
 * at most once a millisecond, and falls back to event state for keys with no keycode. Querying a
 * key clears its pressed flag.
 */
#include "key_state.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include "key_codes.h"

// Xlib's macros clash with Qt's names: include it last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace quorel {

namespace {

Display* X11Display() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

KeyStates::KeyStates() {
  clock_.start();
  Display* display = X11Display();
  if (!display) return;
  display_ = display;
  int low = 8, high = 255;
  XDisplayKeycodes(display, &low, &high);
  for (int code = low; code <= high; ++code)
    if (XkbKeycodeToKeysym(display, code, 0, 0) == ':') japanese_ = true;
  for (int code = low; code <= high; ++code)
    for (int key : KeysOfKeycode(code)) keycodesOf_[key].push_back(static_cast<uint8_t>(code));
}

std::vector<int> KeyStates::KeysOfKeycode(uint32_t keycode) {
  auto* display = static_cast<Display*>(display_);
  if (!display || keycode > 255) return {};
  KeySym sym = XkbKeycodeToKeysym(display, keycode, 0, 0);
  KeySym shifted = XkbKeycodeToKeysym(display, keycode, 0, 1);
  return VirtualKeysOfKeysym(sym, shifted, japanese_);
}

void KeyStates::KeyEvent(uint32_t keycode, uint32_t keysym, bool down) {
  // Without a display or keycode, the keysym alone is mapped, with no shifted symbol.
  std::vector<int> keys = display_ && keycode ? KeysOfKeycode(keycode)
                                              : VirtualKeysOfKeysym(keysym, 0, japanese_);
  for (int key : keys) Mark(key, down);
}

void KeyStates::ButtonEvent(Qt::MouseButton button, bool down) {
  if (int key = VirtualKeyOfButton(button)) Mark(key, down);
}

void KeyStates::Mark(int key, bool down) {
  // Any event makes the next query read the display again, even within the same millisecond.
  readAt_ = -1;  // the display has changed since it was read
  if (key < 1 || key > 255) return;
  held_[key] = down;
  if (down) pressedSince_[key] = true;
}

void KeyStates::ReadDisplay() {
  int64_t now = clock_.elapsed();
  if (readAt_ >= 0 && now - readAt_ < 1) return;
  readAt_ = now;
  auto* display = static_cast<Display*>(display_);
  XQueryKeymap(display, keymap_.data());
  Window root, child;
  int rootX, rootY, x, y;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                &pointerMask_);
}

bool KeyStates::HeldOnDisplay(int key) {
  ReadDisplay();
  switch (key) {
    case 1: return (pointerMask_ & Button1Mask) != 0;
    // Right is X button 3 and middle is button 2, which is why the masks cross.
    case 2: return (pointerMask_ & Button3Mask) != 0;
    case 4: return (pointerMask_ & Button2Mask) != 0;
  }
  if (keycodesOf_[key].empty()) return held_[key];
  for (uint8_t code : keycodesOf_[key])
    if ((keymap_[code / 8] >> (code % 8)) & 1) return true;
  return false;
}

uint16_t KeyStates::Query(int key) {
  if (key < 1 || key > 255) return 0;
  // A key counts as held when the display or the window's events say so, or when a pad holds it.
  bool held = (display_ ? HeldOnDisplay(key) : held_[key]) || padHeld_[key];
  uint16_t word = (held ? 0x8000 : 0) | (pressedSince_[key] ? 1 : 0);
  pressedSince_[key] = false;
  return word;
}

}  // namespace quorel
