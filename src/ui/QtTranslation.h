// Qt's own texts in a Persian window: the message boxes' buttons (OK, Cancel, Show
// Details...) and the edits' context menus come from Qt's Persian translation, which
// Debian ships in qt6-translations-l10n.
#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

// Qt's translation for a Persian locale, loaded from Qt's translations folder; nothing
// for any other locale (the window stays Persian, the rest of Qt's texts English), or
// when the translation is not installed.
std::unique_ptr<QTranslator> QtTranslationFor(const QLocale& locale);
