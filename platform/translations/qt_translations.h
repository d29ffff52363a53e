#pragma once
// Qt's own texts in Chinese: the standard buttons of every message box (确定, 取消, 是, 否)
// and the folder chooser.

#include <QString>

namespace tabulon::translations {

// Installs Qt's Chinese catalogue into the running application: the copy in the
// installation's "translations" folder under `installationFolder`, else the system's copy.
// Returns false when neither loads (Qt's English texts then stay). The QCoreApplication must
// exist.
bool installQtChinese(const QString& installationFolder);

}  // namespace tabulon::translations
