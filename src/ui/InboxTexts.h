// The texts of the received messages in the window: the inbox dialog's columns, labels and
// sync line, and the main window's unread line. Today's Persian letters, ASCII digits, as
// the window's other hints.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

#include <smsdesk/InboxDesk.h>

QStringList InboxColumns();
QString ReadStateText(bool read);

// A conversation line's heading: who wrote it, and when.
QString ConversationHeading(const smsdesk::sending::ConversationEntry& entry);

// The window's status line: how many kept messages are unread.
QString UnreadLine(std::size_t unread);

// What the inbox dialog says of the sync: not yet, running, and how the last one went.
QString NotSyncedYetText();
QString SyncingText();
QString SyncedLine(const QDateTime& at, const smsdesk::sending::InboxSyncResult& result);
// A sync that failed, with the last that did not, if any.
QString SyncFailedLine(const QDateTime& at, const std::string& why, const QDateTime& lastSynced);
// No user name or password in the window's boxes: nothing was asked.
QString SyncNeedsAccountText();
// The window's status line after a failed sync: one line, the failure's own.
QString SyncFailedStatus(const std::string& why);
