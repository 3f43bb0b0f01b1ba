#pragma once

#include <httplib.h>

namespace standin {

/// Shopping categories and store products:
///   GET /api/shopping/categories/          -> ["fashion", "beauty", ...] (the category names)
///   GET /store/products/<itunes item id>   -> {"version", "adnetwork_id", "campaign_id",
///        "itunes_item_id", "nonce", "source_app_id", "timestamp", "signature"}
///        (ids as numbers, a fresh nonce and timestamp per request; the store-product
///        URL that ads carry)
void registerStoreRoutes(httplib::Server& server);

}  // namespace standin
