#pragma once

#include <httplib.h>

namespace standin {

/// Ads and articles, page by page, built from the recorded replies in
/// testing/fixtures/ (every ads_*.json in turn; articles.json, then four
/// articles of the stand-in's own):
///   GET /api/v3/ads               (unit_id, size, cursor, revenue_types)
///                                                            -> {"result": {"ads", "cursor"}}
///   GET /api/v3/content/articles  (unit_id, size, query_key, categories)
///                                                            -> {"result": {"articles", "query_key"}}
/// Ads are those of the revenue types asked for ("-cps": all but shopping
/// ads; all without the parameter); article pages hold at most three
/// articles.
/// Each click URL points at this server's /click with the twelve signed
/// fields and the macros the kit fills ("__unit_device_token__", "__slot__",
/// "__reward__", "__base_reward__", "__device_timestamp__", payload and extra
/// for ads, "__ifv__", "__check__"). The last page comes without a cursor or
/// query key; a cursor past the end gives an empty page.
void registerAdSupplyRoutes(httplib::Server& server);

}  // namespace standin
