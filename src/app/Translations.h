#pragma once
// Qt's own texts (standard buttons, the file dialog, the edits' context menus) in Brazilian
// Portuguese, and the Brazilian locale for what the widgets format. Call before the first
// window is made.
#include <QLibraryInfo>
#include <QString>

class QCoreApplication;
class QTranslator;

// The installed translator, or nullptr when the translation file is not in `folder`: the
// texts then stay in English, and nothing is said about it.
QTranslator* InstallPortugueseTranslations(QCoreApplication& app,
                                           const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
