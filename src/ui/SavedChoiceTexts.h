// The texts of choosing what the phone book keeps: its groups as a campaign's list, and the
// message templates, in the campaign dialog and beside the window's message. Written in
// today's Persian letters (Farsi Yeh U+06CC, Keheh U+06A9) with ASCII digits.
#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <string>

#include "AccessibleTexts.h"

// The first item of a template chooser: the text as typed.
QString NoTemplateText();
// The first item of the except-group chooser.
QString NoExceptGroupText();
// A group as the chooser lists it: its name and how many contacts it has.
QString GroupItemText(const QString& name, std::size_t members);
// Why a plan from the phone book does not start.
QString ChooseGroupText();
QString NoGroupsText();

// The window's chooser, off without the journal: detail is the journal's own line, if any.
QString TemplatesNeedJournalText(const std::string& detail);
// The box asking the name of the message kept as a template.
QString SaveTemplateCaption();
QString SaveTemplatePrompt();
QString TemplateNameTakenText(const QString& name);

// The window's chooser and its button, by object name.
const QList<AccessibleText>& WindowTemplateAccessibleTexts();
