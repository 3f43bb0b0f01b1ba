// The stand-in server's web pages: the page for the web-page bridge, and the
// inquiry page.
#include "WebPageRoutes.h"

namespace standin {
namespace {

// The page a host shows in its web view. Its answer functions only write what
// they receive into the page; the headless web view runs none of it, so the
// demo host posts the page's messages itself.
constexpr const char* kBridgePage = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Velotra bridge page</title>
</head>
<body>
<h1>Velotra bridge page</h1>
<p>Sends to the "VelotraNative" handler: requestInterfaceVersion,
requestDeviceContext, requestProfileContext, setProfileContext, open.</p>
<pre id="answers"></pre>
<script>
var VelotraWeb = {
  show: function (line) { document.getElementById("answers").textContent += line + "\n"; },
  setNativeInterfaceVersion: function (version) { VelotraWeb.show("interface version " + version); },
  setDeviceContext: function (json) { VelotraWeb.show("device " + JSON.stringify(JSON.parse(json))); },
  setProfileContext: function (json) { VelotraWeb.show("profile " + (json ? JSON.parse(json).user_id : "(none)")); }
};
</script>
</body>
</html>
)page";

// The customer-support page that the kit's inquiry address opens (its query
// carries the user's identifiers; the stand-in reads none of them).
constexpr const char* kInquiryPage = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Velotra inquiry page</title>
</head>
<body>
<h1>Questions about your rewards?</h1>
<p>The stand-in server's customer-support page.</p>
</body>
</html>
)page";

}  // namespace

void registerWebPageRoutes(httplib::Server& server) {
    server.Get("/web/bridge", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(kBridgePage, "text/html; charset=utf-8");
    });
    server.Get("/offerwall/inquiry", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(kInquiryPage, "text/html; charset=utf-8");
    });
}

}  // namespace standin
