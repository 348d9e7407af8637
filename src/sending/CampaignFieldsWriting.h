// Writing a campaign's fields inside the transaction that makes the campaign, so that no
// campaign is ever kept without them.
#pragma once

#include <cstdint>

#include "CampaignFields.h"
#include "Sqlite.h"

namespace smsdesk::sending {

// Throws SqliteError; the caller's transaction holds it.
void WriteCampaignFields(SqliteDatabase& database, std::int64_t campaign, const CampaignFields& fields);
void WriteCampaignFields(SqliteDatabase& database, std::int64_t campaign, const PlanFields& fields);

}  // namespace smsdesk::sending
