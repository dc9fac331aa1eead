// The open and save file dialogs shared by both programs.
#pragma once
#include <string>

class QWidget;

namespace filedialog {

// The filter with every "|" replaced by a NUL character.
std::u16string ConvertFilter(std::u16string filter);

// Modal dialogs; the empty text when the user cancelled.
std::u16string ShowOpenDialog(QWidget* owner, const std::u16string& filter,
                              const std::u16string& folder);
std::u16string ShowSaveDialog(QWidget* owner, const std::u16string& filter,
                              const std::u16string& folder);

}  // namespace filedialog
