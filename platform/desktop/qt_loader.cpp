#include "qt_loader.h"

#include <cstdlib>

#include "modules.h"

namespace quorel {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
constexpr bool kLeakChecked = __has_feature(address_sanitizer);
#else
constexpr bool kLeakChecked = false;
#endif

}  // namespace

// Tearing the application down (fonts, the platform plugin) costs a few milliseconds
// at every exit and gives nothing back that the end of the process does not, so it
// is left to it; only a build that checks for leaks destroys the application.
QtLoader::~QtLoader() {
  if (kLeakChecked && platform_) platform_->Close();
}

QtPlatform* QtLoader::Open(bool headless) {
  if (!tried_) {
    tried_ = true;
    using Entry = QtPlatform* (*)();
    if (auto entry = reinterpret_cast<Entry>(ModuleFunction("libquorel-qt.so", "quorel_qt_platform"))) {
      platform_ = entry();
      onDesktop_ = platform_->Open(argc_, argv_, headless);
    }
  }
  return platform_;
}

GlyphSource& LazyGlyphSource::Source() {
  QtPlatform* platform = qt_.Open(true);
  if (!platform) std::exit(1);
  return platform->Glyphs();
}

}  // namespace quorel
