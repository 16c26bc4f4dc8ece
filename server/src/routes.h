#pragma once

#include <httplib.h>

#include "context.h"

namespace zdv::server {

// One function per service; each adds its addresses to the server.
void addEditionRoutes(httplib::Server& server, Context& ctx);  // testXML, acXML
void addFeedRoutes(httplib::Server& server, Context& ctx);     // the site's RSS feed script
void addSiteRoutes(httplib::Server& server, Context& ctx);   // article, advertiser and store pages, pictures
void addProxyRoutes(httplib::Server& server, Context& ctx);  // xml_proxy.php
void addWeatherRoutes(httplib::Server& server, Context& ctx);  // forecast service and rain radar
void addTweetRoutes(httplib::Server& server, Context& ctx);    // twitterC2.php and the wall list
void addShareRoutes(httplib::Server& server, Context& ctx);    // sharer and tweet-intent pages
void addReportRoutes(httplib::Server& server, Context& ctx);   // statistics, tips, enquiries
void addUploadRoutes(httplib::Server& server, Context& ctx);   // illustrations and their JPEGs
void addEditorsRoutes(httplib::Server& server, Context& ctx);  // /redactie

}  // namespace zdv::server
