/*
 * Loads Qt's own base texts in Persian and hands the translator to the caller, who owns it and
 * must install it.
 */
#include "QtTranslation.h"

#include <QLibraryInfo>

std::unique_ptr<QTranslator> QtTranslationFor(const QLocale& locale) {
  if (locale.language() != QLocale::Persian) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Persian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return translator;
}
