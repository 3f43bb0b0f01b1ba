#pragma once

#include <httplib.h>

namespace standin {

/// The host's own web page that talks to the kit through the web-page bridge:
///   GET /web/bridge -> a small HTML page (text/html, titled "Velotra bridge page")
///        that defines the page object VelotraWeb (setNativeInterfaceVersion,
///        setDeviceContext, setProfileContext) and lists the commands it sends
///        to the "VelotraNative" handler.
void registerWebPageRoutes(httplib::Server& server);

}  // namespace standin
