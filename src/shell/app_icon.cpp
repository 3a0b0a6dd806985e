#include "shell/app_icon.h"

#include <QString>

// The icon files are compiled into the windows' static library as a Qt resource, which it
// has to register itself, once, at global scope.
static void InitIconResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(app_icon);
    return true;
  }();
  (void)registered;
}

namespace corvane {

QIcon AppIcon() {
  InitIconResources();
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/corvane/icons/corvane-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace corvane
