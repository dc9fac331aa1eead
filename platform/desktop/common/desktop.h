// The platform the Qt programs open on: the desktop when it can be reached, else none.
#pragma once

namespace desktop {

// Before the QApplication is made: offscreen when headless, else the desktop's
// platform with offscreen behind it. Qt's complaints about a display that cannot
// be reached are held back until OpenedOnDesktop().
void ChoosePlatform(bool headless);
// Once the QApplication exists: true when it opened on a desktop.
bool OpenedOnDesktop();

}  // namespace desktop
